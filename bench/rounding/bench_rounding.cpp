// Throughput of the decimal rounding that every money and quantity passes
// through: DecimalRound under the common rules and kvRoundTo2, and the
// money type's ways in and its products with a floating factor.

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

// Amounts of a few dollars to a few thousand, as ten-thousandths.
std::vector<Currency> Money()
{
    std::vector<Currency> values;
    values.reserve(1024);
    for (int i = 0; i < 1024; ++i)
        values.push_back(Currency::FromRaw((i % 2 ? -1 : 1) * ((qint64(i) * 104729) % 50000000)));
    return values;
}

// Minutes, quantities and factors as a price calculation meets them.
std::vector<double> Factors()
{
    std::vector<double> values;
    values.reserve(1024);
    for (int i = 0; i < 1024; ++i)
        values.push_back((i % 5 == 0) ? 0.25 * (i % 13) : 1.0 + (i % 97) / 7.0);
    return values;
}

void BM_CurrencyFromDouble(benchmark::State& aState)
{
    const std::vector<long double> values = Amounts();
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(Currency::FromDouble(static_cast<double>(values[i])));
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_CurrencyFromDouble);

void BM_CurrencyTimesDouble(benchmark::State& aState)
{
    const std::vector<Currency> amounts = Money();
    const std::vector<double> factors = Factors();
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(amounts[i] * factors[(i * 7) & 1023]);
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_CurrencyTimesDouble);

void BM_CurrencyDividedByDouble(benchmark::State& aState)
{
    const std::vector<Currency> amounts = Money();
    const std::vector<double> factors = Factors();
    size_t i = 0;
    for (auto _ : aState) {
        const double f = factors[(i * 7) & 1023];
        benchmark::DoNotOptimize(amounts[i] / (f == 0 ? 1.0 : f));
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_CurrencyDividedByDouble);

void BM_CurrencyFromString(benchmark::State& aState)
{
    std::vector<QString> texts;
    for (const Currency& c : Money())
        texts.push_back(c.ToString());
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(Currency::FromString(texts[i]));
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_CurrencyFromString);

void BM_CurrencySum(benchmark::State& aState)
{
    const std::vector<Currency> amounts = Money();
    size_t i = 0;
    Currency sum;
    for (auto _ : aState) {
        sum = amounts[i] + amounts[(i + 1) & 1023];
        benchmark::DoNotOptimize(sum);
        i = (i + 1) & 1023;
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_CurrencySum);

} // namespace

BENCHMARK_MAIN();
