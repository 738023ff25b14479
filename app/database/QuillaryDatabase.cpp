/*
 * Sets up the global objects of the database layer and takes them down again, both driven by one
 * TkvLibraryStart. The start creates the globals and then fills qlDBServices() with lambdas that
 * reach them. The stop runs the other way round, emptying the services first, so that no service
 * is left that would use a deleted object.
 */
#include "QuillaryDatabase.h"

#include "Broker.h"
#include "kvDBIntf.h"
#include "kvDMMuServerService.h"
#include "kvCheckout.h"
#include "kvHighNumberManager.h"
#include "kvHooks.h"
#include "kvSQLTunnelNexus.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "kvboSettings.h"
#include "qlboCheckoutTrail.h"
#include "qlboHighNumbers.h"
#include "qlboServices.h"

namespace {

void StartQuillaryDatabase()
{
    kvboSettingsRegister();
    qlboHighNumbersRegister();
    qlboCheckoutTrailRegister();
    kvgSettingsStore = TkvIntfPtr<IQLSettings>(new TkvSettings);
    kvgSettings = kvgSettingsStore.Get();
    kvgSqlTunnel = new TkvSqlTunnelNexus;
    kvSetStringCipherKeyProvider(kvStringCipherKeyFromSettings);
    DMMuServerService = new TDMMuServerService;
    kvgHighNumberManager = new TkvHighNumberManager;
    kvgCheckoutObserver = new TkvCheckoutObserver;

    // The lambdas capture nothing and read the globals when they are called, not now.
    TqlDBServices& services = qlDBServices();
    services.ServerNow = [] { return ServerNow(); };
    services.Broker = []() -> TBroker* {
        // The connection module's broker goes first; without a module, or while it has no broker,
        // the default one serves.
        if (kvgDatabase && kvgDatabase->Broker())
            return kvgDatabase->Broker();
        return TBroker::Default();
    };
    services.CreateQuery = [](const QString& aSQL, const QVariantMap& aParams) {
        return kvgSqlTunnel->kvCreateQuery(aSQL, aParams);
    };
    services.ExecuteQuery = [](const QString& aSQL, const QVariantMap& aParams) {
        kvgSqlTunnel->kvExecuteQuery(aSQL, aParams);
    };
    services.PlaceholderNumber = [](const QString& aCounter) {
        return kvgHighNumberManager->PlaceholderNumber(aCounter);
    };
    services.ReliableNumber = [](const QString& aCounter) { return kvgHighNumberManager->ReliableNumber(aCounter); };
}

void StopQuillaryDatabase()
{
    qlDBServices() = TqlDBServices();
    delete kvgCheckoutObserver;
    kvgCheckoutObserver = nullptr;
    delete kvgHighNumberManager;
    kvgHighNumberManager = nullptr;
    delete DMMuServerService;
    DMMuServerService = nullptr;
    // The key comes from a setting, so the provider is removed before the settings store.
    kvSetStringCipherKeyProvider({});
    kvgDatabase = nullptr;
    delete kvgSqlTunnel;
    kvgSqlTunnel = nullptr;
    // Another settings object put in place meanwhile is left alone. The comparison needs the
    // store's pointer, so it precedes the release below.
    if (kvgSettings == kvgSettingsStore.Get())
        kvgSettings = nullptr;
    kvgSettingsStore = nullptr;
}

// As constinit, the object is ready before dynamic initializers run.
constinit TkvLibraryStart gQuillaryDatabaseStart({QuillaryModelLibrary}, &StartQuillaryDatabase,
                                                 &StopQuillaryDatabase);

} // namespace

void QuillaryDatabaseInitialize()
{
    gQuillaryDatabaseStart.Initialize();
}

void QuillaryDatabaseFinalize()
{
    gQuillaryDatabaseStart.Finalize();
}
