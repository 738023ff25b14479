// A sandblasted-sign line with every material chosen, priced again after
// one change of its size, its leaf coverage or a subjective slider, as the
// pricing window does while the user works. Host look-ups are served from
// memory by the test host.

#include "GritcarveTestShop.h"
#include "NewObject.h"
#include "Quillmods.h"
#include "kvGritcarveModel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Sets up one complete sign line against an in-memory host and times single edits to it. Each
// benchmark builds its own TShop outside the timed loop, then changes one input per iteration and
// reads Total, so the setter and the read are timed together. Host is declared first because the
// constructor fills it before the line item picks from it, and it is destroyed after the objects
// that use it.
struct TShop
{
    TShopScope Host;
    TObjectRef<TkvpboGritcarveLineItem> Item;
    TObjectRef<TkvpboHardNumbers> HardNumbers;

    TShop()
    {
        Host->LiquidLists = {QStringLiteral("Paints")};
        Host->AddLaborRates(Currency::FromUnits(1), Currency::FromUnits(1));
        // Adds a 48 by 96 inch sheet costing 50 to the given list, with its ID doubling as its
        // name.
        const auto sheet = [this](const char* aList, const char* aID) {
            auto* member = Host->AddMember<TSheetMaterial>(QLatin1String(aList), QLatin1String(aID));
            member->Data.UniqueListName = QLatin1String(aID);
            member->Width = new TAnyMeasure(48, euInches);
            member->Height = new TAnyMeasure(96, euInches);
            member->Cost = Currency::FromUnits(50);
        };
        sheet("Substrates_AcctLink", "SUB");
        sheet("83A0F0D33ED04A63AE0A1FBAE0D86799", "MASK");
        sheet("TransferTapes", "TAPE");
        sheet("AD02C3F3E6934A8D932A38675E8DDBAF", "LEAF");
        for (const char* id : {"PRIMER", "BG", "DECO", "SIZE"}) {
            auto* paint = Host->AddMember<TLiquid>(QStringLiteral("Paints"), QLatin1String(id));
            paint->Data.UniqueListName = QLatin1String(id);
            // 14400 square inches is 100 square feet per unit of paint.
            paint->Coverage = new TAnyMeasure(14400, euSqInches);
            paint->Cost = Currency::FromUnits(15);
        }
        Item = NewObject<TkvpboGritcarveLineItem>("TkvpboGritcarveLineItem");
        HardNumbers = NewObject<TkvpboHardNumbers>("TkvpboHardNumbers");
        Item->SetHardNumbers(HardNumbers.Get());
        // Recalculation is held off while the line is filled in, so the setters do not price a
        // half-filled line. The explicit Recalculate after RecalculateOn gives the benchmarks a
        // priced line to start from.
        Item->RecalculateOff();
        Item->SetQuantity(10);
        Item->SetWidth(24);
        Item->SetHeight(36);
        Item->SetSides(2);
        ChooseEveryMaterial(*Item);
        Item->SetLeafCoverage(30);
        Item->SetQDiscID(QString());
        Item->RecalculateOn();
        Item->Recalculate();
    }
};

void BM_RepriceAfterSizeChange(benchmark::State& aState)
{
    TShop shop;
    int step = 0;
    for (auto _ : aState) {
        // Alternates 24.5 and 24, beginning with 24.5 because the shop starts at 24, so every
        // iteration sets a width that differs from the last.
        shop.Item->SetWidth(24 + (++step % 2) * 0.5);
        benchmark::DoNotOptimize(shop.Item->Total());
    }
}

void BM_RepriceAfterLeafCoverageChange(benchmark::State& aState)
{
    TShop shop;
    int step = 0;
    for (auto _ : aState) {
        // Runs 21, 22 up to 39, then 20 and round again; no two iterations in a row set the same
        // value.
        shop.Item->SetLeafCoverage(20 + (++step % 20));
        benchmark::DoNotOptimize(shop.Item->Total());
    }
}

void BM_RepriceAfterSliderMove(benchmark::State& aState)
{
    TShop shop;
    int step = 0;
    for (auto _ : aState) {
        // Cycles through 41 to 59 and then 40, so the slider moves on every iteration.
        shop.Item->Subjectives()->SetShopWorkload(40 + (++step % 20));
        benchmark::DoNotOptimize(shop.Item->Total());
    }
}

BENCHMARK(BM_RepriceAfterSizeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepriceAfterLeafCoverageChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepriceAfterSliderMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillmodsLibrary};
    // Must come before the benchmarks run, since TShop creates its objects by class name.
    GritcarveModelRegister();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
