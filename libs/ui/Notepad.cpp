#include "Notepad.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor cGrey(128, 128, 128);
const QColor cYellowPaper(255, 255, 220);
const QColor cBluePaper(250, 255, 255);
const QColor cGreenLine(223, 255, 224);
const QColor cGreenPaper(253, 255, 253);
const QColor cRule(191, 255, 255);
const QColor cMargin(255, 191, 255);

// One-pixel lines whose last point is left out, as a pen drawing from one
// point to the next leaves it.
void DrawHLine(QPainter& aPainter, int aX1, int aX2, int aY, const QColor& aColor)
{
    if (aX2 > aX1)
        aPainter.fillRect(aX1, aY, aX2 - aX1, 1, aColor);
    else if (aX1 > aX2)
        aPainter.fillRect(aX2 + 1, aY, aX1 - aX2, 1, aColor);
}

void DrawVLine(QPainter& aPainter, int aX, int aY1, int aY2, const QColor& aColor)
{
    if (aY2 > aY1)
        aPainter.fillRect(aX, aY1, 1, aY2 - aY1, aColor);
    else if (aY1 > aY2)
        aPainter.fillRect(aX, aY2 + 1, 1, aY1 - aY2, aColor);
}

} // namespace

TNotepad::TNotepad(QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("Notepad"));
    setFrameShape(QFrame::NoFrame);
}

void TNotepad::SetPadStyle(TPadStyle aValue)
{
    fPadStyle = aValue;
    if (aValue == psYellowPad) {
        fLeftMargin = 60;
        fTopMargin = 60;
    }
    update();
}

int TNotepad::SheetWidth() const
{
    return width() - fFloatBorderX - (fShowPad ? 3 : 0);
}

int TNotepad::SheetHeight() const
{
    return height() - fFloatBorderY - (fShowPad ? 3 : 0);
}

void TNotepad::PaintGrid(QPainter& aPainter, const QColor& aColor, int aLeast)
{
    fYSpacing = std::max(fYSpacing, aLeast);
    fXSpacing = std::max(fXSpacing, aLeast);
    const int sw = SheetWidth(), sh = SheetHeight();
    for (int y = fFloatBorderY + fYSpacing; y < sh; y += fYSpacing)
        DrawHLine(aPainter, fFloatBorderX + 1, sw - 1, y, aColor);
    for (int x = fFloatBorderX + fXSpacing; x < sw; x += fXSpacing)
        DrawVLine(aPainter, x, fFloatBorderY + 1, sh - 1, aColor);
}

void TNotepad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor panel = palette().color(QPalette::Window);
    painter.fillRect(rect(), panel);
    const int sw = SheetWidth(), sh = SheetHeight();

    QColor pen, brush;
    switch (fPadStyle) {
    case psYellowPad: pen = cGrey; brush = cYellowPaper; break;
    case psQuadrille: pen = cGrey; brush = cBluePaper; break;
    case psFlat: pen = fBorderColor; brush = panel; break;
    case psPurchaseOrder: pen = cGreenLine; brush = cGreenPaper; break;
    }
    const QRect sheet(QPoint(fFloatBorderX, fFloatBorderY), QPoint(sw - 1, sh - 1));
    painter.fillRect(sheet, brush);
    DrawHLine(painter, sheet.left(), sheet.right() + 1, sheet.top(), pen);
    DrawHLine(painter, sheet.left(), sheet.right() + 1, sheet.bottom(), pen);
    DrawVLine(painter, sheet.left(), sheet.top(), sheet.bottom() + 1, pen);
    DrawVLine(painter, sheet.right(), sheet.top(), sheet.bottom() + 1, pen);

    if (fShowPad) {
        const QColor sheetColour = fPadStyle == psYellowPad ? cYellowPaper : cBluePaper;
        for (int i = 1; i <= 3; ++i) {
            const bool flat = fPadStyle == psFlat;
            const QColor colour = i == 2 ? (flat ? fBorderShadow : cGrey) : (flat ? panel : sheetColour);
            const int x = sw + i - 1, y = sh + i - 1;
            const int top = flat ? i : fFloatBorderY + i;
            const int left = flat ? i : fFloatBorderX + i;
            DrawVLine(painter, x, top, y, colour);
            DrawHLine(painter, x, left, y, colour);
        }
    }

    switch (fPadStyle) {
    case psYellowPad:
        fYSpacing = std::max(fYSpacing, 5);
        for (int y = fFloatBorderY + fTopMargin; y < sh; y += fYSpacing)
            DrawHLine(painter, fFloatBorderX + 1, sw - 1, y, cRule);
        for (int x : {fFloatBorderX + fLeftMargin, fFloatBorderX + fLeftMargin + 3})
            DrawVLine(painter, x, fFloatBorderY + 1, sh - 1, cMargin);
        break;
    case psQuadrille: PaintGrid(painter, cRule, 5); break;
    case psPurchaseOrder: PaintGrid(painter, cGreenLine, 3); break;
    case psFlat: break;
    }
}
