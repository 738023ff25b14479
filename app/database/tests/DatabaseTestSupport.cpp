#include "DatabaseTestSupport.h"

#include "Broker.h"
#include "QuillaryTest.h"
#include "kvRegistry.h"
#include "kvUtils.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool AdminExec(const QuillaryTest::TPostgresConnection& c, const QString& aSql)
{
    const QString name = QStringLiteral("quillary-db-test-admin");
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(c.Host);
    db.setPort(c.Port);
    db.setUserName(c.User);
    db.setPassword(c.Password);
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.open())
        return false;
    QSqlQuery q(db);
    return q.exec(aSql);
}

} // namespace

std::string EngineName(const ::testing::TestParamInfo<TTestEngine>& aInfo)
{
    return aInfo.param == TTestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void DatabaseTest::SetUp()
{
    if (IsPostgres()) {
        const auto c = QuillaryTest::PostgresConnection();
        if (!c.Available) {
            if (QuillaryTest::PostgresRequired())
                FAIL() << "PostgreSQL is required: " << c.Reason.toStdString();
            GTEST_SKIP() << "PostgreSQL is not available: " << c.Reason.toStdString();
        }
        static int counter = 0;
        fPgDatabase = QStringLiteral("qldb_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        ASSERT_TRUE(AdminExec(c, QStringLiteral("CREATE DATABASE %1").arg(fPgDatabase)));
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), c.User);
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), fPgDatabase);
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerPassword"),
                         c.Password.isEmpty() ? QString() : QString::fromUtf8(kvEncryptString(c.Password.toUtf8())));
        fPath = QStringLiteral("shop-server@%1:%2").arg(c.Host).arg(c.Port);
    } else {
        fPath = QuillaryTest::NewTempFolder(QStringLiteral("data"));
    }
    fDB = new TDM_DB;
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
    if (!fPgDatabase.isEmpty())
        AdminExec(QuillaryTest::PostgresConnection(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(fPgDatabase));
}

QVariant DatabaseTest::Scalar(const QString& aSql, const QVariantList& aParams)
{
    QSqlQuery q = fDB->Broker()->Execute(aSql, aParams);
    return q.next() ? q.value(0) : QVariant();
}
