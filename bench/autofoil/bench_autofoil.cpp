// A wrap line of a pickup with every material chosen, priced again after
// one move of a coverage slider, as the pricing window does while the user
// drags it: the areas, the eight materials, the minute terms and the price.
// Host look-ups are served from memory by the test host.

#include "NewObject.h"
#include "PluginTestShop.h"
#include "Quillmods.h"
#include "kvAutofoilModel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Builds an in-memory shop around one pickup line item and times how long a new total takes after
// one input changes. The constructor fills the host's lists first, then points the item at those
// members by id and prices it once. The benchmark then only alters the hood coverage and reads the
// total, so the setup stays outside the timed loop. The main function must start the library and
// register the model before the benchmarks run, because the objects here are created by class
// name.
struct TShop
{
    // Declared first, so it is constructed before the two references below and destroyed after
    // them; the item's look-ups depend on it.
    THostScope Host;
    TObjectRef<TkvpboAutofoilLineItem> Item;
    TObjectRef<TkvpboHardNumbers> HardNumbers;

    TShop()
    {
        Host->AddLaborRates(Currency::FromUnits(1), Currency::FromUnits(1));
        // Sizes are in inches and every sheet costs 500, so the 54 by 1800 panel media is 675
        // square feet for that price.
        const auto sheet = [this](const QString& aList, const QString& aID, double aHeight, double aWidth) {
            auto* media = Host->AddMember<TSheetMaterial>(aList, aID);
            media->Data.UniqueListName = aID;
            media->Height = new TAnyMeasure(aHeight, euInches);
            media->Width = new TAnyMeasure(aWidth, euInches);
            media->Cost = Currency::FromUnits(500);
        };
        sheet(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("PM"), 54, 1800);
        sheet(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("WM"), 54, 1200);
        sheet(QStringLiteral("Laminates"), QStringLiteral("PL"), 54, 1800);
        sheet(QStringLiteral("Laminates"), QStringLiteral("WL"), 54, 1968);
        sheet(QStringLiteral("TransferTapes"), QStringLiteral("T"), 48, 3600);
        const auto liquid = [this](const QString& aList, const QString& aID) {
            auto* ink = Host->AddMember<TLiquid>(aList, aID);
            ink->Data.UniqueListName = aID;
            ink->Cost = Currency::FromUnits(100);
            ink->Coverage = new TAnyMeasure(100, euSqFeet);
            ink->Volume = new TAnyMeasure(1, euLiters);
        };
        liquid(QStringLiteral("InkjetInks"), QStringLiteral("I"));
        liquid(QStringLiteral("PrepSolutions"), QStringLiteral("S"));
        liquid(QStringLiteral("LiquidAdhesives"), QStringLiteral("A"));
        auto* printer = Host->AddMember<TPrinterMember>(QStringLiteral("WideFormatPrinters"), QStringLiteral("P"));
        printer->Data.UniqueListName = QStringLiteral("Printer");
        printer->Data.PluginDataObject =
            PrinterExtras(QStringLiteral("WideFormatPrinters"), QStringLiteral("1"), 39, euSqFeet, 720, 720);
        auto vehicle = NewObject<TkvpboVehicle>("TkvpboVehicle");
        vehicle->SetLength(207);
        vehicle->SetHeight(56);
        vehicle->SetWidth(76);
        vehicle->SetBodyStyle(bsPickup);
        vehicle->UpdateDimensionsForBodyStyle();
        vehicle->SetListName(QStringLiteral("Vehicles"));
        auto* member = Host->AddMember<TTestCustomMember>(QStringLiteral("Vehicles"), QStringLiteral("V"));
        member->Data.UniqueListName = QStringLiteral("Pickup");
        // The member receives the vehicle as XML written at this moment, so every dimension and
        // the body style must be set before this line.
        member->Data.PluginDataObject = kvInstantObjectToXML(vehicle.Get());

        Item = NewObject<TkvpboAutofoilLineItem>("TkvpboAutofoilLineItem");
        HardNumbers = NewObject<TkvpboHardNumbers>("TkvpboHardNumbers");
        Item->SetHardNumbers(HardNumbers.Get());
        // Recalculation stays off while the inputs are set one by one, and is turned on again just
        // before the single explicit pricing below.
        Item->RecalculateOff();
        Item->SetVehicleID(QStringLiteral("V"));
        // The first pair fixes the element type for the rest, so every setter listed must share
        // one signature. Each id must match a member added above.
        for (const auto& [id, setter] :
             {std::pair{"PM", &TkvpboAutofoilLineItem::SetPanelMediaID}, {"WM", &TkvpboAutofoilLineItem::SetWindowMediaID},
              {"PL", &TkvpboAutofoilLineItem::SetPanelLaminateID}, {"WL", &TkvpboAutofoilLineItem::SetWindowLaminateID},
              {"T", &TkvpboAutofoilLineItem::SetTransferTapeID}, {"I", &TkvpboAutofoilLineItem::SetInkID},
              {"S", &TkvpboAutofoilLineItem::SetPrepSolutionID}, {"A", &TkvpboAutofoilLineItem::SetLiquidAdhesiveID},
              {"P", &TkvpboAutofoilLineItem::SetPrinterID}})
            (Item.Get()->*setter)(QLatin1String(id));
        Item->SetPrintSpeedName(QStringLiteral("1"));
        Item->SetDS_CovPercent(100);
        Item->SetPS_CovPercent(100);
        Item->SetRear_CovPercent(100);
        Item->SetDS_IncludeWindows(true);
        Item->SetQDiscID(QString());
        Item->RecalculateOn();
        Item->Recalculate();
    }
};

void BM_RepriceAfterCoverageSliderMove(benchmark::State& aState)
{
    TShop shop;
    int step = 0;
    for (auto _ : aState) {
        // The coverage runs 25, 50, 75, 100, 0 and then repeats, so each pass sets a value
        // different from the pass before.
        shop.Item->SetHood_CovPercent(25 * (++step % 5));
        benchmark::DoNotOptimize(shop.Item->Total());
    }
}
BENCHMARK(BM_RepriceAfterCoverageSliderMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Lives until main returns, so the library outlasts every shop the benchmarks build.
    TkvStartup startup{QuillmodsLibrary};
    AutofoilModelRegister();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
