/*
 * Builds the widget tree that the packing frames share, each panel owned by the one it lies on,
 * and leaves placing the bar, the grey panel and the picture to the derived class.
 */
#include "kvPackerRenderFrame.h"

TPackerRenderFrame::TPackerRenderFrame(const QString& aName, const QSize& aDesignedSize, QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(aName);
    MakeTransparent(*this);
    // Comes before the panels, which take their first geometry from rect().
    resize(aDesignedSize);
    pnlBkgnd = new TColorPanel(Qt::white, QStringLiteral("pnlBkgnd"), this);
    pnlBkgnd->setGeometry(rect());
    pnlMain = new TColorPanel(cMainPanelColor, QStringLiteral("pnlMain"), pnlBkgnd);
    pnlMain->setGeometry(pnlBkgnd->rect());
    fLeftDimension = TDimensionBar::Create(false, QStringLiteral("pnlLeftDimension"), QStringLiteral("lblLeftDimension"),
                                           QStringLiteral("imgLeftStart"), QStringLiteral("imgLeftEnd"), pnlMain);
    ThePanel = new TColorPanel(cPicturePanelColor, QStringLiteral("ThePanel"), pnlMain);
    Image6 = new TImage(QStringLiteral("Image6"), ThePanel);
}
