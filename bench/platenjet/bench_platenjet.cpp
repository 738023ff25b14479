// A flatbed line of 1,000 prints priced again after one change of its size
// or of a subjective slider, as the pricing window does while the user
// works: the packing of all pieces on sheets (or along a roll), the
// material and minute figures and the price. Host look-ups are served from
// memory by the test host.

#include "NewObject.h"
#include "PlatenjetPacking.h"
#include "PluginTestShop.h"
#include "kvPlatenjetModel.h"
#include "Quillmods.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// One priced line together with the host it looks things up in. Host is declared first, so it
// exists before the line item is made and is destroyed after it.
struct TShop
{
    THostScope Host;
    TObjectRef<TkvpboPlatenjetLineItem> Item;
    TObjectRef<TkvpboHardNumbers> HardNumbers;

    // The two media differ only in width: 48 by 96 inches for a sheet, 48 by 1800 for the roll.
    explicit TShop(bool aRoll)
    {
        Host->AddLaborRates(Currency::FromUnits(1), Currency::FromUnits(1));
        auto* media = Host->AddMember<TSheetMaterial>(QStringLiteral("FlatbedMedia"), QStringLiteral("M"));
        media->Data.UniqueListName = QStringLiteral("Media");
        media->Height = new TAnyMeasure(48, euInches);
        media->Width = new TAnyMeasure(aRoll ? 1800 : 96, euInches);
        media->Cost = Currency::FromUnits(40);
        auto* ink = Host->AddMember<TLiquid>(QStringLiteral("FlatbedInks"), QStringLiteral("I"));
        ink->Data.UniqueListName = QStringLiteral("Ink");
        ink->Cost = Currency::FromUnits(150);
        ink->Coverage = new TAnyMeasure(1000, euSqFeet);
        ink->Volume = new TAnyMeasure(1, euLiters);
        auto* printer = Host->AddMember<TPrinterMember>(QStringLiteral("FlatbedPrinters"), QStringLiteral("P"));
        printer->Data.UniqueListName = QStringLiteral("Printer");
        printer->Data.PluginDataObject = PrinterExtras(QStringLiteral("FlatbedPrinters"), QStringLiteral("1"), 200, euSqFeet);
        Item = NewObject<TkvpboPlatenjetLineItem>("TkvpboPlatenjetLineItem");
        HardNumbers = NewObject<TkvpboHardNumbers>("TkvpboHardNumbers");
        Item->SetHardNumbers(HardNumbers.Get());
        Item->RecalculateOff();
        Item->SetUnits(euInches);
        Item->SetQuantity(1000);
        Item->SetWidth(3.5);
        Item->SetLength(2);
        Item->SetPrintMargin(0.125);
        Item->SetPrintMediaID(QStringLiteral("M"));
        Item->SetInkID(QStringLiteral("I"));
        Item->SetPrinterID(QStringLiteral("P"));
        Item->SetPrintSpeedName(QStringLiteral("1"));
        Item->SetTrimDifficultyPercent(5);
        Item->SetQDiscID(QString());
        Item->RecalculateOn();
        Item->Recalculate();
    }
};

// The shop is built before the loop, so its set-up and first pricing are not timed.
void SizeChanged(benchmark::State& aState, bool aRoll)
{
    TShop shop(aRoll);
    // The width alternates: step 1 gives 3.75, step 2 gives 3.5 again. The constructor left 3.5,
    // so every iteration, the first included, sets a width other than the current one.
    int step = 0;
    for (auto _ : aState) {
        // The width typed anew: the line packs and prices itself again.
        shop.Item->SetWidth(3.5 + (++step % 2) * 0.25);
        benchmark::DoNotOptimize(shop.Item->Total());
    }
}

void SliderMoved(benchmark::State& aState)
{
    TShop shop(false);
    int step = 0;
    for (auto _ : aState) {
        // Step 1 gives 41, step 19 gives 59 and step 20 gives 40, so no iteration repeats the
        // value of the one before.
        shop.Item->Subjectives()->SetShopWorkload(40 + (++step % 20));
        benchmark::DoNotOptimize(shop.Item->Total());
    }
}

void BM_RepriceAfterSizeChangeOnSheets(benchmark::State& aState)
{
    SizeChanged(aState, false);
}
void BM_RepriceAfterSizeChangeOnARoll(benchmark::State& aState)
{
    SizeChanged(aState, true);
}
void BM_RepriceAfterSliderMove(benchmark::State& aState)
{
    SliderMoved(aState);
}

BENCHMARK(BM_RepriceAfterSizeChangeOnSheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepriceAfterSizeChangeOnARoll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepriceAfterSliderMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillmodsLibrary, {&PlatenjetPackingInitialize, &PlatenjetPackingFinalize}};
    // Must come before the benchmarks run, since each TShop creates its line item by class name.
    PlatenjetModelRegister();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
