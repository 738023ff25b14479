#include "ModelTestSupport.h"

#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "PostgresBroker.h"
#include "QuillaryTest.h"
#include "SqliteBroker.h"
#include "qlboServices.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool AdminExec(const QuillaryTest::TPostgresConnection& c, const QString& aSql, QString* aError)
{
    const QString name = QStringLiteral("quillary-test-admin");
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(c.Host);
        db.setPort(c.Port);
        db.setUserName(c.User);
        db.setPassword(c.Password);
        db.setDatabaseName(QStringLiteral("postgres"));
        ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(aSql);
            if (!ok && aError)
                *aError = q.lastError().text();
        } else if (aError) {
            *aError = db.lastError().text();
        }
    }
    return ok;
}

} // namespace

std::string EngineName(const ::testing::TestParamInfo<TTestEngine>& aInfo)
{
    return aInfo.param == TTestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void ModelDbTest::SetUp()
{
    if (GetParam() == TTestEngine::SQLite) {
        fBroker = std::make_unique<TSqliteBroker>(QuillaryTest::NewTempFolder(QStringLiteral("model"))
                                                  + QStringLiteral("/test.sqlite"));
    } else {
        const auto c = QuillaryTest::PostgresConnection();
        if (!c.Available) {
            if (QuillaryTest::PostgresRequired())
                FAIL() << "PostgreSQL is required: " << c.Reason.toStdString();
            GTEST_SKIP() << "PostgreSQL is not available: " << c.Reason.toStdString();
        }
        static int counter = 0;
        fPgDatabase = QStringLiteral("qlmodel_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        QString error;
        ASSERT_TRUE(AdminExec(c, QStringLiteral("CREATE DATABASE %1").arg(fPgDatabase), &error)) << error.toStdString();
        fBroker = std::make_unique<TPostgresBroker>(c.Host, c.Port, fPgDatabase, c.User, c.Password);
    }
    fBroker->Connect();
    TBroker::SetDefault(fBroker.get());
    TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
    ASSERT_EQ(builder.Build(), 0);
}

void ModelDbTest::TearDown()
{
    if (fBroker) {
        fBroker->Disconnect();
        if (TBroker::Default() == fBroker.get())
            TBroker::SetDefault(nullptr);
        fBroker.reset();
    }
    if (!fPgDatabase.isEmpty())
        AdminExec(QuillaryTest::PostgresConnection(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(fPgDatabase),
                  nullptr);
}

int ModelDbTest::RowCount(const QString& aTable, const QString& aWhere, const QVariantList& aParams)
{
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                                       .arg(aTable, aWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + aWhere),
                                   aParams);
    return q.next() ? q.value(0).toInt() : -1;
}

void ModelDbTest::AgeRows(const QString& aTable, int aSeconds)
{
    fBroker->Execute(QStringLiteral("UPDATE %1 SET ModifiedDateTime=?").arg(aTable),
                     {fBroker->BindDateTime(QDateTime::currentDateTime().addSecs(-aSeconds))});
}
