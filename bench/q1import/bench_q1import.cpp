// The first-generation import at a shop's full size: the generated folder
// (5,000 customers, 10,000 estimates and 10,000 jobs of five lines each:
// 100,000 line items) written by the test-table writer, then imported by
// the runner, every step of it, into a fresh database of either engine (a
// throwaway PostgreSQL cluster on loopback, see BenchPostgres.h). The
// counters give the rows written or documents imported per second and how
// far the resident memory grew during the run (flat: no table is held
// whole).

#include "BenchPostgres.h"
#include "BenchRun.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "Quillui.h"
#include "SqliteBroker.h"
#include "fgDatabase.h"
#include "fgFixtureDocumentTables.h"
#include "fgFixtureImportTables.h"
#include "kvCoreModel.h"
#include "kvLists.h"
#include "kvQ1Importer.h"
#include "qlboSystemSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kCustomers = 5000;
constexpr int kDocuments = 10000; // estimates, and as many jobs
constexpr int kItemsPerDocument = 5;

TBenchRun* gRun = nullptr;
TBenchPostgres* gPostgres = nullptr;

QString Folder() { return gRun->FilePath(QStringLiteral("firstgen")); }

// The process's resident memory now, in MiB.
double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void WriteFolder()
{
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    fgWriteEmptyImportTables(Folder());
    fgWriteGeneratedDocuments(Folder(), kCustomers, kDocuments, kItemsPerDocument);
}

void BM_WriteGeneratedFolder(benchmark::State& state)
{
    for (auto _ : state)
        WriteFolder();
    const double rows = kCustomers + 2.0 * kDocuments * (1 + kItemsPerDocument);
    state.counters["rows"] = rows;
    state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteGeneratedFolder)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportGeneratedFolder(benchmark::State& state)
{
    if (!QFile::exists(QDir(Folder()).filePath(QStringLiteral("items-jobs.DB"))))
        WriteFolder();
    int number = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBroker> broker;
        if (state.range(0) == 1) {
            broker = gPostgres->NewDatabase();
            if (!broker) {
                state.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
                return;
            }
        } else {
            broker = std::make_unique<TSqliteBroker>(gRun->FilePath(QStringLiteral("shop-%1.db").arg(number++)));
            broker->Connect();
        }
        TDatabaseBuilder(broker.get(), TPersistentModel::Live()).Build();
        TBroker::SetDefault(broker.get());
        auto settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        settings->Store();
        SetSystemSettings(settings.Get());
        for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
            kvgListRegistry->Lists(i)->Clear();
        TkvQ1Importer importer{TFirstGenDatabase(Folder()), {}};
        // Resident memory sampled every 1,000 rows: its growth over the run.
        const double before = ResidentMiB();
        double highest = before;
        int rows = 0;
        importer.SetProgress([&](const TkvQ1Progress&) {
            if (++rows % 1000 == 0)
                highest = std::max(highest, ResidentMiB());
        });
        state.ResumeTiming();

        importer.Run();

        state.PauseTiming();
        growth = std::max(highest, ResidentMiB()) - before;
        if (!importer.Completed())
            state.SkipWithError("The import did not complete");
        SetSystemSettings(nullptr);
        settings = {};
        for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
            kvgListRegistry->Lists(i)->Clear();
        TBroker::SetDefault(nullptr);
        broker.reset();
        state.ResumeTiming();
    }
    const double documents = 2.0 * kDocuments;
    state.counters["documents"] = documents;
    state.counters["items"] = documents * kItemsPerDocument;
    state.counters["documents/s"] = benchmark::Counter(documents, benchmark::Counter::kIsRate);
    state.counters["rss_growth_MiB"] = growth;
}
BENCHMARK(BM_ImportGeneratedFolder)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary, QuillUiLibrary};
    BuildCoreModel();

    gRun = &run;
    run.RunWithPostgres(argc, argv, gPostgres);
    gRun = nullptr;

    return 0;
}
