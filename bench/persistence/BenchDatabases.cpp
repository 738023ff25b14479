/*
 * Opens each engine's database when a benchmark first asks for it and hands the same broker to
 * later calls. Use() sets the default broker every time, because the previous benchmark may have
 * run on the other engine.
 */
#include "BenchDatabases.h"

#include "BenchPostgres.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "SqliteBroker.h"

TBenchDatabases::TBenchDatabases(TBenchPostgres& aPostgres, QString aSqliteFile, TFill aFill)
    : fPostgres(aPostgres)
    , fSqliteFile(std::move(aSqliteFile))
    , fFill(std::move(aFill))
{
}

TBenchDatabases::~TBenchDatabases()
{
    // This body runs before fBrokers is destroyed, so the default is cleared first.
    TBroker::SetDefault(nullptr);
}

TBroker* TBenchDatabases::Use(benchmark::State& aState)
{
    const bool postgres = IsPostgres(aState);
    // A failed PostgreSQL attempt leaves this slot empty, so the next call tries again.
    std::unique_ptr<TBroker>& slot = fBrokers[int(aState.range(0))];
    if (!slot) {
        if (postgres) {
            slot = fPostgres.NewDatabase();
        } else {
            slot = std::make_unique<TSqliteBroker>(fSqliteFile);
            slot->Connect();
        }
        if (slot) {
            TDatabaseBuilder(slot.get(), TPersistentModel::Live()).Build();
            TBroker::SetDefault(slot.get());
            if (fFill)
                fFill(slot.get(), postgres);
        }
    }
    if (!slot) {
        aState.SkipWithError(("PostgreSQL is not available: " + fPostgres.Reason()).toStdString().c_str());
        return nullptr;
    }
    TBroker::SetDefault(slot.get());
    return slot.get();
}
