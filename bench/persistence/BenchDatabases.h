#pragma once

// The databases a benchmark program measures, one per engine: the
// benchmark's first argument picks SQLite (0) or PostgreSQL (1). Each is
// made on first use (a file in the run's folder, or a new database on the
// program's PostgreSQL server), its tables built from the live model, then
// filled once by the program; every benchmark of the run then shares it.

#include <benchmark/benchmark.h>

#include <QString>

#include <functional>
#include <map>
#include <memory>

class TBenchPostgres;
class TBroker;

class TBenchDatabases
{
public:
    // Runs once on a database just built, which is the default broker by
    // then.
    using TFill = std::function<void(TBroker* aBroker, bool aPostgres)>;

    TBenchDatabases(TBenchPostgres& aPostgres, QString aSqliteFile, TFill aFill = {});
    // No default broker is left on a database that closes.
    ~TBenchDatabases();
    TBenchDatabases(const TBenchDatabases&) = delete;
    TBenchDatabases& operator=(const TBenchDatabases&) = delete;

    static bool IsPostgres(const benchmark::State& aState) { return aState.range(0) == 1; }
    // The engine's database made the default broker; null, with the
    // benchmark skipped, when PostgreSQL is not available.
    TBroker* Use(benchmark::State& aState);

private:
    TBenchPostgres& fPostgres;
    QString fSqliteFile;
    TFill fFill;
    std::map<int, std::unique_ptr<TBroker>> fBrokers;
};

// Both engines, timed in milliseconds.
inline void BenchBothEngines(benchmark::internal::Benchmark* aBenchmark)
{
    aBenchmark->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}
