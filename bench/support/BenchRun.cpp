#include "BenchRun.h"

#include "BenchPostgres.h"
#include "Broker.h"
#include "kvLists.h"

#include <benchmark/benchmark.h>

#include <QDir>

TBenchRun::TBenchRun()
{
    qputenv("QUILLARY_DATA_ROOT", Path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", FilePath(QStringLiteral("config")).toLocal8Bit());
    // Scratch folders of the run's helpers go below its folder too.
    qputenv("QUILLARY_TEST_TMP", Path().toLocal8Bit());
    qputenv("QUILLARY_SECRET_STORE", "file");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString TBenchRun::Folder(const QString& aName) const
{
    const QString folder = FilePath(aName);
    QDir().mkpath(folder);
    return folder;
}

void TBenchRun::Run(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

void TBenchRun::RunOnDatabases(int& argc, char** argv, const QString& aSqliteFile, TBenchDatabases*& aDatabases,
                               const TBenchDatabases::TFill& aFill)
{
    benchmark::Initialize(&argc, argv);
    TBenchPostgres postgres(FilePath(QStringLiteral("pg")));
    TBenchDatabases databases(postgres, FilePath(aSqliteFile), aFill);
    aDatabases = &databases;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (kvgListRegistry)
        kvgListRegistry->Clear();
    aDatabases = nullptr;
}

void TBenchRun::RunWithPostgres(int& argc, char** argv, TBenchPostgres*& aPostgres)
{
    benchmark::Initialize(&argc, argv);
    TBenchPostgres postgres(FilePath(QStringLiteral("pg")));
    aPostgres = &postgres;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TBroker::SetDefault(nullptr);
    aPostgres = nullptr;
}
