/*
 * Learns from a key=value file how to reach a PostgreSQL server, then creates numbered databases
 * there on request. The constructor picks the file: the one the environment names, or the
 * connection.ini in the folder given to the cluster script. Without a line Available=true,
 * NewDatabase() returns null, and fReason holds what the file or a failed step reported.
 */
#include "BenchPostgres.h"

#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresConnection.h"
#include "PostgresQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace {

const QString kClusterScript = QStringLiteral(QUILLARY_SOURCE_DIR "/tests/support/pg-cluster");

} // namespace

TBenchPostgres::TBenchPostgres(const QString& aFolder)
{
    const QString file = qEnvironmentVariable("QUILLARY_PG_CONNECTION_FILE");
    if (!file.isEmpty()) {
        ReadConnection(file);
        return;
    }
    // Set only on this path, so the destructor leaves a server from the environment running.
    fClusterDir = aFolder;
    // execute() waits for the script to end, so the file is read only afterwards.
    QProcess::execute(kClusterScript, {QStringLiteral("start"), fClusterDir});
    ReadConnection(fClusterDir + QStringLiteral("/connection.ini"));
}

TBenchPostgres::~TBenchPostgres()
{
    if (!fClusterDir.isEmpty())
        QProcess::execute(kClusterScript, {QStringLiteral("stop"), fClusterDir});
}

void TBenchPostgres::ReadConnection(const QString& aFile)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fReason = QStringLiteral("cannot read ") + aFile;
        return;
    }
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Only the first = separates, so Password=a=b yields the value a=b.
        const QString key = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("Available"))
            fAvailable = value == QLatin1String("true");
        else if (key == QLatin1String("Host"))
            fHost = value;
        else if (key == QLatin1String("Port"))
            fPort = value.toInt();
        else if (key == QLatin1String("User"))
            fUser = value;
        else if (key == QLatin1String("Password"))
            fPassword = value;
        else if (key == QLatin1String("Reason"))
            fReason = value;
    }
}

std::unique_ptr<TBroker> TBenchPostgres::NewDatabase(TPersistentModel* aModel)
{
    if (!fAvailable)
        return nullptr;
    // The name is made here, never taken from outside.
    const QString name = QStringLiteral("bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++fDatabases);
    bool made = false;
    try {
        TPgConnection admin;
        // CREATE DATABASE has to be sent over a connection to an existing database, here postgres.
        admin.Open({fHost, fPort, QStringLiteral("postgres"), fUser, fPassword, QString()});
        // A database name cannot be a bound parameter, so it is joined into the text.
        PgExecute(admin, QStringLiteral("CREATE DATABASE ") + name);
        made = true;
    } catch (const EPersistenceError&) {
    }
    if (!made) {
        fReason = QStringLiteral("cannot create the database ") + name;
        return nullptr;
    }
    auto broker = std::make_unique<TPostgresBroker>(fHost, fPort, name, fUser, fPassword, aModel);
    broker->Connect();
    return broker;
}
