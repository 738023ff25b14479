// What the main window costs a user: the permission pass over every command
// at a login, and the start from a new main window (first show, system
// initialisation with 20 plug-in libraries, the one-shot reconnection) to
// the quiet login on a database of 10,000 customers and 2,000 documents,
// with the resident memory after it: on a local SQLite folder and on a
// multi-user server on loopback (a throwaway quillary-server).
#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "QuillaryShell.h"
#include "TestServer.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvGodObject.h"
#include "kvModuleManager.h"
#include "kvSessions.h"
#include "kvSecretStore.h"
#include "kvplHydraHostDatamodule.h"
#include "loDM_MRU_OpenList.h"
#include "kvuiMainForm.h"
#include "qlboUser.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kCustomers = 10000;
constexpr int kDocuments = 2000;
QString gShop;
QString gServerPath;
QString gServerError;

void Prepare(TDM_DB* aDB, const QString& aPath)
{
    aDB->Connect(aPath, true);
    TQLboUser::CreateDefaultAdmin()->Store();
    TBroker* b = aDB->Broker();
    const QVariant modified = b->BindDateTime(QDateTime::currentDateTime().addSecs(-3600));
    b->BeginTransaction();
    for (int i = 0; i < kCustomers; ++i)
        b->Execute(QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                  "Category, AcctLinkID, ContactName, Phone1, ModifiedDateTime) "
                                  "VALUES ('TQLboCustomer', ?, 1, 'Customers', ?, ?, '', ?, ?, ?, ?)"),
                   {QStringLiteral("C%1").arg(i, 31, 10, QLatin1Char('0')),
                    QStringLiteral("Customer %1").arg(i, 6, 10, QLatin1Char('0')), b->BindBoolean(true),
                    QStringLiteral("QB%1").arg(i), QStringLiteral("Contact %1").arg(i),
                    QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')), modified});
    // Estimates and jobs in turn, each for a customer of its own.
    const QString documents =
        QStringLiteral("INSERT INTO FinDocs (Id, Class, UpdateCount, Number, AcctLinkID, CustomerClass, CustomerId, "
                       "%1, %2, Archived) VALUES (?, ?, 1, ?, '', 'TQLboCustomer', ?, ?, ?, ?)")
            .arg(b->Identifier(QStringLiteral("Date")), b->Identifier(QStringLiteral("Description")));
    for (int i = 0; i < kDocuments; ++i)
        b->Execute(documents, {QStringLiteral("D%1").arg(i, 31, 10, QLatin1Char('0')),
                               i % 2 ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate"),
                               QString::number(1000 + i), QStringLiteral("C%1").arg(i * 5, 31, 10, QLatin1Char('0')),
                               b->BindDateTime(QDateTime::currentDateTime().addDays(-i)),
                               QStringLiteral("Sign %1").arg(i), b->BindBoolean(false)});
    b->CommitTransaction();
    aDB->Disconnect(false);
}

double ResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void BM_PermissionPass(benchmark::State& state)
{
    TMainForm form;
    form.SetStartUpEnabled(false);
    int level = 0;
    for (auto _ : state) {
        form.SetPermissionLevel(TkvUserPermissionLevel(level));
        level = (level + 1) % 3;
    }
    state.counters["commands"] = double(form.Commands().size());
}
BENCHMARK(BM_PermissionPass)->Unit(benchmark::kMicrosecond);

void BM_StartToQuietLogin(benchmark::State& state, const QString* aPath)
{
    if (aPath->isEmpty()) {
        state.SkipWithError(qPrintable(gServerError));
        return;
    }
    const QString path = *aPath;
    const QStringList libraries = TkvModuleManager::GetModuleFileNames(QStringLiteral(QUILLARY_BENCH_PLUGIN_DIR));
    if (libraries.size() != 20) {
        state.SkipWithError("the 20 benchmark libraries are not built");
        return;
    }
    QTemporaryDir root;
    int round = 0;
    double resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh copies, so that the dynamic loader really maps them.
        const QString folder = root.filePath(QString::number(++round));
        QDir().mkpath(folder);
        for (const QString& library : libraries)
            QFile::copy(library, folder + QLatin1Char('/') + QFileInfo(library).fileName());
        const std::unique_ptr<TPersistentModel> model = TPersistentModel::Live()->Clone();
        auto host = std::make_unique<THydraHostDatamodule>();
        host->SetPluginFolder(folder);
        host->SetModel(model.get());
        kvgGodObject->SetPluginLoader([&host] { host->LoadModules(); });
        bool done = false;
        state.ResumeTiming();

        auto form = std::make_unique<TMainForm>();
        form->SetDiscovery([](int) { return QStringList(); });
        form->SetReconnection([&done, &path] {
            TConnectionInfo info;
            info.SetPathToDatabase(path);
            SessionManager()->Login(&info, true, false, QString());
            done = true;
        });
        form->show();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (!SessionManager()->IsLoggedIn())
            state.SkipWithError("the quiet login failed");
        resident = ResidentMB();
        SessionManager()->Logout();
        form.reset();
        kvgGodObject->SetPluginLoader({});
        host.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = resident;
}
// Each iteration maps 20 more libraries that stay loaded: a few rounds only.
BENCHMARK_CAPTURE(BM_StartToQuietLogin, SQLite, &gShop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToQuietLogin, Server, &gServerPath)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("QUILLARY_DATA_ROOT", root.path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QUILLARY_SECRET_STORE", "file");
    qputenv("QUILLARY_TEST_TMP", root.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUILLARY_BIN_DIR"))
        qputenv("QUILLARY_BIN_DIR", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"))
                                        .absolutePath()
                                        .toLocal8Bit());
    QuillbaseInitialize();
    QuillUiInitialize();
    QuillaryModelInitialize();
    QuillmodsInitialize();
    QuillaryDatabaseInitialize();
    QuillaryEditInitialize();
    QuillaryShellInitialize();
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    gShop = root.path() + QStringLiteral("/shop");
    QDir().mkpath(gShop);
    BuildCoreModel();
    Prepare(db, gShop);
    // The recent items the application menu shows after the login.
    for (int i = 0; i < TDM_MRU_OpenList::MaxItems; ++i)
        DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboEstimate"),
                                         QStringLiteral("D%1").arg(i * 2, 31, 10, QLatin1Char('0')),
                                         QString::number(1000 + i * 2), QStringLiteral("Customer %1").arg(i),
                                         QStringLiteral("Sign %1").arg(i * 2));

    std::unique_ptr<TTestServer> server;
    if (TTestServer::PostgresInstalled()) {
        server = std::make_unique<TTestServer>();
        if (server->Start(gServerError)) {
            kvSetServerAccessSecret(server->Secret());
            kvSetServerFingerprint(server->Fingerprint());
            gServerPath = server->ServerPath();
            Prepare(db, gServerPath);
        } else {
            server.reset();
        }
    } else {
        gServerError = QStringLiteral("PostgreSQL 15 is not installed");
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    SessionManager()->Logout();
    DM_DB->Disconnect(false);
    DM_DB = nullptr;
    kvgDatabase = nullptr;
    QuillaryShellFinalize();
    QuillaryEditFinalize();
    QuillaryDatabaseFinalize();
    QuillmodsFinalize();
    QuillaryModelFinalize();
    QuillUiFinalize();
    QuillbaseFinalize();
    return 0;
}
