#include "EngineTestSupport.h"

#include "Broker.h"
#include "PostgresBroker.h"
#include "SqliteBroker.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs one command on the server's "postgres" database (creating and
// dropping databases cannot run inside them).
bool AdminCommand(const QuillaryTest::TPostgresConnection& c, const QString& aSql, QString* aError)
{
    const QString name = QStringLiteral("quillary-test-admin");
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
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
                *aError = q.lastError().text() + QStringLiteral(" in ") + aSql;
        } else if (aError) {
            *aError = db.lastError().text();
        }
    }
    // No connection outlives the command (nor, so, the application).
    QSqlDatabase::removeDatabase(name);
    return ok;
}

int gDatabaseCounter = 0;

} // namespace

std::string EngineName(const ::testing::TestParamInfo<TTestEngine>& aInfo)
{
    return aInfo.param == TTestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

TScratchDatabase::~TScratchDatabase()
{
    Drop();
}

bool TScratchDatabase::Create(TTestEngine aEngine, const QString& aPrefix, QString* aReason)
{
    Drop();
    fEngine = aEngine;
    if (aEngine == TTestEngine::SQLite) {
        fFolder = QuillaryTest::NewTempFolder(aPrefix);
        return true;
    }
    fConnection = QuillaryTest::PostgresConnection();
    if (!fConnection.Available) {
        if (aReason)
            *aReason = fConnection.Reason;
        return false;
    }
    const QString name = QStringLiteral("%1_%2_%3").arg(aPrefix).arg(QCoreApplication::applicationPid()).arg(++gDatabaseCounter);
    QString error;
    if (!AdminCommand(fConnection, QStringLiteral("CREATE DATABASE ") + name, &error)) {
        ADD_FAILURE() << "Cannot create the test database: " << error.toStdString();
        if (aReason)
            *aReason = error;
        return false;
    }
    fDatabaseName = name;
    return true;
}

void TScratchDatabase::Drop()
{
    if (fDatabaseName.isEmpty())
        return;
    QString error;
    if (!AdminCommand(fConnection, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(fDatabaseName), &error))
        ADD_FAILURE() << "Cannot drop the test database: " << error.toStdString();
    fDatabaseName.clear();
}

QString TScratchDatabase::SqliteFile() const
{
    return QDir(fFolder).filePath(QStringLiteral("test.db"));
}

std::unique_ptr<TBroker> TScratchDatabase::NewBroker(TPersistentModel* aModel) const
{
    std::unique_ptr<TBroker> b;
    if (IsPostgres())
        b = std::make_unique<TPostgresBroker>(fConnection.Host, fConnection.Port, fDatabaseName, fConnection.User,
                                              fConnection.Password, aModel);
    else
        b = std::make_unique<TSqliteBroker>(SqliteFile(), aModel);
    b->Connect();
    return b;
}
