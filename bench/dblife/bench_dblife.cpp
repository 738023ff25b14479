// The database's life on an embedded (SQLite) database, at three sizes of
// a shop (2,000, 20,000 and 200,000 documents with 20 lines each, and a
// quarter as many customers; the argument of each benchmark): our backup
// archive against SQLite's own VACUUM INTO of the same data; our restore of
// that archive against loading the VACUUM INTO copy back through SQL
// (ATTACH and INSERT ... SELECT for every table, in one transaction); and
// the upgrade of 10,000 documents of the older layout (each with a group of
// three line items). A size's database is filled when a benchmark first
// asks for it and kept for the others.
//
// With QUILLARY_PG_CONNECTION_FILE naming the connection.ini of a cluster
// started by tests/support/pg-cluster, the same data is also put in a
// PostgreSQL database of its own: our archive (through the broker, as the
// multi-user server makes it) against pg_dump -Fc, and our restore against
// pg_restore of that dump into an emptied database.

#include "Broker.h"
#include "OldLayoutFixture.h"
#include "QuillaryDatabase.h"
#include "PostgresBroker.h"
#include "SqliteBroker.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "loDBEvolver.h"
#include "qldbBackupRestoreController.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>

namespace {

constexpr int kLines = 20;
constexpr int kOldDocuments = 10000;

QString gRoot;
TDM_DB* gDB = nullptr;
// The documents of the shop gDB is connected to; 0 before the first.
int gDocuments = 0;

// The PostgreSQL database of the benchmarks, when a cluster was named.
struct TPgBench
{
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    QString Database;
    // A database per size, by documents.
    std::map<int, std::unique_ptr<TPostgresBroker>> Brokers;
};
TPgBench gPg;

bool ReadPgConnection()
{
    QFile f(qEnvironmentVariable("QUILLARY_PG_CONNECTION_FILE"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool available = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("Available"))
            available = value == QLatin1String("true");
        else if (key == QLatin1String("Host"))
            gPg.Host = value;
        else if (key == QLatin1String("Port"))
            gPg.Port = value.toInt();
        else if (key == QLatin1String("User"))
            gPg.User = value;
        else if (key == QLatin1String("Password"))
            gPg.Password = value;
    }
    return available;
}

// A PostgreSQL tool of the cluster's version with the benchmark's
// credentials; false when it failed.
bool RunPgTool(const QString& aTool, const QStringList& aArguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), gPg.Password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/lib/postgresql/15/bin/") + aTool,
            QStringList{QStringLiteral("-h"), gPg.Host, QStringLiteral("-p"), QString::number(gPg.Port),
                        QStringLiteral("-U"), gPg.User}
                + aArguments);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void Fill(TBroker* b, int aDocuments)
{
    const int customers = aDocuments / 4;
    b->BeginTransaction();
    auto customer = b->PrepareWrite(QStringLiteral(
        "INSERT INTO Customers (Class, Id, UpdateCount, UniqueListName, ListID, Active) VALUES (?,?,1,?,?,?)"));
    for (int i = 0; i < customers; ++i) {
        const QVariantList v = {QStringLiteral("TQLboCustomer"), QStringLiteral("C%1").arg(i),
                                QStringLiteral("Customer %1 'n' Sons").arg(i), QStringLiteral("Customers"),
                                b->BindBoolean(true)};
        for (int k = 0; k < v.size(); ++k)
            customer->Bind(k, v[k]);
        customer->Execute();
        customer->Finish();
    }
    auto doc = b->PrepareWrite(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, Number, NumericNumber, "
                                              "Total, LineItemClass, LineItemId) VALUES (?,?,1,?,?,?,?,?)"));
    auto line = b->PrepareWrite(QStringLiteral("INSERT INTO LineItems (Class, Id, UpdateCount, Description, Quantity, "
                                               "Each, Total, Taxable) VALUES (?,?,1,?,?,?,?,?)"));
    auto link = b->PrepareWrite(QStringLiteral("INSERT INTO LineItems_LineItems (Id, ParentClass, ParentID, "
                                               "ChildClass, ChildID, SequenceNo) VALUES (?,?,?,?,?,?)"));
    auto run = [](TBrokerStatement& s, const QVariantList& v) {
        for (int k = 0; k < v.size(); ++k)
            s.Bind(k, v[k]);
        s.Execute();
        s.Finish();
    };
    const QString li = QStringLiteral("TQLboLineItem");
    for (int d = 0; d < aDocuments; ++d) {
        const QString root = QStringLiteral("R%1").arg(d);
        run(*doc, {QStringLiteral("TQLboJob"), QStringLiteral("D%1").arg(d), QString::number(1000 + d), 1000 + d,
                   b->BindCurrency(1234500), li, root});
        run(*line, {li, root, QStringLiteral("Job %1").arg(d), 1.0, 0.0, b->BindCurrency(1234500), b->BindBoolean(true)});
        for (int l = 0; l < kLines; ++l) {
            const QString id = QStringLiteral("L%1-%2").arg(d).arg(l);
            run(*line, {li, id, QStringLiteral("Vinyl banner 3' x 8', line %1").arg(l), 2.0, 30.86,
                        b->BindCurrency(617250), b->BindBoolean(l % 2 == 0)});
            run(*link, {QStringLiteral("K%1-%2").arg(d).arg(l), li, root, li, id, l + 1});
        }
    }
    b->CommitTransaction();
}

