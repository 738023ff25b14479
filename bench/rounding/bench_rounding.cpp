// Throughput of the decimal rounding that every money and quantity passes
// through: DecimalRound under the common rules and kvRoundTo2.

#include "DecimalRounding.h"
#include "kvUtils.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A spread of amounts with ties, near-ties and ordinary values.
std::vector<long double> Amounts()
{
    std::vector<long double> values;
    values.reserve(1024);
    for (int i = 0; i < 1024; ++i) {
        const double cents = (i * 7919) % 100000;
        values.push_back((i % 2 ? -1 : 1) * (cents / 100.0 + (i % 3 == 0 ? 0.005 : 0.0013 * (i % 7))));
    }
    return values;
}

void BM_DecimalRound(benchmark::State& aState)
{
    const auto rule = static_cast<tDecimalRoundingCtrl>(aState.range(0));
    const std::vector<long double> values = Amounts();
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(DecimalRound(values[i], 2, DecimalRoundingDblMaxRelErr, rule));
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
    aState.SetLabel(DecimalRoundingCtrlStrs[aState.range(0)].Abbr);
}
BENCHMARK(BM_DecimalRound)->Arg(drHalfEven)->Arg(drHalfUp)->Arg(drRndDown);

void BM_kvRoundTo2(benchmark::State& aState)
{
    const std::vector<long double> values = Amounts();
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(kvRoundTo2(values[i]));
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_kvRoundTo2);

void BM_kvRoundToHundreds(benchmark::State& aState)
{
    const std::vector<long double> values = Amounts();
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(kvRoundTo(values[i] * 100, -2));
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_kvRoundToHundreds);

} // namespace

BENCHMARK_MAIN();
