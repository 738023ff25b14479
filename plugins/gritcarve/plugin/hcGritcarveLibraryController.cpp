#include "hcGritcarveLibraryController.h"

#include "kvGritcarveModel.h"
#include "kvGritcarvePlugin.h"
#include "kvPlugin.h"
#include "kvPluginLists.h"

#include <QImage>
#include <QPainter>

namespace {

const TkvPluginListRow cLists[] = {
    {"TransferTapes", "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, 1720},
    {"Paints", "Paint", "Paints", ltLiquidItem, 1880},
    {"Substrates_AcctLink", "Substrate", "Substrates", ltTwoDimensionalItem, 1710},
    {"83A0F0D33ED04A63AE0A1FBAE0D86799", "Sandblast Mask", "Sandblast Masks", ltTwoDimensionalItem, 2631},
    {"AD02C3F3E6934A8D932A38675E8DDBAF", "Leaf", "Leafs", ltTwoDimensionalItem, 2630},
};

} // namespace

TGritcarveLibraryController::TGritcarveLibraryController()
    : TkvModuleController(QStringLiteral("GritcarveLibrary.Library"))
{
    // The classes first, then the factory of the window that prices them.
    SetModelResource(GritcarveModelXML());
    AddClassFactory(QStringLiteral("TkvpboGritcarveLineItem"), GritcarveLineItemFactory());
    AddClassFactory(QStringLiteral("TkvpboGritcarveSettings"), GritcarveSettingsFactory());
    AddPluginFactory<TkvPricingPluginInstance<TGritcarvePlugin>>(GritcarvePluginName);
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
