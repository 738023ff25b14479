// What writing an amount or a date for a person costs: the user's currency
// pattern around the digits of an amount, the locale's short date with a
// four-digit year, and a date with its time, in the default locale as the
// windows, lists and printouts ask for them (one at a time, a row after
// another), under a locale that writes a symbol and one that writes the
// currency's code.

#include "kvCurrency.h"
#include "kvUtils.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <vector>

namespace {

// Amounts of a few cents to some hundred thousand, both signs.
std::vector<Currency> Amounts()
{
    std::vector<Currency> values;
    values.reserve(1024);
    for (int i = 0; i < 1024; ++i)
        values.push_back(Currency::FromRaw((i % 5 == 0 ? -1 : 1) * ((qint64(i) * 1046527) % 1000000000)));
    return values;
}

std::vector<QDate> Dates()
{
    std::vector<QDate> values;
    values.reserve(1024);
    for (int i = 0; i < 1024; ++i)
        values.push_back(QDate(2021, 1, 1).addDays((i * 37) % 1500));
    return values;
}

// The locale a run uses: 0 the United States, 1 Swiss Italian.
QLocale Locale(const benchmark::State& aState)
{
    return aState.range(0) == 0 ? QLocale(QLocale::English, QLocale::UnitedStates)
                                : QLocale(QLocale::Italian, QLocale::Switzerland);
}

// Writes the values one after another, over and over, in the default
// locale the run names.
template <typename TValue, typename TWrite>
void WriteEach(benchmark::State& aState, const std::vector<TValue>& aValues, TWrite aWrite)
{
    QLocale::setDefault(Locale(aState));
    size_t i = 0;
    for (auto _ : aState) {
        benchmark::DoNotOptimize(aWrite(aValues[i]));
        i = (i + 1) % aValues.size();
    }
    aState.SetItemsProcessed(aState.iterations());
    aState.SetLabel(QLocale().name().toStdString());
}

void BM_CurrencyString(benchmark::State& aState)
{
    WriteEach(aState, Amounts(), [](const Currency& aValue) { return kvCurrencyString(aValue); });
}
BENCHMARK(BM_CurrencyString)->Arg(0)->Arg(1);

void BM_FormatDate(benchmark::State& aState)
{
    WriteEach(aState, Dates(), [](const QDate& aValue) { return kvFormatDate(aValue); });
}
BENCHMARK(BM_FormatDate)->Arg(0)->Arg(1);

void BM_FormatDateTime(benchmark::State& aState)
{
    std::vector<QDateTime> moments;
    for (const QDate& date : Dates())
        moments.emplace_back(date, QTime(int(moments.size() % 24), int(moments.size() % 60)));
    WriteEach(aState, moments, [](const QDateTime& aValue) { return kvFormatDateTime(aValue); });
}
BENCHMARK(BM_FormatDateTime)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
