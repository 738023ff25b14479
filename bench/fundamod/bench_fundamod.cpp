// Aims: the worksheet recalculates in under 1 ms; the machines import reads
// 1,000 thermal printers (with 3,000 DPI entries) in under 100 ms, opening
// and closing the tables inside the timing as every call does.
#include "NewObject.h"
#include "Quillmods.h"
#include "fgFixtureTables.h"
#include "kvFundamodModel.h"
#include "kvHRWModel.h"
#include "kvQ1Machines.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_WorksheetRecalculatesOnAChange(benchmark::State& aState)
{
    auto hrw = NewObject<TkvpboHRW>("TkvpboHRW");
    for (int i = 0; i < 9; ++i)
        hrw->AppendNewEmployee()->SetHours(1 + i % 4);
    qint64 cents = 100;
    for (auto _ : aState) {
        // Every change recalculates: the amount set is the timed work.
        hrw->HRWItem(12)->SetAmount(Currency::FromRaw(++cents * 100));
        benchmark::DoNotOptimize(hrw->HourlyRate());
    }
}

void BM_ReadThousandThermalPrinters(benchmark::State& aState)
{
    const QString folder = fgFixtureFolder(QStringLiteral("bench-printers"));
    fgWriteManyThermalPrinters(folder, 1000);
    const TkvQ1MachinesReader reader(folder);
    for (auto _ : aState) {
        const auto printers = reader.TPMachines();
        benchmark::DoNotOptimize(printers->GetMachineCount());
    }
}

} // namespace

BENCHMARK(BM_WorksheetRecalculatesOnAChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadThousandThermalPrinters)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillmodsLibrary};
    FundamodModelRegister();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