// gDB connected to the embedded database of aDocuments documents, filled
// the first time.
TDM_DB* Shop(int aDocuments)
{
    if (gDocuments == aDocuments)
        return gDB;
    if (gDocuments)
        gDB->Disconnect(false);
    const QString folder = gRoot + QStringLiteral("/shop-%1").arg(aDocuments);
    const bool fresh = !QFileInfo::exists(folder);
    QDir().mkpath(folder);
    gDB->Connect(folder, true);
    gDocuments = aDocuments;
    if (fresh)
        Fill(gDB->Broker(), aDocuments);
    return gDB;
}

QString PgDatabase(int aDocuments)
{
    return QStringLiteral("quillary_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(aDocuments);
}

// The PostgreSQL database of aDocuments documents, made and filled the
// first time.
TPostgresBroker* PgShop(int aDocuments)
{
    std::unique_ptr<TPostgresBroker>& broker = gPg.Brokers[aDocuments];
    if (broker)
        return broker.get();
    {
        TPostgresBroker admin(gPg.Host, gPg.Port, QStringLiteral("postgres"), gPg.User, gPg.Password);
        admin.Connect();
        admin.Execute(QStringLiteral("CREATE DATABASE ") + PgDatabase(aDocuments));
    }
    broker = std::make_unique<TPostgresBroker>(gPg.Host, gPg.Port, PgDatabase(aDocuments), gPg.User, gPg.Password);
    broker->Connect();
    TDM_DB::BuildSchema(broker.get());
    Fill(broker.get(), aDocuments);
    return broker.get();
}

// A file of the benchmarks for the size of the state's argument.
QString SizeFile(const char* aName, const benchmark::State& aState, const char* aSuffix)
{
    return gRoot + QStringLiteral("/%1-%2.%3").arg(QLatin1String(aName)).arg(aState.range(0)).arg(QLatin1String(aSuffix));
}

// Each benchmark at the three sizes.
void Sizes(benchmark::internal::Benchmark* aBenchmark)
{
    for (const int documents : {2000, 20000, 200000})
        aBenchmark->Arg(documents);
}

void BM_BackupArchive(benchmark::State& state)
{
    const QString file = SizeFile("bench", state, "zip");
    TDM_DB* db = Shop(int(state.range(0)));
    for (auto _ : state) {
        TBackupRestoreControllerDM c(db);
        c.Backup(file);
    }
    state.counters["bytes"] = double(QFile(file).size());
}
// The backup works on several threads: its CPU time is the whole process's.
BENCHMARK(BM_BackupArchive)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_VacuumInto(benchmark::State& state)
{
    const QString file = SizeFile("vacuum", state, "db");
    TDM_DB* db = Shop(int(state.range(0)));
    for (auto _ : state) {
        QFile::remove(file);
        db->Broker()->Execute(QStringLiteral("VACUUM INTO ?"), {file});
    }
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_VacuumInto)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_RestoreArchive(benchmark::State& state)
{
    const QString file = SizeFile("bench", state, "zip");
    TDM_DB* db = Shop(int(state.range(0)));
    if (!QFileInfo::exists(file))
        state.SkipWithError("no archive of this size: BM_BackupArchive makes it");
    for (auto _ : state) {
        TBackupRestoreControllerDM c(db);
        c.Restore(file);
    }
}
// The restore unpacks on several threads: its CPU time too is the whole
// process's, and so is the load it is held against.
BENCHMARK(BM_RestoreArchive)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_LoadVacuumCopy(benchmark::State& state)
{
    const QString file = SizeFile("vacuum", state, "db");
    TDM_DB* db = Shop(int(state.range(0)));
    if (!QFileInfo::exists(file))
        state.SkipWithError("no copy of this size: BM_VacuumInto makes it");
    for (auto _ : state) {
        TBroker* b = db->Broker();
        b->Execute(QStringLiteral("ATTACH DATABASE ? AS snap"), {file});
        const QStringList tables = b->TableNames();
        b->BeginTransaction();
        for (const QString& t : tables) {
            b->Execute(QStringLiteral("DELETE FROM main.%1").arg(t));
            b->Execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM snap.%1").arg(t));
        }
        b->CommitTransaction();
        b->Execute(QStringLiteral("DETACH DATABASE snap"));
    }
}
BENCHMARK(BM_LoadVacuumCopy)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_PgBackupArchive(benchmark::State& state)
{
    const QString file = SizeFile("pg-bench", state, "zip");
    TPostgresBroker* broker = PgShop(int(state.range(0)));
    for (auto _ : state) {
        TBackupRestoreControllerDM c(broker);
        c.Backup(file);
    }
    state.counters["bytes"] = double(QFile(file).size());
}

void BM_PgDump(benchmark::State& state)
{
    const QString file = SizeFile("pg-bench", state, "dump");
    PgShop(int(state.range(0)));
    for (auto _ : state)
        if (!RunPgTool(QStringLiteral("pg_dump"),
                       {QStringLiteral("-Fc"), QStringLiteral("-f"), file, PgDatabase(int(state.range(0)))}))
            state.SkipWithError("pg_dump failed");
    state.counters["bytes"] = double(QFile(file).size());
}

void BM_PgRestoreArchive(benchmark::State& state)
{
    const QString file = SizeFile("pg-bench", state, "zip");
    TPostgresBroker* broker = PgShop(int(state.range(0)));
    if (!QFileInfo::exists(file))
        state.SkipWithError("no archive of this size: BM_PgBackupArchive makes it");
    for (auto _ : state) {
        TBackupRestoreControllerDM c(broker);
        c.Restore(file);
    }
}

// The dump loaded back over the database's own tables, in one transaction.
void BM_PgLoadDump(benchmark::State& state)
{
    const QString file = SizeFile("pg-bench", state, "dump");
    PgShop(int(state.range(0)));
    if (!QFileInfo::exists(file))
        state.SkipWithError("no dump of this size: BM_PgDump makes it");
    for (auto _ : state)
        if (!RunPgTool(QStringLiteral("pg_restore"), {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                                     QStringLiteral("--single-transaction"), QStringLiteral("-d"),
                                                     PgDatabase(int(state.range(0))), file}))
            state.SkipWithError("pg_restore failed");
}

// A database of the older layout with kOldDocuments documents, opened by a
// module whose upgrade is timed alone (the connect before it is not).
void BM_UpgradeOldDocuments(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = gRoot + QStringLiteral("/old-%1").arg(state.iterations());
        QDir().mkpath(folder);
        {
            TSqliteBroker b(QDir(folder).filePath(TDM_DB::DatabaseFileName()));
            b.Connect();
            TOldLayoutFixture f(&b);
            f.CreateTables(2.5);
            f.SetCounters(QStringLiteral("1000"), QStringLiteral("2000"));
            f.AddUser(QStringLiteral("qSystem - Default Admin User"), QStringLiteral("Admin"));
            b.BeginTransaction();
            const QString sub = TOldLayoutFixture::LineItem(
                {QStringLiteral("Description=Joe's sign"), QStringLiteral("Quantity=2"), QStringLiteral("Each=12,5"),
                 QStringLiteral("Total=25")},
                {}, QString(), QString(), QStringLiteral("7.25"));
            const QString tree = TOldLayoutFixture::LineItem({QStringLiteral("Description=Group")}, {sub, sub, sub});
            for (int i = 0; i < kOldDocuments; ++i)
                f.AddDocument(QStringLiteral("D%1").arg(i), QStringLiteral("TQLboJob"), QString::number(i), tree);
            b.CommitTransaction();
            b.Disconnect();
        }
        TDM_DB module;
        bool upgraded = false;
        struct THost : TkvDatabaseHost
        {
            std::function<bool()> Upgrade;
            bool RunUpgradeWizard(const QString&) override { return Upgrade(); }
        };
        auto host = std::make_unique<THost>();
        host->Upgrade = [&] {
            state.ResumeTiming();
            TloDBEvolver(&module, {}).EvolveDataFiles(false);
            state.PauseTiming();
            upgraded = true;
            return true;
        };
        module.SetHost(std::move(host));
        module.Connect(folder, true);
        module.Disconnect(false);
        state.ResumeTiming();
        if (!upgraded)
            state.SkipWithError("the upgrade did not run");
    }
}
BENCHMARK(BM_UpgradeOldDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    gRoot = root.path();
    qputenv("QUILLARY_DATA_ROOT", root.path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary};
    BuildCoreModel();
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    gDB = static_cast<TDM_DB*>(holder.Get());
    DM_DB = gDB;
    if (ReadPgConnection()) {
        for (auto* b : {benchmark::RegisterBenchmark("BM_PgBackupArchive", BM_PgBackupArchive),
                        benchmark::RegisterBenchmark("BM_PgDump", BM_PgDump),
                        benchmark::RegisterBenchmark("BM_PgRestoreArchive", BM_PgRestoreArchive),
                        benchmark::RegisterBenchmark("BM_PgLoadDump", BM_PgLoadDump)})
            b->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gDocuments)
        gDB->Disconnect(false);
    for (auto& [documents, broker] : gPg.Brokers) {
        broker->Disconnect();
        broker.reset();
        TPostgresBroker admin(gPg.Host, gPg.Port, QStringLiteral("postgres"), gPg.User, gPg.Password);
        admin.Connect();
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + PgDatabase(documents));
    }
    holder = nullptr;
    return 0;
}
