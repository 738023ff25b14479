#include "kvRollPackerRenderFrame.h"

#include "Rolls.h"

TRollPackerRenderFrame::TRollPackerRenderFrame(QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("RollPackerRenderFrame"));
    MakeTransparent(*this);
    resize(cDesignedWidth, cDesignedHeight);
    pnlBkgnd = new TColorPanel(Qt::white, QStringLiteral("pnlBkgnd"), this);
    pnlMain = new TColorPanel(cMainPanelColor, QStringLiteral("pnlMain"), pnlBkgnd);
    fLeftDimension = TDimensionBar::Create(false, QStringLiteral("pnlLeftDimension"), QStringLiteral("lblLeftDimension"),
                                           QStringLiteral("imgLeftStart"), QStringLiteral("imgLeftEnd"), pnlMain);
    ThePanel = new TColorPanel(cPicturePanelColor, QStringLiteral("ThePanel"), pnlMain);
    Image6 = new TImage(QStringLiteral("Image6"), ThePanel);
    LayOut();
}

void TRollPackerRenderFrame::RefreshImage(double aRollHeight, TQLUnit aUnits, const IPackedRollPtr& aPackedRoll)
{
    fLeftDimension.Label->setText(FormatDimension(aRollHeight, aUnits));
    LayOut();
    if (aPackedRoll) {
        TPackedRollRenderer renderer;
        QImage bitmap;
        renderer.Render(aPackedRoll.get(), bitmap, Image6->width(), Image6->height());
        if (!bitmap.isNull())
            Image6->SetPicture(bitmap);
    }
    update();
}

void TRollPackerRenderFrame::resizeEvent(QResizeEvent* aEvent)
{
    QFrame::resizeEvent(aEvent);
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
