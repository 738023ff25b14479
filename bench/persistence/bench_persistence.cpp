// Persistence benchmarks. Each engine gets a fresh database; the objects
// stored by the store benchmark are read back by Id (none of them is live any
// more, so every read goes to the database) and selected. PostgreSQL runs on
// a throwaway cluster (tests/support/pg-cluster) unless
// QUILLARY_PG_CONNECTION_FILE names the connection of a running one.

#include "Attribute.h"
#include "BenchPostgres.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "PersistentXML.h"
#include "PostgresBroker.h"
#include "PostgresQuery.h"
#include "Selector.h"
#include "SqlStatements.h"
#include "SqliteBroker.h"
#include "kvCurrency.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

constexpr int kObjects = 100000;

const char* const kModel = R"(<Model>
  <Class Name="TBenchItem" Storage="Stored" Table="BenchItems">
    <Attribute Name="Name" Kind="String" Size="40"/>
    <Attribute Name="Quantity" Kind="Integer"/>
    <Attribute Name="Price" Kind="Currency"/>
    <Attribute Name="Active" Kind="Boolean"/>
    <Attribute Name="Created" Kind="DateTime"/>
  </Class>
  <Class Name="TBenchOrder" Storage="Stored" Table="BenchOrders">
    <Attribute Name="Number" Kind="String" Size="20"/>
    <Attribute Name="Lines" Kind="Parts" Class="TBenchOrderLine" Storage="External"/>
  </Class>
  <Class Name="TBenchOrderLine" Storage="Stored" Table="BenchOrderLines">
    <Attribute Name="Description" Kind="String" Size="100"/>
    <Attribute Name="Quantity" Kind="Float"/>
    <Attribute Name="Price" Kind="Currency"/>
  </Class>
  <Class Name="TBenchDoc" Storage="Embedded">
    <Attribute Name="Number" Kind="String" Size="20"/>
    <Attribute Name="Lines" Kind="Parts" Class="TBenchLine"/>
  </Class>
  <Class Name="TBenchLine" Storage="Embedded">
    <Attribute Name="Description" Kind="String" Size="100"/>
    <Attribute Name="Quantity" Kind="Float"/>
    <Attribute Name="Price" Kind="Currency"/>
    <Attribute Name="Children" Kind="Parts" Class="TBenchLine"/>
  </Class>
</Model>)";

QTemporaryDir* gTemp = nullptr;
TBenchPostgres* gPostgres = nullptr;

// The databases of the run, one per engine, and the Ids stored in each.
// main() owns them, so that they close before the application ends.
struct TEngines
{
    std::map<int, std::unique_ptr<TBroker>> Brokers;
    std::map<int, QStringList> StoredIds;
};
TEngines* gEngines = nullptr;

bool IsPostgres(const benchmark::State& aState)
{
    return aState.range(0) == 1;
}

