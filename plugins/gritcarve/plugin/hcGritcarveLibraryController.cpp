#include "hcGritcarveLibraryController.h"

#include "kvGritcarveModel.h"
#include "kvGritcarvePlugin.h"
#include "kvHelpContextIDs.h"
#include "kvPlugin.h"
#include "kvPluginLists.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace kvHelpContextIDs;

const TkvPluginListRow cLists[] = {
    {"TransferTapes", "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, HC_TRANSFER_TAPES},
    {"Paints", "Paint", "Paints", ltLiquidItem, HC_PAINTS},
    {"Substrates_AcctLink", "Substrate", "Substrates", ltTwoDimensionalItem, HC_SUBSTRATES},
    {"83A0F0D33ED04A63AE0A1FBAE0D86799", "Sandblast Mask", "Sandblast Masks", ltTwoDimensionalItem, HC_SANDBLAST_MASKS},
    {"AD02C3F3E6934A8D932A38675E8DDBAF", "Leaf", "Leafs", ltTwoDimensionalItem, HC_LEAFS},
};

} // namespace

TGritcarveLibraryController::TGritcarveLibraryController()
    : TkvModuleController(QStringLiteral("GritcarveLibrary.Library"))
{
    // The classes first, then the factory of the window that prices them.
    SetModelResource(GritcarveModelXML());
    AddClassFactory(QStringLiteral("TkvpboGritcarveLineItem"), GritcarveLineItemFactory());
    AddClassFactory(QStringLiteral("TkvpboGritcarveSettings"), GritcarveSettingsFactory());
    AddPluginFactory<TkvPricingPluginInstance<TGritcarvePlugin>>(GritcarvePluginName, GritcarveCaption);
}

TGritcarveLibraryController::~TGritcarveLibraryController() = default;

QImage TGritcarveLibraryController::MenuImage(int aIndex)
{
    // Small drawn glyphs: a stone tablet with a gilded letter cut into it.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255)); // the transparent colour of menu bitmaps
    QPainter p(&image);
    p.setPen(QColor(70, 60, 50));
    p.setBrush(QColor(170, 150, 120));
    p.drawRect(1, 2, 13, 11);
    const QColor colours[] = {QColor(212, 175, 55), QColor(192, 192, 192), QColor(184, 115, 51), Qt::darkGray};
    p.setPen(QPen(colours[aIndex % 4], 2));
    p.drawLine(4, 10, 5, 5);
    p.drawLine(5, 5, 7, 9);
    p.drawLine(7, 9, 9, 5);
    p.drawLine(9, 5, 10, 10);
    return image;
}

void TGritcarveLibraryController::HostChanged(IInterface* aHost)
{
    if (!aHost)
        return;
    kvRegisterPluginAndLists(kvHostServicesOf(aHost), GritcarvePluginName, GritcarvePluginID, kvrmQuickQuote,
                             GritcarveCaption, MenuImage(8), cLists);
}

KV_EXPORT_MODULE_CONTROLLER(TGritcarveLibraryController)
