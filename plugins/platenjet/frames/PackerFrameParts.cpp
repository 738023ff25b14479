/*
 * Formats lengths as label text and paints the small widgets that the packing frames assemble
 * around a picture. A TDimensionBar ties the widgets together: Create hangs a label and two ends
 * on one panel, and SetGeometry divides the bar's length between them by the width of the label's
 * current text, so it has to run again after the text changes. Painting works from each widget's
 * current size. The text itself comes from FormatDimension, which joins FormatGeneral's number to
 * the unit.
 */
#include "PackerFrameParts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file.
const QColor cMainPanelColor(0xFF, 0xFF, 0xEE);
const QColor cPicturePanelColor(0x80, 0x80, 0x80);

namespace {

constexpr int cPrecision = 15;
constexpr int cExponentDigits = 2;

QString StripZeros(QString aText)
{
    // Without a point the zeros belong to the value: 1220 must not become 122.
    if (!aText.contains(QLatin1Char('.')))
        return aText;
    while (aText.endsWith(QLatin1Char('0')))
        aText.chop(1);
    if (aText.endsWith(QLatin1Char('.')))
        aText.chop(1);
    return aText;
}

} // namespace

QString FormatGeneral(double aValue)
{
    if (std::isnan(aValue))
        return QStringLiteral("NAN");
    if (std::isinf(aValue))
        return aValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 as well, so it is shown without a sign.
    if (aValue == 0)
        return QStringLiteral("0");
    // Rounding to the significant digits first decides the exponent: 9.99..95
    // becomes 10.
    const QString scientific = QString::number(aValue, 'e', cPrecision - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    // The text after the e carries a sign and leading zeros, as in +20 or -07; toInt accepts both.
    const int exponent = scientific.mid(e + 1).toInt();
    // The decimals are what the digits before the point leave of the 15: 96.06... has exponent 1
    // and gets 13 decimals, 0.00001 has exponent -5 and gets 19. 999999999999999.9 has already
    // been rounded to exponent 15 and so goes on to the scientific form.
    if (exponent < cPrecision && std::fabs(aValue) >= 0.00001)
        return StripZeros(QString::number(aValue, 'f', std::max(0, cPrecision - 1 - exponent)));
    const QString mantissa = StripZeros(scientific.left(e));
    QString digits = QString::number(std::abs(exponent));
    // The minus sign is added afterwards and does not count as a digit: -7 becomes -07, while 20
    // stays as it is.
    while (digits.size() < cExponentDigits)
        digits.prepend(QLatin1Char('0'));
    return mantissa + QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : QString()) + digits;
}

QString FormatDimension(double aValue, TQLUnit aUnit)
{
    return FormatGeneral(aValue) + QLGetQLUnitAbbreviation(aUnit);
}

// --- TColorPanel ---------------------------------------------------------------

TColorPanel::TColorPanel(const QColor& aColor, const QString& aName, QWidget* aParent)
    : QWidget(aParent)
{
    setObjectName(aName);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, aColor);
    setPalette(palette);
    // Without this flag the palette's Window colour would not be painted and the parent would show
    // through.
    setAutoFillBackground(true);
}

// --- TImage --------------------------------------------------------------------

TImage::TImage(const QString& aName, QWidget* aParent)
    : QWidget(aParent)
{
    setObjectName(aName);
}

void TImage::SetPicture(const QImage& aPicture)
{
    fPicture = aPicture;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (fPicture.isNull())
        return;
    QPainter painter(this);
    // Drawn unscaled: a picture rendered for another size is cut off or leaves room at the right
    // and bottom.
    painter.drawImage(0, 0, fPicture);
}

// --- TShape --------------------------------------------------------------------

TShape::TShape(const QString& aName, QWidget* aParent)
    : QWidget(aParent)
{
    setObjectName(aName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the size given, so the right and bottom lines
    // need the -1 to stay inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

// --- TDimensionLabel -----------------------------------------------------------

TDimensionLabel::TDimensionLabel(bool aTurned, const QString& aName, QWidget* aParent)
    : QLabel(aParent), fTurned(aTurned)
{
    setObjectName(aName);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    setFont(font);
    setAlignment(Qt::AlignCenter);
}

QSize TDimensionLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return fTurned ? hint.transposed() : hint;
}

QSize TDimensionLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return fTurned ? hint.transposed() : hint;
}

