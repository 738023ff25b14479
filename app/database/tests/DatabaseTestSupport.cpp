#include "DatabaseTestSupport.h"

#include "Broker.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"

#include <QSqlQuery>

void DatabaseTest::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("qldb"));
    if (IsPostgres()) {
        const auto& c = fDatabase.Connection();
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), c.User);
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), fDatabase.DatabaseName());
        kvSetServerAccessSecret(c.Password.toUtf8());
        fPath = QStringLiteral("shop-server@%1:%2").arg(c.Host).arg(c.Port);
    } else {
        fPath = fDatabase.Folder();
    }
    fDB = new TDM_DB;
    // The test's server is PostgreSQL alone, without the multi-user service.
    fDB->OnConnectMultiUserService = nullptr;
    fDB->OnIsMultiUserServiceConnected = nullptr;
    fDB->OnDisconnectMultiUserService = nullptr;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
    DM_DB = fDB;
}

void DatabaseTest::TearDown()
{
    if (fDB) {
        fDB->Disconnect(false);
        kvgDatabase = nullptr; // frees the module
        fDB = nullptr;
    }
    fDatabase.Drop();
}

QVariant DatabaseTest::Scalar(const QString& aSql, const QVariantList& aParams)
{
    QSqlQuery q = fDB->Broker()->Execute(aSql, aParams);
    return q.next() ? q.value(0) : QVariant();
}
