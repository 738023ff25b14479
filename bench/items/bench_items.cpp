// What a pricing plug-in pays for the two things it does most with the
// price list: reading a measure in another unit, and a material's total
// worked out again from its cost and markup. The material cases run twice:
// with the list registry listening on the event bus, as in the program
// (every pass sends event 5001 to the registry and its fourteen lists),
// and with nobody listening, which shows the bus's share.

#include "NewObject.h"
#include "QuillaryModel.h"
#include "kvLists.h"
#include "qlboMeasure.h"
#include "qlboTwoDimensionalItem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The registry listens (argument 1) or not (0) while the scope lives.
class TListeners
{
public:
    explicit TListeners(bool aListening)
    {
        if (!aListening) {
            delete kvgListRegistry;
            kvgListRegistry = nullptr;
        }
    }
    ~TListeners()
    {
        if (!kvgListRegistry)
            kvgListRegistry = new TkvListRegistry;
    }
};

TObjectRef<TQLboTwoDimensionalItem> NewSheet()
{
    auto sheet = NewObject<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
    sheet->SetDimensions(48, 96, euInches, euInches);
    sheet->Markup()->SetPercentage(65);
    sheet->SetCost(Currency::FromRaw(321234));
    return sheet;
}

// A length in feet read in inches, centimetres and yards in turn.
void BM_MeasureValueAsUnit(benchmark::State& state)
{
    auto measure = NewObject<TQLboMeasure>("TQLboDistanceMeasure");
    measure->SetMeasurement(8, euFeet);
    const TQLUnit units[] = {euInches, euCentimeters, euYards};
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(measure->ValueAsUnit(units[++i % 3]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureValueAsUnit);

// One recalculation pass of a material: Total := Cost x markup factor.
void BM_MaterialRecalculateTotal(benchmark::State& state)
{
    TListeners listeners(state.range(0) != 0);
    auto sheet = NewSheet();
    for (auto _ : state) {
        sheet->Recalculate();
        benchmark::DoNotOptimize(sheet->Total());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaterialRecalculateTotal)->ArgName("listening")->Arg(1)->Arg(0);

// A new cost written and the total read: the trigger, the pass and the
// change notice, as the editor of a price list pays them.
void BM_MaterialCostToTotal(benchmark::State& state)
{
    TListeners listeners(state.range(0) != 0);
    auto sheet = NewSheet();
    const Currency base = sheet->Cost();
    qint64 step = 0;
    for (auto _ : state) {
        sheet->SetCost(base + Currency::FromRaw(++step % 1000));
        benchmark::DoNotOptimize(sheet->Total());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaterialCostToTotal)->ArgName("listening")->Arg(1)->Arg(0);

// The price per square foot of a sheet, as a plug-in asks for it.
void BM_SheetTotalPerSquareFoot(benchmark::State& state)
{
    auto sheet = NewSheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->TotalPer(euSqFeet));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SheetTotalPerSquareFoot);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryModelLibrary};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
