#include "QuillaryDatabase.h"

#include "Broker.h"
#include "QuillaryModel.h"
#include "kvDBIntf.h"
#include "kvHooks.h"
#include "kvSQLTunnelNexus.h"
#include "kvSettingsController.h"
#include "kvboSettings.h"
#include "qlboServices.h"

namespace {
bool gInitialized = false;
}

void QuillaryDatabaseInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    QuillaryModelInitialize();
    kvboSettingsRegister();
    kvgSettingsStore = TkvIntfPtr<IQLSettings>(new TkvSettings);
    kvgSettings = kvgSettingsStore.Get();
    kvgSqlTunnel = new TkvSqlTunnelNexus;

    TqlDBServices& services = qlDBServices();
    services.ServerNow = [] { return ServerNow(); };
    services.Broker = []() -> TBroker* {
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
}

void QuillaryDatabaseFinalize()
{
    if (!gInitialized)
        return;
    qlDBServices() = TqlDBServices();
    kvgDatabase = nullptr;
    delete kvgSqlTunnel;
    kvgSqlTunnel = nullptr;
    if (kvgSettings == kvgSettingsStore.Get())
        kvgSettings = nullptr;
    kvgSettingsStore = nullptr;
    gInitialized = false;
}
