/*
 * Shows the sign in two layers: paintEvent fills and outlines the face on the frame itself, and a
 * child label holding the leaf picture lies over its top part. Poster works out the face's
 * rectangle from the frame's size and the stored sides, and both layers use it, so they stay
 * aligned. LayOut must run whenever the sides, the leafed share or the frame's size change.
 */
#include "kvSBSignsImageFrame.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cTopRow = 18;     // the width label's row
constexpr int cLeftColumn = 48; // the height label's column
constexpr int cMargin = 4;

QString SideText(double aValue, TQLUnit aUnits)
{
    // A whole 4 shows as 4, while 2.5 shows as 2.50.
    const int decimals = aValue == std::trunc(aValue) ? 0 : 2;
    return QString::number(aValue, 'f', decimals) + QLatin1Char(' ') + QLGetQLUnitAbbreviation(aUnits);
}

// A sheet of leaf: a gold sheen with the faint lines of the laid squares.
QPixmap LeafPicture()
{
    QPixmap picture(64, 64);
    QPainter p(&picture);
    QLinearGradient sheen(0, 0, 64, 64);
    sheen.setColorAt(0, QColor(246, 220, 120));
    sheen.setColorAt(0.5, QColor(212, 175, 55));
    sheen.setColorAt(1, QColor(240, 208, 96));
    p.fillRect(picture.rect(), sheen);
    p.setPen(QColor(190, 150, 40));
    for (int i = 16; i < 64; i += 16) {
        p.drawLine(i, 0, i, 63);
        p.drawLine(0, i, 63, i);
    }
    return picture;
}

} // namespace

TSBSignsImageFrame::TSBSignsImageFrame(QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("SBSignsImageFrame"));
    setMinimumSize(160, 160);
    // The outline over the whole frame.
    setFrameShape(QFrame::Box);
    fLeafShape = new QLabel(this);
    fLeafShape->setObjectName(QStringLiteral("LeafShape"));
    fLeafShape->setPixmap(LeafPicture());
    fLeafShape->setScaledContents(true);
    fLeafShape->hide();
    fTop = new QLabel(this);
    fTop->setObjectName(QStringLiteral("lblTop"));
    fTop->setAlignment(Qt::AlignCenter);
    fLeft = new QLabel(this);
    fLeft->setObjectName(QStringLiteral("lblLeft"));
    fLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TSBSignsImageFrame::RefreshImage(TQLUnit aUnits, int /*aCoverage*/, double aWidth, double aHeight)
{
    fWidth = aWidth;
    fHeight = aHeight;
    fTop->setText(SideText(aWidth, aUnits));
    fLeft->setText(SideText(aHeight, aUnits));
    LayOut();
}

void TSBSignsImageFrame::SetLeafPercentage(int aValue)
{
    FLeafPercentage = std::clamp(aValue, 0, 100);
    LayOut();
}

QRect TSBSignsImageFrame::Poster() const
{
    const int areaWidth = width() - cLeftColumn - cMargin;
    const int areaHeight = height() - cTopRow - cMargin;
    // Written as !(x > 0) so that NaN is refused along with zero and negatives. The empty
    // rectangle is invalid, which is what LayOut and paintEvent test for.
    if (!(fWidth > 0) || !(fHeight > 0) || !std::isfinite(fWidth / fHeight) || areaWidth <= 0 || areaHeight <= 0)
        return {};
    // The largest face of the sign's proportions that fits, centred.
    int w = areaWidth;
    // In a 160 x 160 frame the area is 108 x 138. A 4 x 3 sign takes the full width and is 81
    // high; a 2 x 4 sign would be 216 high, so it becomes 69 x 138.
    int h = std::max(1, int(std::trunc(areaWidth * fHeight / fWidth)));
    if (h > areaHeight) {
        h = areaHeight;
        w = std::max(1, int(std::trunc(areaHeight * fWidth / fHeight)));
    }
    return {cLeftColumn + (areaWidth - w) / 2, cTopRow + (areaHeight - h) / 2, w, h};
}

void TSBSignsImageFrame::LayOut()
{
    const QRect poster = Poster();
    fTop->setGeometry(cLeftColumn, 0, width() - cLeftColumn, cTopRow);
    fLeft->setGeometry(0, cTopRow, cLeftColumn - 4, height() - cTopRow);
    // The leaf is laid from the top of the face, inside its outline.
    const bool leafed = FLeafPercentage > 0 && poster.isValid();
    fLeafShape->setVisible(leafed);
    // The height is cut to whole pixels: an 81-pixel face at 50 percent gives 79 x 0.5, so 39.
    if (leafed)
        fLeafShape->setGeometry(poster.left() + 1, poster.top() + 1, poster.width() - 2,
                                int(std::trunc((poster.height() - 2) * FLeafPercentage / 100.0)));
    // Placing the labels does not by itself redraw the face, which paintEvent paints, so a repaint
    // is requested.
    update();
}

void TSBSignsImageFrame::resizeEvent(QResizeEvent* aEvent)
{
    QFrame::resizeEvent(aEvent);
    LayOut();
}

void TSBSignsImageFrame::paintEvent(QPaintEvent* aEvent)
{
    QFrame::paintEvent(aEvent);
    const QRect poster = Poster();
    if (!poster.isValid())
        return;
    QPainter p(this);
    p.fillRect(poster, QColor(150, 120, 90)); // the blasted substrate
    p.setPen(QColor(60, 45, 30));
    // With this pen drawRect reaches one pixel past the rectangle's right and bottom, so both are
    // pulled in by one.
    p.drawRect(poster.adjusted(0, 0, -1, -1));
}
