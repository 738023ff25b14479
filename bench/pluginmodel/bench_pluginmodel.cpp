// The line-item price calculation end to end: one line recalculated after a
// change of its materials, and the lines of a 500-line estimate recalculated
// one after another. Host look-ups are served from memory by the test host.

#include "NewObject.h"
#include "Quillmods.h"
#include "TestHost.h"
#include "TestLineItem.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Takes text so that an amount such as 12.3456 does not pass through a double. The text must be a
// valid amount, as the result is unwrapped unchecked.
Currency Amount(const char* aText)
{
    return Currency::FromString(QString::fromLatin1(aText)).value();
}

// Builds a line whose figures depend on the seed and returns it already priced. Seed 20, for
// example, gives 48 design minutes, 80 production minutes and a quantity of 3. A PricingHost must
// exist first, as it supplies the labor rates and the QD discount.
TObjectRef<TTestLineItem> NewPricedLine(int aSeed)
{
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->SetHardNumbers(NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers")).Get());
    line->RecalculateOff();
    // Seed 0 keeps the two base amounts; each further seed adds 137 and 311 raw units, so the
    // lines of an estimate differ in price.
    line->SetMatCost(Amount("12.3456") + Currency::FromRaw(aSeed * 137));
    line->SetMatTotal(Amount("30.1234") + Currency::FromRaw(aSeed * 311));
    line->SetDesignMinutes(45 + aSeed % 17);
    line->SetProductionMinutes(60 + aSeed % 29);
    const std::tuple<TkvUpchargeType, double, double> upcharges[] = {
        {utDollarAmount, 2.5, 2}, {utDesignPercent, 10, 1}, {utProductionMin, 15, 1}};
    for (const auto& [type, value, quantity] : upcharges) {
        auto u = NewObject<TkvpboHarnessedUpcharge>(QStringLiteral("TkvpboHarnessedUpcharge"));
        u->SetUpchargeType(type);
        u->SetValue(value);
        u->SetQuantity(quantity);
        line->AddUpcharge(u.Get());
    }
    line->Subjectives()->SetShopWorkload(70);
    line->Subjectives()->SetMarketLevel(60);
    line->Subjectives()->SetMargin(80);
    line->SetQuantity(1 + aSeed % 9);
    line->SetQDiscID(QStringLiteral("QD"));
    line->RecalculateOn();
    line->Recalculate();
    return line;
}

// Declared ahead of the lines in each benchmark, so that it is there when they are first priced
// and goes away after them.
struct PricingHost
{
    PricingHost()
    {
        Host->AddLaborRates(Amount("0.75"), Amount("0.9"));
        Host->AddQuantityDiscount(QStringLiteral("QD"), 5, 2, 20);
    }
    THostScope Host;
};

// One line: a change of its material price recalculates it.
void BM_RecalculateLineItem(benchmark::State& state)
{
    PricingHost host;
    auto line = NewPricedLine(1);
    // Each new price is an offset of 0 to 999 raw units from this fixed base, not from the current
    // price, so the amount does not drift however many iterations run.
    const Currency base = line->MatTotal();
    qint64 step = 0;
    for (auto _ : state) {
        line->SetMatTotal(base + Currency::FromRaw(++step % 1000));
        benchmark::DoNotOptimize(line->Total());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecalculateLineItem);

// The 500 lines of an estimate, each recalculated once per iteration.
void BM_RecalculateEstimate500(benchmark::State& state)
{
    PricingHost host;
    std::vector<TObjectRef<TTestLineItem>> lines;
    for (int i = 0; i < 500; ++i)
        lines.push_back(NewPricedLine(i));
    for (auto _ : state) {
        Currency sum;
        for (auto& line : lines) {
            // The inputs stay the same here, so the recalculation has to be asked for.
            line->Recalculate();
            sum += line->Total();
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts lines rather than iterations, which makes the items per second comparable with the
    // single-line benchmark.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RecalculateEstimate500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillmodsLibrary};
    RegisterTestClasses();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows; anything left over ends the program with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
