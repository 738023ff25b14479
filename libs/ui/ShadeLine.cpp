/*
 * Paints a widget as a gradient cut into 256 bands, and keeps it along its parent's top edge while
 * it is aligned there. The colour and direction setters store a value and repaint; SetAlign makes
 * the line an event filter on its parent, whose resizes then lead to FollowParent. PaintGradient
 * is static and needs no line object: it turns the direction into an axis, a colour order and an
 * optional mirroring, then fills the bands.
 */
#include "ShadeLine.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

namespace {

// The line that holds tag -1, or null; SetTag and the destructor keep it current.
TShadeLine* gLineWithMinusOne = nullptr;

// a x b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so that it cannot overflow; c must not be 0. For -3 x 1 / 2,
    // q is (6 + 2) / 4 = 2 and the result is -2.
    const long long p = static_cast<long long>(a) * b;
    const long long q = (std::llabs(p) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
    return static_cast<int>((p < 0) != (c < 0) ? -q : q);
}

QColor Step(const QColor& aFirst, const QColor& aSecond, int aN, int aOf)
{
    return QColor(aFirst.red() + MulDiv(aSecond.red() - aFirst.red(), aN, aOf),
                  aFirst.green() + MulDiv(aSecond.green() - aFirst.green(), aN, aOf),
                  aFirst.blue() + MulDiv(aSecond.blue() - aFirst.blue(), aN, aOf));
}

} // namespace

TShadeLine::TShadeLine(QWidget* aParent)
    : QWidget(aParent)
    , fStartColor(palette().color(QPalette::Dark))
    , fEndColor(palette().color(QPalette::Button))
{
    setObjectName(QStringLiteral("ShadeLine"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is set before SetAlign, because FollowParent keeps the current height.
    resize(width(), 5);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetAlign(alTop);
}

TShadeLine::~TShadeLine()
{
    // Otherwise a later SetTag(-1) would write to a destroyed line.
    if (gLineWithMinusOne == this)
        gLineWithMinusOne = nullptr;
}

QSize TShadeLine::sizeHint() const
{
    return QSize(5, 5);
}

void TShadeLine::SetDirection(TDirection aValue)
{
    fDirection = aValue;
    update();
}

void TShadeLine::SetStartColor(const QColor& aValue)
{
    fStartColor = aValue;
    update();
}

void TShadeLine::SetEndColor(const QColor& aValue)
{
    fEndColor = aValue;
    update();
}

void TShadeLine::SetAlign(TAlign aValue)
{
    fAlign = aValue;
    if (parentWidget()) {
        // The filter is dropped first, so that alNone stops the following.
        parentWidget()->removeEventFilter(this);
        if (fAlign == alTop)
            parentWidget()->installEventFilter(this);
    }
    FollowParent();
}

void TShadeLine::SetTag(int aValue)
{
    if (aValue == -1) {
        if (gLineWithMinusOne && gLineWithMinusOne != this)
            gLineWithMinusOne->fTag = 0;
        gLineWithMinusOne = this;
    } else if (gLineWithMinusOne == this) {
        gLineWithMinusOne = nullptr;
    }
    fTag = aValue;
}

void TShadeLine::Assign(const TShadeLine& aSource)
{
    fDirection = aSource.fDirection;
    fStartColor = aSource.fStartColor;
    fEndColor = aSource.fEndColor;
    SetAlign(aSource.fAlign);
    update();
}

void TShadeLine::FollowParent()
{
    if (fAlign == alTop && parentWidget())
        setGeometry(0, 0, parentWidget()->width(), height());
}

bool TShadeLine::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == parentWidget() && aEvent->type() == QEvent::Resize)
        FollowParent();
    return QWidget::eventFilter(aWatched, aEvent);
}

void TShadeLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintGradient(painter, size(), fDirection, fStartColor, fEndColor);
}

void TShadeLine::PaintGradient(QPainter& aPainter, const QSize& aSize, TDirection aDirection, const QColor& aStart,
                               const QColor& aEnd)
{
    QColor first = aStart, second = aEnd;
    bool vertical = true; // bands run top to bottom
    bool mirrored = false;
    switch (aDirection) {
    case bdUp: break;
    case bdDown: std::swap(first, second); break;
    case bdLeft: vertical = false; break;
    case bdRight: std::swap(first, second); vertical = false; break;
    case bdHorzIn: std::swap(first, second); mirrored = true; break;
    case bdHorzOut: mirrored = true; break;
    case bdVertIn: vertical = false; mirrored = true; break;
    case bdVertOut: std::swap(first, second); vertical = false; mirrored = true; break;
    }
    const int extent = vertical ? aSize.height() : aSize.width();
    const auto band = [&](int aN, const QColor& aColor) {
        // Neighbouring bands share an edge, so the whole extent is covered, as WA_OpaquePaintEvent
        // demands. In an extent of 5 pixels most bands round to nothing: bands 0 to 24 are empty
        // and band 25, from 0 to 1, paints the first row.
        const int from = MulDiv(extent, aN, 256), to = MulDiv(extent, aN + 1, 256);
        if (to <= from)
            return;
        if (vertical)
            aPainter.fillRect(0, from, aSize.width(), to - from, aColor);
        else
            aPainter.fillRect(from, 0, to - from, aSize.height(), aColor);
    };
    if (!mirrored) {
        for (int n = 0; n <= 255; ++n)
            band(n, Step(first, second, n, 255));
        return;
    }
    // Both halves run inwards from the ends, so bands 127 and 128 in the middle get the full
    // second colour.
    for (int n = 0; n <= 127; ++n) {
        const QColor color = Step(first, second, n, 127);
        band(n, color);
        band(255 - n, color);
    }
}
