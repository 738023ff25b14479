#include "kvInkjetPrintImageFrame.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cLabelRow = 18;    // the top label's row
constexpr int cLabelColumn = 60; // the left label's column

QString SideText(double aValue, TQLUnit aUnits)
{
    return QString::number(aValue, 'g', 6) == QString::number(aValue, 'f', 0)
        ? QString::number(aValue, 'f', 0) + QLatin1Char(' ') + QLGetQLUnitAbbreviation(aUnits)
        : QString::number(aValue, 'f', 2) + QLatin1Char(' ') + QLGetQLUnitAbbreviation(aUnits);
}

} // namespace

TInkjetPrintImageFrame::TInkjetPrintImageFrame(QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("InkjetPrintImageFrame"));
    setMinimumSize(120, 90);
    fTop = new QLabel(this);
    fTop->setObjectName(QStringLiteral("lblTop"));
    fTop->setAlignment(Qt::AlignCenter);
    fLeft = new QLabel(this);
    fLeft->setObjectName(QStringLiteral("lblLeft"));
    fLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TInkjetPrintImageFrame::SetCoverage(int aValue)
{
    fCoverage = std::clamp(aValue, 0, 100);
    update();
}

void TInkjetPrintImageFrame::RefreshImage(TQLUnit aUnits, int aCoverage, double aLength, double aWidth)
{
    if (aCoverage != -1)
        SetCoverage(aCoverage);
    fLength = aLength;
    fWidth = aWidth;
    fTop->setText(SideText(aLength, aUnits));
    fLeft->setText(SideText(aWidth, aUnits));
    LayOut();
    update();
}

QRect TInkjetPrintImageFrame::PosterPanel() const
{
    const int availableWidth = width() - cLabelColumn - 4;
    const int availableHeight = height() - cLabelRow - 4;
    if (!(fLength > 0) || !(fWidth > 0) || availableWidth <= 0 || availableHeight <= 0)
        return {};
    int w;
    int h;
    if (fLength >= fWidth) {
        // The full width, a proportional height, centred vertically.
        w = availableWidth;
        h = std::max(1, int(std::trunc(fWidth * availableWidth / fLength)));
        if (h > availableHeight) {
            h = availableHeight;
            w = std::max(1, int(std::trunc(fLength * availableHeight / fWidth)));
        }
    } else {
        // The full height, a proportional width, centred horizontally.
        h = availableHeight;
        w = std::max(1, int(std::trunc(fLength * availableHeight / fWidth)));
        if (w > availableWidth) {
            w = availableWidth;
            h = std::max(1, int(std::trunc(fWidth * availableWidth / fLength)));
        }
    }
    const int left = cLabelColumn + (availableWidth - w) / 2;
    const int top = cLabelRow + (availableHeight - h) / 2;
    return {left, top, w, h};
}

void TInkjetPrintImageFrame::LayOut()
{
    const QRect panel = PosterPanel();
    if (panel.isEmpty()) {
        fTop->setGeometry(cLabelColumn, 0, width() - cLabelColumn, cLabelRow);
        fLeft->setGeometry(0, cLabelRow, cLabelColumn - 2, height() - cLabelRow);
        return;
    }
    fTop->setGeometry(panel.left(), panel.top() - cLabelRow, panel.width(), cLabelRow);
    fLeft->setGeometry(0, panel.top(), cLabelColumn - 4, panel.height());
}

void TInkjetPrintImageFrame::resizeEvent(QResizeEvent* aEvent)
{
    QFrame::resizeEvent(aEvent);
    LayOut();
}

void TInkjetPrintImageFrame::paintEvent(QPaintEvent* aEvent)
{
    QFrame::paintEvent(aEvent);
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect panel = PosterPanel();
    if (panel.isEmpty())
        return;
    p.setPen(QColor(120, 120, 120));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(panel.adjusted(0, 0, -1, -1));
    // The ink: a poster filling the panel's width, its height the coverage.
    const int inked = int(std::lround(fCoverage / 100.0 * panel.height()));
    if (inked > 0) {
        QLinearGradient gradient(panel.topLeft(), panel.bottomRight());
        gradient.setColorAt(0, QColor(0, 160, 220));
        gradient.setColorAt(0.5, QColor(230, 40, 140));
        gradient.setColorAt(1, QColor(250, 210, 0));
        p.fillRect(QRect(panel.left() + 1, panel.bottom() - inked + 1, panel.width() - 2, inked - 1), gradient);
    }
}
