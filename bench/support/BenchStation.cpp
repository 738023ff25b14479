/*
 * Creates a station's database module, publishes it through two globals, and takes it down again.
 * A server exists only after a successful StartServer.
 */
#include "BenchStation.h"

#include "BenchRun.h"
#include "TestServer.h"
#include "kvDBIntf.h"
#include "kvDM_DB.h"
#include "kvSecretStore.h"

#include <QCoreApplication>
#include <QDir>

TBenchStation::TBenchStation(const TBenchRun& aRun)
    : fDB(new TDM_DB), fShop(aRun.Folder(QStringLiteral("shop")))
{
    kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
    DM_DB = fDB;
}

TBenchStation::~TBenchStation()
{
    Close();
}

QString TBenchStation::StartServer(QString& aError)
{
    if (!TTestServer::PostgresInstalled()) {
        aError = QStringLiteral("PostgreSQL 15 is not installed");
        return QString();
    }
    if (qEnvironmentVariableIsEmpty("QUILLARY_BIN_DIR"))
        qputenv("QUILLARY_BIN_DIR", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"))
                                        .absolutePath()
                                        .toLocal8Bit());
    fServer = std::make_unique<TTestServer>();
    // A server that failed to start is dropped at once, so fServer is set only for one that
    // started.
    if (!fServer->Start(aError)) {
        fServer.reset();
        return QString();
    }
    kvSetServerAccessSecret(fServer->Secret());
    kvSetServerFingerprint(fServer->Fingerprint());
    return fServer->ServerPath();
}

void TBenchStation::Close()
{
    // Clearing fDB makes a second call harmless: the destructor calls Close again after an
    // explicit one.
    if (fDB) {
        fDB->Disconnect(false);
        if (DM_DB == fDB)
            DM_DB = nullptr;
        fDB = nullptr;
        kvgDatabase = nullptr;
    }
    // The server goes last, after the module has disconnected from its database.
    fServer.reset();
}
