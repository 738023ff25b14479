// Logging in on a database of 50,000 customers: from the login window's OK
// (the user found by name, the password checked against its hash) to the
// session row stored, on a local SQLite folder and on a multi-user server
// on loopback (a throwaway quillary-server). The lists are read when first
// used: the first look-up of a customer after the login is timed apart.
// Each iteration is a whole Login, so the database is opened again, its
// sessions purged and its model version checked inside the timing too; the
// logout between iterations is not timed.

#include "Broker.h"
#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "TestServer.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvSessions.h"
#include "qlboUser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kCustomers = 50000;
const QString kUserName = QStringLiteral("Mia");
const QString kPassword = QStringLiteral("correct horse");

// The login window's OK: the typed name and password.
class TBenchSessionHost : public TkvSessionHost
{
public:
    TObjectRef<TQLboUser> ExecuteLoginDialog() override
    {
        return TSessionManager::FindUserByCredentials(kUserName.toLower(), kPassword);
    }
};

// A new database at aPath with two users (so that the login window is
// needed) and the customers.
void Prepare(TDM_DB* aDB, const QString& aPath)
{
    aDB->Connect(aPath, true);
    TObjectRef<TQLboUser> admin = TQLboUser::CreateDefaultAdmin();
    admin->SetPassword(kPassword);
    admin->Store();
    auto created = TPersistentObject::Create(QStringLiteral("TQLboUser"));
    auto* mia = dynamic_cast<TQLboUser*>(created.Get());
    mia->SetUniqueListName(kUserName);
    mia->SetPassword(kPassword);
    mia->Store();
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
    b->CommitTransaction();
    aDB->Disconnect(false);
}

void TimeLogins(benchmark::State& state, const QString& aPath)
{
    TConnectionInfo info;
    info.SetPathToDatabase(aPath);
    int cached = 0;
    for (auto _ : state) {
        SessionManager()->Login(&info, true, false, QString());
        state.PauseTiming();
        if (!SessionManager()->IsLoggedIn()) {
            state.SkipWithError("the login failed");
            break;
        }
        // What the login itself read of the customers (none: they are read
        // when first used).
        const TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"));
        cached = customers && customers->IsLoaded() ? customers->CachedRowCount() : 0;
        SessionManager()->Logout();
        state.ResumeTiming();
    }
    state.counters["customers_read_at_login"] = cached;
}

// The first look-up of a customer by name after the login: the whole list
// read into the cache and indexed.
void TimeFirstLookups(benchmark::State& state, const QString& aPath)
{
    TConnectionInfo info;
    info.SetPathToDatabase(aPath);
    const QString name = QStringLiteral("Customer %1").arg(kCustomers / 2, 6, 10, QLatin1Char('0'));
    for (auto _ : state) {
        state.PauseTiming();
        SessionManager()->Login(&info, true, false, QString());
        if (!SessionManager()->IsLoggedIn()) {
            state.SkipWithError("the login failed");
            break;
        }
        const TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(customers->ListMemberIDForName(name));
        state.PauseTiming();
        state.counters["customers"] = customers->CachedRowCount();
        SessionManager()->Logout();
        state.ResumeTiming();
    }
}

QString gLocalPath;
std::unique_ptr<TTestServer> gServer;
QString gServerError;

void BM_LoginLocal(benchmark::State& state)
{
    TimeLogins(state, gLocalPath);
}
BENCHMARK(BM_LoginLocal)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstCustomerLookupLocal(benchmark::State& state)
{
    TimeFirstLookups(state, gLocalPath);
}
BENCHMARK(BM_FirstCustomerLookupLocal)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoginServer(benchmark::State& state)
{
    if (!gServer) {
        state.SkipWithError(qPrintable(gServerError));
        return;
    }
    TimeLogins(state, gServer->ServerPath());
}
BENCHMARK(BM_LoginServer)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("QUILLARY_DATA_ROOT", root.path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QUILLARY_TEST_TMP", root.path().toLocal8Bit());
    qputenv("QUILLARY_SECRET_STORE", "file");
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUILLARY_BIN_DIR"))
        qputenv("QUILLARY_BIN_DIR", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"))
                                        .absolutePath()
                                        .toLocal8Bit());
    QuillbaseInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();
    BuildCoreModel();
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    SessionManager()->SetHost(std::make_unique<TBenchSessionHost>());

    gLocalPath = root.path() + QStringLiteral("/shop");
    QDir().mkpath(gLocalPath);
    Prepare(db, gLocalPath);

    if (TTestServer::PostgresInstalled()) {
        gServer = std::make_unique<TTestServer>();
        if (gServer->Start(gServerError)) {
            kvSetServerAccessSecret(gServer->Secret());
            kvSetServerFingerprint(gServer->Fingerprint());
            Prepare(db, gServer->ServerPath());
        } else {
            gServer.reset();
        }
    } else {
        gServerError = QStringLiteral("PostgreSQL 15 is not installed");
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    TSessionManager::ReleaseInstance();
    db->Disconnect(false);
    kvgDatabase = nullptr;
    gServer.reset();
    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillbaseFinalize();
    return 0;
}
