#include "hcPlatenjetController.h"

#include "PlatenjetPacking.h"
#include "kvHelpContextIDs.h"
#include "kvInkjetPrinterEditor.h"
#include "kvPlatenjetModel.h"
#include "kvPlatenjetPlugin.h"
#include "kvPlugin.h"
#include "kvPluginLists.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace kvHelpContextIDs;

const TkvPluginListRow cLists[] = {
    {"FlatbedPrinters", "Flatbed Printer", "Flatbed Printers", ltMachine, HC_FLATBED_PRINTERS, "InkjetPrinterEditor"},
    {"FlatbedInks", "Flatbed Ink", "Flatbed Inks", ltLiquidItem, HC_FLATBED_INKS},
    {"LiquidAdhesives", "Liquid Adhesive", "Liquid Adhesives", ltLiquidItem, HC_LIQUID_ADHESIVES},
    {"PrepSolutions", "Cleaning Solution", "Cleaning Solutions", ltLiquidItem, HC_PREP_SOLUTIONS},
    {"Laminates", "Laminate", "Laminates", ltTwoDimensionalItem, HC_LAMINATES},
    {"FlatbedMedia", "Flatbed Print Media", "Flatbed Print Media", ltTwoDimensionalItem, HC_FLATBED_MEDIA},
    {"TransferTapes", "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, HC_TRANSFER_TAPES},
};

} // namespace

TPlatenjetController::TPlatenjetController()
    : TkvModuleController(QStringLiteral("Platenjet.Library"))
{
    PlatenjetPackingInitialize();
    AddPluginFactory<TkvPricingPluginInstance<TPlatenjetPlugin>>(PlatenjetPluginName, PlatenjetCaption);
    AddPluginFactory<TkvListMemberEditorInstance<TInkjetPrinterEditor>>(InkjetPrinterEditorName);
    SetModelResource(PlatenjetModelXML());
    AddClassFactory(QStringLiteral("TkvpboPlatenjetLineItem"), PlatenjetLineItemFactory());
    AddClassFactory(QStringLiteral("TkvpboPlatenjetSettings"), PlatenjetSettingsFactory());
}

TPlatenjetController::~TPlatenjetController() = default;

QImage TPlatenjetController::MenuImage(int aIndex)
{
    // Small drawn glyphs: a printer bed with a coloured print on it.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255)); // the transparent colour of menu bitmaps
    QPainter p(&image);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(1, 9, 13, 5);
    const QColor colours[] = {Qt::cyan, Qt::magenta, Qt::yellow, Qt::darkGray};
    p.setBrush(colours[aIndex % 4]);
    p.drawRect(3, 3, 9, 6);
    return image;
}

void TPlatenjetController::HostChanged(IInterface* aHost)
{
    if (!aHost)
        return;
    kvRegisterPluginAndLists(kvHostServicesOf(aHost), PlatenjetPluginName, PlatenjetPluginID, kvrmQuickQuote,
                             PlatenjetCaption, MenuImage(14), cLists);
}

KV_EXPORT_MODULE_CONTROLLER(TPlatenjetController)
