// What the main window costs a user: the permission pass over every command
// at a login, and the start from a new main window (first show, system
// initialisation with 20 plug-in libraries, the one-shot reconnection) to
// the quiet login on a database of 10,000 customers and 2,000 documents,
// with the resident memory after it: on a local SQLite folder and on a
// multi-user server on loopback (a throwaway quillary-server).
#include "BenchRun.h"
#include "BenchSampleShop.h"
#include "BenchStation.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryEdit.h"
#include "QuillaryShell.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvGodObject.h"
#include "kvModuleManager.h"
#include "kvSessions.h"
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
    AddSampleCustomers(aDB->Broker(), kCustomers);
    TBroker* b = aDB->Broker();
    b->BeginTransaction();
    // Estimates and jobs in turn, each for a customer of its own.
    const QString documents =
        QStringLiteral("INSERT INTO FinDocs (Id, Class, UpdateCount, Number, AcctLinkID, CustomerClass, CustomerId, "
                       "%1, %2, Archived) VALUES (?, ?, 1, ?, '', 'TQLboCustomer', ?, ?, ?, ?)")
            .arg(b->Identifier(QStringLiteral("Date")), b->Identifier(QStringLiteral("Description")));
    for (int i = 0; i < kDocuments; ++i)
        b->Execute(documents, {SampleId(QLatin1Char('D'), i),
                               i % 2 ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate"),
                               QString::number(1000 + i), SampleId(QLatin1Char('C'), i * 5),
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
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryEditLibrary, QuillaryShellLibrary};
    TBenchStation station(run);
    gShop = station.Shop();
    BuildCoreModel();
    Prepare(station.DB(), gShop);
    // The recent items the application menu shows after the login.
    for (int i = 0; i < TDM_MRU_OpenList::MaxItems; ++i)
        DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboEstimate"),
                                         SampleId(QLatin1Char('D'), i * 2),
                                         QString::number(1000 + i * 2), QStringLiteral("Customer %1").arg(i),
                                         QStringLiteral("Sign %1").arg(i * 2));

    gServerPath = station.StartServer(gServerError);
    if (!gServerPath.isEmpty())
        Prepare(station.DB(), gServerPath);

    TBenchRun::Run(argc, argv);

    SessionManager()->Logout();
    station.Close();
    return 0;
}