// One database per engine, built on first use and kept for the run.
TBroker* Broker(benchmark::State& aState)
{
    auto& slot = gEngines->Brokers[int(aState.range(0))];
    if (slot)
        return slot.get();
    if (IsPostgres(aState)) {
        slot = gPostgres->NewDatabase();
        if (!slot)
            return nullptr;
    } else {
        slot = std::make_unique<TSqliteBroker>(gTemp->filePath(QStringLiteral("bench.db")));
        slot->Connect();
    }
    TDatabaseBuilder(slot.get()).Build();
    // The raw rows go to a table of the same shape.
    slot->Execute(QStringLiteral("CREATE TABLE RawItems (Class VARCHAR(100) NOT NULL, Id VARCHAR(255) NOT NULL, "
                                 "UpdateCount INTEGER NOT NULL, Name VARCHAR(40), Quantity INTEGER, Price NUMERIC(19,4), "
                                 "Active BOOLEAN, Created %1, PRIMARY KEY (Id))")
                      .arg(IsPostgres(aState) ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME")));
    return slot.get();
}

QStringList& StoredIds(benchmark::State& aState)
{
    return gEngines->StoredIds[int(aState.range(0))];
}

const QDateTime kCreated(QDate(2026, 12, 14), QTime(9, 30));

void BM_Store(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    if (!broker) {
        state.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
        return;
    }
    QStringList& ids = StoredIds(state);
    for (auto _ : state) {
        broker->BeginTransaction();
        for (int i = 0; i < kObjects; ++i) {
            auto item = TPersistentObject::Create(QStringLiteral("TBenchItem"));
            item->SetBroker(broker);
            item->SetValue(QStringLiteral("Name"), QStringLiteral("Item %1").arg(i));
            item->SetValue(QStringLiteral("Quantity"), i);
            item->Attribute(QStringLiteral("Price"))->SetAsCurrency(Currency::FromRaw(i * 125));
            item->SetValue(QStringLiteral("Active"), i % 2 == 0);
            item->SetValue(QStringLiteral("Created"), kCreated);
            item->Store();
            ids << item->Id();
        }
        broker->CommitTransaction();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

// One store of an object with kOrderLines parts of their own rows: the
// objects of one store, as a document and its lines are written.
constexpr int kOrders = 20;
constexpr int kOrderLines = 1000;

void BM_StoreTree(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    if (!broker) {
        state.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        for (int o = 0; o < kOrders; ++o) {
            state.PauseTiming();
            auto order = TPersistentObject::Create(QStringLiteral("TBenchOrder"));
            order->SetBroker(broker);
            order->SetValue(QStringLiteral("Number"), QString::number(o));
            TAttribute* lines = order->Attribute(QStringLiteral("Lines"));
            for (int i = 0; i < kOrderLines; ++i) {
                auto line = TPersistentObject::Create(QStringLiteral("TBenchOrderLine"));
                line->SetValue(QStringLiteral("Description"), QStringLiteral("Line %1").arg(i));
                line->SetValue(QStringLiteral("Quantity"), i * 0.5);
                line->Attribute(QStringLiteral("Price"))->SetAsCurrency(Currency::FromRaw(i * 125));
                lines->Add(line.Get());
            }
            state.ResumeTiming();
            order->Store();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOrders * (kOrderLines + 1));
}

void BM_RawInsert(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    if (!broker) {
        state.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        broker->BeginTransaction();
        // The engine's own prepared statement, as the broker's writes use.
        const std::unique_ptr<TBrokerStatement> q = broker->Prepare(QStringLiteral(
            "INSERT INTO RawItems (Class, Id, UpdateCount, Name, Quantity, Price, Active, Created) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        bool failed = false;
        for (int i = 0; i < kObjects && !failed; ++i) {
            q->Bind(0, QStringLiteral("TBenchItem"));
            q->Bind(1, TPersistentObject::GenerateId());
            q->Bind(2, 1);
            q->Bind(3, QStringLiteral("Item %1").arg(i));
            q->Bind(4, i);
            q->Bind(5, Currency::FromRaw(i * 125).ToString());
            q->Bind(6, broker->BindBoolean(i % 2 == 0));
            q->Bind(7, broker->BindDateTime(kCreated));
            failed = !q->Execute();
        }
        broker->CommitTransaction();
        if (failed) {
            state.SkipWithError("raw insert failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void BM_RetrieveById(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    const QStringList& ids = StoredIds(state);
    if (!broker || ids.isEmpty()) {
        state.SkipWithError("nothing stored");
        return;
    }
    const QString cls = QStringLiteral("TBenchItem");
    for (auto _ : state) {
        for (const QString& id : ids) {
            auto item = broker->RetrieveObject(cls, id);
            benchmark::DoNotOptimize(item.Get());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ids.size());
}

void BM_Selector(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    if (!broker || StoredIds(state).isEmpty()) {
        state.SkipWithError("nothing stored");
        return;
    }
    int64_t found = 0;
    for (auto _ : state) {
        TSelector selector(broker);
        selector.SetCommand(QStringLiteral("SELECT * FROM TBenchItem WHERE Active = :Active ORDER BY Quantity"));
        selector.SetParam(QStringLiteral("Active"), true);
        const auto objects = selector.Open();
        found += int64_t(objects.size());
        if (objects.size() != size_t(kObjects / 2))
            state.SkipWithError("the selector found the wrong number of objects");
    }
    state.SetItemsProcessed(found);
}

// An ad-hoc statement with a value run again and again, as reports, lists
// and look-ups run theirs: on PostgreSQL the broker keeps it prepared, so
// each run is one round trip.
void BM_RepeatedStatement(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    const QStringList& ids = StoredIds(state);
    if (!broker || ids.isEmpty()) {
        state.SkipWithError("nothing stored");
        return;
    }
    const QString sql = QStringLiteral("SELECT Name, Quantity FROM BenchItems WHERE Id = ?");
    // range(1) 1: prepared, run and let go each time, as every statement
    // ran before the broker kept them (on PostgreSQL an unnamed statement
    // on the broker's connection, on SQLite through Qt's driver).
    const bool eachTime = state.range(1) == 1;
    auto* postgres = dynamic_cast<TPostgresBroker*>(broker);
    int64_t runs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            QSqlQuery q;
            if (eachTime && postgres) {
                q = PgExecute(postgres->Connection(), sql, {ids.at(i % ids.size())});
            } else if (eachTime) {
                q = QSqlQuery(broker->Database());
                q.setForwardOnly(true);
                q.prepare(sql);
                q.bindValue(0, ids.at(i % ids.size()));
                q.exec();
            } else {
                q = broker->Execute(sql, {ids.at(i % ids.size())});
            }
            benchmark::DoNotOptimize(q.next());
            ++runs;
        }
    }
    state.SetItemsProcessed(runs);
}

void BM_XmlRoundTrip500Parts(benchmark::State& state)
{
    auto doc = TPersistentObject::Create(QStringLiteral("TBenchDoc"));
    TPersistentObject* parent = doc.Get();
    for (int i = 0; i < 500; ++i) {
        auto line = TPersistentObject::Create(QStringLiteral("TBenchLine"));
        line->SetValue(QStringLiteral("Description"), QStringLiteral("Line %1 <cut & weed>").arg(i));
        line->SetValue(QStringLiteral("Quantity"), i * 0.5);
        line->Attribute(QStringLiteral("Price"))->SetAsCurrency(Currency::FromRaw(i * 3333));
        parent->Attribute(QString::fromLatin1(parent == doc.Get() ? "Lines" : "Children"))->Add(line.Get());
        if (i % 10 == 9)
            parent = line.Get(); // a new level every ten lines
    }
    for (auto _ : state) {
        const QByteArray xml = TPersistentXML::ObjectToUtf8(doc.Get());
        auto copy = TPersistentXML::ObjectFromUtf8(xml);
        benchmark::DoNotOptimize(copy.Get());
    }
}

// A long script pasted into the direct SQL tool, cut into statements: on
// SQLite, a trigger's body opened at the start and never closed keeps every
// ";" after it from ending a statement, the case that must not grow with
// the square of the length.
void BM_SplitSqliteScript(benchmark::State& state)
{
    QString script = QStringLiteral("CREATE TRIGGER t AFTER INSERT ON a BEGIN\n");
    for (int i = 0; i < state.range(0); ++i)
        script += QStringLiteral("INSERT INTO b (x, y) VALUES (%1, 'it''s; fine'); -- a note; more\n").arg(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitSqlStatements(script, TSqlDialect::SQLite));
}

// range(0): 0 SQLite, 1 PostgreSQL. Store runs before the reads.
void Engines(benchmark::internal::Benchmark* b)
{
    b->ArgName("pg")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Store)->Apply(Engines);
BENCHMARK(BM_StoreTree)->Apply(Engines);
BENCHMARK(BM_RawInsert)->Apply(Engines);
BENCHMARK(BM_RetrieveById)->Apply(Engines);
BENCHMARK(BM_Selector)->Apply(Engines);
BENCHMARK(BM_RepeatedStatement)
    ->ArgNames({"pg", "each"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_XmlRoundTrip500Parts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitSqliteScript)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    PersistenceInitialize();
    TPersistentModel::Live()->LoadFromXML(kModel);
    QTemporaryDir temp;
    gTemp = &temp;
    {
        TBenchPostgres postgres(temp.filePath(QStringLiteral("pg")));
        gPostgres = &postgres;
        TEngines engines;
        gEngines = &engines;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The connections close here, before the cluster stops and before
        // the application (and Qt's SQL layer with it) ends.
        gEngines = nullptr;
        gPostgres = nullptr;
    }
    return 0;
}
