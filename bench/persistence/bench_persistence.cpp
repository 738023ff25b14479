// Persistence benchmarks. Each engine gets a fresh database; the objects
// stored by the store benchmark are read back by Id (none of them is live any
// more, so every read goes to the database) and selected. PostgreSQL runs on
// a throwaway cluster (tests/support/pg-cluster) unless
// QUILLARY_PG_CONNECTION_FILE names the connection of a running one.

#include "Attribute.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "PersistentXML.h"
#include "PostgresBroker.h"
#include "Selector.h"
#include "SqliteBroker.h"
#include "kvCurrency.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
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

struct TPostgres
{
    bool Available = false;
    QString Host, User, Password, Reason;
    int Port = 0;
};

QTemporaryDir* gTemp = nullptr;
TPostgres gPostgres;
QString gClusterDir; // set when this program started the cluster
int gDatabaseCounter = 0;

// The databases of the run, one per engine, and the Ids stored in each.
// main() owns them, so that they close before the application ends.
struct TEngines
{
    std::map<int, std::unique_ptr<TBroker>> Brokers;
    std::map<int, QStringList> StoredIds;
};
TEngines* gEngines = nullptr;

TPostgres ReadConnection(const QString& aFile)
{
    TPostgres p;
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        p.Reason = QStringLiteral("cannot read ") + aFile;
        return p;
    }
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const QString key = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("Available"))
            p.Available = value == QLatin1String("true");
        else if (key == QLatin1String("Host"))
            p.Host = value;
        else if (key == QLatin1String("Port"))
            p.Port = value.toInt();
        else if (key == QLatin1String("User"))
            p.User = value;
        else if (key == QLatin1String("Password"))
            p.Password = value;
        else if (key == QLatin1String("Reason"))
            p.Reason = value;
    }
    return p;
}

void StartPostgres()
{
    const QString file = qEnvironmentVariable("QUILLARY_PG_CONNECTION_FILE");
    if (!file.isEmpty()) {
        gPostgres = ReadConnection(file);
        return;
    }
    gClusterDir = gTemp->filePath(QStringLiteral("pg"));
    const QString script = QStringLiteral(QUILLARY_SOURCE_DIR "/tests/support/pg-cluster");
    QProcess::execute(script, {QStringLiteral("start"), gClusterDir});
    gPostgres = ReadConnection(gClusterDir + QStringLiteral("/connection.ini"));
}

void StopPostgres()
{
    if (!gClusterDir.isEmpty())
        QProcess::execute(QStringLiteral(QUILLARY_SOURCE_DIR "/tests/support/pg-cluster"),
                          {QStringLiteral("stop"), gClusterDir});
}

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
        if (!gPostgres.Available)
            return nullptr;
        const QString name = QStringLiteral("bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++gDatabaseCounter);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
            admin.setHostName(gPostgres.Host);
            admin.setPort(gPostgres.Port);
            admin.setUserName(gPostgres.User);
            admin.setPassword(gPostgres.Password);
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (admin.open())
                QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + name);
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
        slot = std::make_unique<TPostgresBroker>(gPostgres.Host, gPostgres.Port, name, gPostgres.User, gPostgres.Password);
    } else {
        slot = std::make_unique<TSqliteBroker>(gTemp->filePath(QStringLiteral("bench.db")));
    }
    slot->Connect();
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
        state.SkipWithError(("PostgreSQL is not available: " + gPostgres.Reason).toStdString().c_str());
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

void BM_RawInsert(benchmark::State& state)
{
    TBroker* broker = Broker(state);
    if (!broker) {
        state.SkipWithError(("PostgreSQL is not available: " + gPostgres.Reason).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        broker->BeginTransaction();
        QSqlQuery q(broker->Database());
        q.prepare(QStringLiteral("INSERT INTO RawItems (Class, Id, UpdateCount, Name, Quantity, Price, Active, Created) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kObjects; ++i) {
            q.bindValue(0, QStringLiteral("TBenchItem"));
            q.bindValue(1, TPersistentObject::GenerateId());
            q.bindValue(2, 1);
            q.bindValue(3, QStringLiteral("Item %1").arg(i));
            q.bindValue(4, i);
            q.bindValue(5, Currency::FromRaw(i * 125).ToString());
            q.bindValue(6, broker->BindBoolean(i % 2 == 0));
            q.bindValue(7, broker->BindDateTime(kCreated));
            if (!q.exec())
                state.SkipWithError("raw insert failed");
        }
        broker->CommitTransaction();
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

// range(0): 0 SQLite, 1 PostgreSQL. Store runs before the reads.
void Engines(benchmark::internal::Benchmark* b)
{
    b->ArgName("pg")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Store)->Apply(Engines);
BENCHMARK(BM_RawInsert)->Apply(Engines);
BENCHMARK(BM_RetrieveById)->Apply(Engines);
BENCHMARK(BM_Selector)->Apply(Engines);
BENCHMARK(BM_XmlRoundTrip500Parts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    PersistenceInitialize();
    TPersistentModel::Live()->LoadFromXML(kModel);
    QTemporaryDir temp;
    gTemp = &temp;
    StartPostgres();
    {
        TEngines engines;
        gEngines = &engines;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The connections close here, before the cluster stops and before
        // the application (and Qt's SQL layer with it) ends.
        gEngines = nullptr;
    }
    StopPostgres();
    return 0;
}
