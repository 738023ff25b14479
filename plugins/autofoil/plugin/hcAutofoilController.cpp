#include "hcAutofoilController.h"

#include "kvAutofoilModel.h"
#include "kvAutofoilPlugin.h"
#include "kvEditVehicle2.h"
#include "kvHelpContextIDs.h"
#include "kvInkjetPrinterEditor.h"
#include "kvPlugin.h"
#include "kvPluginLists.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace kvHelpContextIDs;

const TkvPluginListRow cLists[] = {
    {"Vehicles", "Vehicle", "Vehicles", ltCustom, 0, "EditVehicle2"},
    {"PrepSolutions", "Vehicle Prep Solution", "Vehicle Prep Solutions", ltLiquidItem, 0},
    {"LiquidAdhesives", "Liquid Adhesive", "Liquid Adhesives", ltLiquidItem, 0},
    {"WideFormatPrintMedia_AcctLink", "Print Media", "Print Media", ltTwoDimensionalItem, HC_PRINT_MEDIA},
    {"InkjetInks", "Inkjet Ink", "Inkjet Inks", ltLiquidItem, HC_INKJET_INKS},
    {"Laminates", "Laminate", "Laminates", ltTwoDimensionalItem, HC_LAMINATES},
    {"MountingSubstrates", "Mounting Substrate", "Mounting Substrates", ltTwoDimensionalItem, HC_SUBSTRATES},
    {"WideFormatPrintSpeeds", "Wide Format Print Speed", "Wide Format Print Speeds", ltProductionSpeed, 0, "", false},
    {"WideFormatPrinters", "Wide Format Inkjet Printer", "Wide Format Inkjet Printers", ltMachine, HC_INKJET_PRINTERS,
     "InkjetPrinterEditor"},
    {"TransferTapes", "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, HC_TRANSFER_TAPES},
};

} // namespace

TAutofoilController::TAutofoilController()
    : TkvModuleController(QStringLiteral("Autofoil.Library"))
{
    AddPluginFactory<TkvPricingPluginInstance<TAutofoilPlugin>>(AutofoilPluginName, AutofoilCaption);
    AddPluginFactory<TkvListMemberEditorInstance<TInkjetPrinterEditor>>(InkjetPrinterEditorName);
    AddPluginFactory<TkvListMemberEditorInstance<TEditVehicle2>>(EditVehicle2Name);
    SetModelResource(AutofoilModelXML());
    AddClassFactory(QStringLiteral("TkvpboVehicle"), AutofoilVehicleFactory());
    AddClassFactory(QStringLiteral("TkvpboAutofoilLineItem"), AutofoilLineItemFactory());
    AddClassFactory(QStringLiteral("TkvpboAutofoilSettings"), AutofoilSettingsFactory());
}

TAutofoilController::~TAutofoilController() = default;

QImage TAutofoilController::MenuImage(int aIndex)
{
    // Small drawn glyphs: a van's side with a coloured wrap on it.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255)); // the transparent colour of menu bitmaps
    QPainter p(&image);
    const QColor colours[] = {QColor(0, 120, 215), QColor(220, 50, 47), QColor(38, 160, 60), QColor(240, 170, 0)};
    p.setPen(QColor(50, 50, 50));
    p.setBrush(colours[aIndex % 4]);
    p.drawRect(1, 4, 13, 7);
    p.setBrush(QColor(200, 230, 255));
    p.drawRect(10, 5, 3, 3);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(2, 10, 4, 4);
    p.drawEllipse(9, 10, 4, 4);
    return image;
}

void TAutofoilController::HostChanged(IInterface* aHost)
{
    if (!aHost)
        return;
    kvRegisterPluginAndLists(kvHostServicesOf(aHost), AutofoilPluginName, AutofoilPluginID, kvrmQuickQuote,
                             AutofoilCaption, MenuImage(15), cLists);
}

KV_EXPORT_MODULE_CONTROLLER(TAutofoilController)
