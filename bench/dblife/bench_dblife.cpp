// The database's life on an embedded (SQLite) database: our backup archive
// of 20,000 documents with 20 lines each and 5,000 customers against
// SQLite's own VACUUM INTO of the same data; our restore of that archive
// against loading the VACUUM INTO copy back through SQL (ATTACH and INSERT
// ... SELECT for every table, in one transaction); and the upgrade of
// 10,000 documents of the older layout (each with a group of three line
// items).
//
// With QUILLARY_PG_CONNECTION_FILE naming the connection.ini of a cluster
// started by tests/support/pg-cluster, the same data is also put in a
// PostgreSQL database of its own: our archive (through the broker, as the
// multi-user server makes it) against pg_dump -Fc, and our restore against
// pg_restore of that dump into an emptied database.

#include "Broker.h"
#include "OldLayoutFixture.h"
#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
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
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kDocuments = 20000;
constexpr int kLines = 20;
constexpr int kCustomers = 5000;
constexpr int kOldDocuments = 10000;

QString gRoot;
QString gShop;
TDM_DB* gDB = nullptr;

// The PostgreSQL database of the benchmarks, when a cluster was named.
struct TPgBench
{
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    QString Database;
    std::unique_ptr<TPostgresBroker> Broker;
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

void Fill(TBroker* b)
{
    b->BeginTransaction();
    auto customer = b->PrepareWrite(QStringLiteral(
        "INSERT INTO Customers (Class, Id, UpdateCount, UniqueListName, ListID, Active) VALUES (?,?,1,?,?,?)"));
    for (int i = 0; i < kCustomers; ++i) {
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
    for (int d = 0; d < kDocuments; ++d) {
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

void BM_BackupArchive(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/bench.zip");
    for (auto _ : state) {
        TBackupRestoreControllerDM c(gDB);
        c.Backup(file);
    }
    state.counters["bytes"] = double(QFile(file).size());
}
// The backup works on several threads: its CPU time is the whole process's.
BENCHMARK(BM_BackupArchive)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_VacuumInto(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/vacuum.db");
    for (auto _ : state) {
        QFile::remove(file);
        gDB->Broker()->Execute(QStringLiteral("VACUUM INTO ?"), {file});
    }
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_VacuumInto)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_RestoreArchive(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/bench.zip");
    for (auto _ : state) {
        TBackupRestoreControllerDM c(gDB);
        c.Restore(file);
    }
}
BENCHMARK(BM_RestoreArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadVacuumCopy(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/vacuum.db");
    for (auto _ : state) {
        TBroker* b = gDB->Broker();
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
BENCHMARK(BM_LoadVacuumCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PgBackupArchive(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/pg-bench.zip");
    for (auto _ : state) {
        TBackupRestoreControllerDM c(gPg.Broker.get());
        c.Backup(file);
    }
    state.counters["bytes"] = double(QFile(file).size());
}

void BM_PgDump(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/pg-bench.dump");
    for (auto _ : state)
        if (!RunPgTool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), file, gPg.Database}))
            state.SkipWithError("pg_dump failed");
    state.counters["bytes"] = double(QFile(file).size());
}

void BM_PgRestoreArchive(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/pg-bench.zip");
    for (auto _ : state) {
        TBackupRestoreControllerDM c(gPg.Broker.get());
        c.Restore(file);
    }
}

// The dump loaded back over the database's own tables, in one transaction.
void BM_PgLoadDump(benchmark::State& state)
{
    const QString file = gRoot + QStringLiteral("/pg-bench.dump");
    for (auto _ : state)
        if (!RunPgTool(QStringLiteral("pg_restore"), {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                                     QStringLiteral("--single-transaction"), QStringLiteral("-d"),
                                                     gPg.Database, file}))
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
    QuillbaseInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();
    BuildCoreModel();
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    gDB = static_cast<TDM_DB*>(holder.Get());
    DM_DB = gDB;
    gShop = root.path() + QStringLiteral("/shop");
    QDir().mkpath(gShop);
    gDB->Connect(gShop, true);
    Fill(gDB->Broker());
    if (ReadPgConnection()) {
        gPg.Database = QStringLiteral("quillary_bench_%1").arg(QCoreApplication::applicationPid());
        {
            TPostgresBroker admin(gPg.Host, gPg.Port, QStringLiteral("postgres"), gPg.User, gPg.Password);
            admin.Connect();
            admin.Execute(QStringLiteral("CREATE DATABASE ") + gPg.Database);
        }
        gPg.Broker = std::make_unique<TPostgresBroker>(gPg.Host, gPg.Port, gPg.Database, gPg.User, gPg.Password);
        gPg.Broker->Connect();
        TDM_DB::BuildSchema(gPg.Broker.get());
        Fill(gPg.Broker.get());
        for (auto* b : {benchmark::RegisterBenchmark("BM_PgBackupArchive", BM_PgBackupArchive),
                        benchmark::RegisterBenchmark("BM_PgDump", BM_PgDump),
                        benchmark::RegisterBenchmark("BM_PgRestoreArchive", BM_PgRestoreArchive),
                        benchmark::RegisterBenchmark("BM_PgLoadDump", BM_PgLoadDump)})
            b->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDB->Disconnect(false);
    if (gPg.Broker) {
        gPg.Broker->Disconnect();
        gPg.Broker.reset();
        TPostgresBroker admin(gPg.Host, gPg.Port, QStringLiteral("postgres"), gPg.User, gPg.Password);
        admin.Connect();
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + gPg.Database);
    }
    holder = nullptr;
    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillbaseFinalize();
    return 0;
}