void TDimensionLabel::paintEvent(QPaintEvent* aEvent)
{
    if (!fTurned) {
        QLabel::paintEvent(aEvent);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // Turned a quarter to the left: the text runs up the label.
    painter.translate(0, height());
    painter.rotate(-90);
    // After the turn x runs up the widget and y runs to the right, hence height before width: a
    // label 13 wide and 100 high draws into 100 x 13.
    painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

// --- TDimensionEnd -------------------------------------------------------------

TDimensionEnd::TDimensionEnd(bool aAcross, bool aAtStart, const QString& aName, QWidget* aParent)
    : QWidget(aParent), fAcross(aAcross), fAtStart(aAtStart)
{
    setObjectName(aName);
}

void TDimensionEnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    // Drawn for a bar across with the stop on the left, then turned and
    // mirrored into place.
    const int along = fAcross ? width() : height();
    const int across = fAcross ? height() : width();
    // Maps a point (x, y) to (width - y, x), so the start of the bar lands at the top. The turn is
    // set before the mirroring, which then works along the bar in both directions.
    if (!fAcross) {
        painter.translate(width(), 0);
        painter.rotate(90);
    }
    if (!fAtStart) {
        // Mirroring sends x to along - 1 - x, which puts the stop on the last pixel.
        painter.translate(along - 1, 0);
        painter.scale(-1, 1);
    }
    const int middle = across / 2;
    painter.drawLine(0, 1, 0, across - 2);
    painter.drawLine(1, middle, along - 1, middle);
    QPainterPath head;
    head.moveTo(1, middle);
    head.lineTo(5, middle - 3);
    head.lineTo(5, middle + 3);
    head.closeSubpath();
    painter.fillPath(head, Qt::black);
}

// --- TDimensionBar -------------------------------------------------------------

TDimensionBar TDimensionBar::Create(bool aAcross, const QString& aPanelName, const QString& aLabelName,
                                    const QString& aStartName, const QString& aEndName, QWidget* aParent)
{
    TDimensionBar bar;
    // aParent owns the panel and the panel owns the other three; the struct holds plain pointers
    // and deletes nothing.
    bar.Panel = new TColorPanel(cMainPanelColor, aPanelName, aParent);
    bar.Label = new TDimensionLabel(!aAcross, aLabelName, bar.Panel);
    bar.Start = new TDimensionEnd(aAcross, true, aStartName, bar.Panel);
    bar.End = new TDimensionEnd(aAcross, false, aEndName, bar.Panel);
    return bar;
}

void TDimensionBar::SetGeometry(const QRect& aRect)
{
    Panel->setGeometry(aRect);
    const bool across = !Label->Turned();
    const int length = across ? aRect.width() : aRect.height();
    const int thickness = across ? aRect.height() : aRect.width();
    // The label takes the middle; the ends share the rest.
    const int text = std::min(length, Label->fontMetrics().horizontalAdvance(Label->text()) + 6);
    // With a length of 197 and 36 for the text each end gets 80 and the label 37, so an odd pixel
    // goes to the label. Text longer than the bar leaves the ends no length.
    const int endLength = std::max(0, (length - text) / 2);
    auto place = [across, thickness](QWidget* aWidget, int aFrom, int aLength) {
        aWidget->setGeometry(across ? QRect(aFrom, 0, aLength, thickness) : QRect(0, aFrom, thickness, aLength));
    };
    place(Start, 0, endLength);
    place(Label, endLength, length - 2 * endLength);
    place(End, length - endLength, endLength);
}

void MakeTransparent(QWidget& aFrame)
{
    aFrame.setAutoFillBackground(false);
    aFrame.setAttribute(Qt::WA_NoSystemBackground);
    aFrame.setAttribute(Qt::WA_TranslucentBackground);
}
