/*
 * Shows a roll with a dimension bar on the left and the picture in the rest. RefreshImage sets the
 * text, lays out and then draws, in that order, because the bar is divided by its text and the
 * picture is rendered at Image6's size.
 */
#include "kvRollPackerRenderFrame.h"

#include "Rolls.h"

TRollPackerRenderFrame::TRollPackerRenderFrame(QWidget* aParent)
    : TPackerRenderFrame(QStringLiteral("RollPackerRenderFrame"), QSize(cDesignedWidth, cDesignedHeight), aParent)
{
    LayOut();
}

void TRollPackerRenderFrame::RefreshImage(double aRollHeight, TQLUnit aUnits, const IPackedRollPtr& aPackedRoll)
{
    fLeftDimension.Label->setText(FormatDimension(aRollHeight, aUnits));
    LayOut();
    DrawPicture<TPackedRollRenderer>(aPackedRoll.get());
    update();
}

void TRollPackerRenderFrame::resizeEvent(QResizeEvent* aEvent)
{
    QFrame::resizeEvent(aEvent);
    // Only moves the panels; the picture is not rendered again here.
    LayOut();
}

void TRollPackerRenderFrame::LayOut()
{
    const int bar = cDimensionBarSize;
    pnlBkgnd->setGeometry(rect());
    pnlMain->setGeometry(pnlBkgnd->rect());
    fLeftDimension.SetGeometry(QRect(0, 0, bar, height()));
    ThePanel->setGeometry(bar, 0, std::max(0, width() - bar), height());
    Image6->setGeometry(ThePanel->rect());
}
