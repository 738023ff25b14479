#include "kvBinPackerRenderFrame.h"

#include "PackedBinRenderer.h"

#include <cmath>

TBinPackerRenderFrame::TBinPackerRenderFrame(QWidget* aParent)
    : TPackerRenderFrame(QStringLiteral("BinPackerRenderFrame"), QSize(cDesignedWidth, cDesignedHeight), aParent)
{
    fTopDimension = TDimensionBar::Create(true, QStringLiteral("pnlTopDimension"), QStringLiteral("lblTopDimension"),
                                          QStringLiteral("imgTopStart"), QStringLiteral("imgTopEnd"), pnlMain);
    Shape1 = new TShape(QStringLiteral("Shape1"), ThePanel);
    // The picture sits inside the sheet's outline, not beside it under it.
    Image6->setParent(Shape1);
    LayOutMain();
}

void TBinPackerRenderFrame::RefreshImage(double aWidth, double aLength, TQLUnit aUnits, const IPackedBinPtr& aPackedBin)
{
    if (aWidth > 0 && aLength > 0 && std::isfinite(aWidth) && std::isfinite(aLength)) {
        const int roomW = width() - cDimensionBarSize;
        const int roomH = height() - cDimensionBarSize;
        const int fitHeight = int(std::trunc(aWidth * roomW / aLength)) + cDimensionBarSize;
        // A sheet nearly as wide as long would not fit the frame's height
        // when fitted to its width; it is fitted to the height instead.
        if (aLength >= aWidth && fitHeight <= height()) {
            pnlMain->setGeometry(0, (height() - fitHeight) / 2, roomW, fitHeight);
        } else {
            const int fitWidth = int(std::trunc(aLength * roomH / aWidth)) + cDimensionBarSize;
            pnlMain->setGeometry((width() - fitWidth) / 2, 0, fitWidth, roomH);
        }
    }
    fTopDimension.Label->setText(FormatDimension(aLength, aUnits));
    fLeftDimension.Label->setText(FormatDimension(aWidth, aUnits));
    LayOutMain();
    DrawPicture<TPackedBinRenderer>(aPackedBin.get());
    update();
}

void TBinPackerRenderFrame::resizeEvent(QResizeEvent* aEvent)
{
    QFrame::resizeEvent(aEvent);
    pnlBkgnd->setGeometry(rect());
}

void TBinPackerRenderFrame::LayOutMain()
{
    const int w = pnlMain->width();
    const int h = pnlMain->height();
    const int bar = cDimensionBarSize;
    // The top bar runs the whole width; the left bar starts below it.
    fTopDimension.SetGeometry(QRect(0, 0, w, bar));
    fLeftDimension.SetGeometry(QRect(0, bar, bar, std::max(0, h - bar)));
    ThePanel->setGeometry(bar, bar, std::max(0, w - bar), std::max(0, h - bar));
    Image6->setGeometry(cImageMargin, cImageMargin, std::max(0, ThePanel->width() - 2 * cImageMargin),
                        std::max(0, ThePanel->height() - 2 * cImageMargin));
    Shape1->setGeometry(ThePanel->rect());
}
