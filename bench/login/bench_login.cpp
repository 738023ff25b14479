// Logging in on a database of 50,000 customers: from the login window's OK
// (the user found by name, the password checked against its hash) to the
// session row stored, on a local SQLite folder and on a multi-user server
// on loopback (a throwaway quillary-server). The lists are read when first
// used: the first look-up of a customer after the login is timed apart.
// Each iteration is a whole Login, so the database is opened again, its
// sessions purged and its model version checked inside the timing too; the
// logout between iterations is not timed.

#include "BenchRun.h"
#include "BenchSampleShop.h"
#include "BenchStation.h"
#include "Broker.h"
#include "NewObject.h"
#include "QuillaryDatabase.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "qlboUser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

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
    auto mia = NewObject<TQLboUser>("TQLboUser");
    mia->SetUniqueListName(kUserName);
    mia->SetPassword(kPassword);
    mia->Store();
    AddSampleCustomers(aDB->Broker(), kCustomers);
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
    const QString name = SampleCustomerName(kCustomers / 2);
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
QString gServerPath;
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
    if (gServerPath.isEmpty()) {
        state.SkipWithError(qPrintable(gServerError));
        return;
    }
    TimeLogins(state, gServerPath);
}
BENCHMARK(BM_LoginServer)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary};
    BuildCoreModel();
    TBenchStation station(run);
    SessionManager()->SetHost(std::make_unique<TBenchSessionHost>());

    gLocalPath = station.Shop();
    Prepare(station.DB(), gLocalPath);
    gServerPath = station.StartServer(gServerError);
    if (!gServerPath.isEmpty())
        Prepare(station.DB(), gServerPath);

    TBenchRun::Run(argc, argv);

    TSessionManager::ReleaseInstance();
    station.Close();
    return 0;
}
