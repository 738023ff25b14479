/*
 * Runs a private PostgreSQL cluster below the configured data folder and opens connections to it
 * through a Unix socket. Start creates the cluster when PG_VERSION is missing, stops a server left
 * running, rewrites settings, certificate and access rules, and then launches pg_ctl.
 * PrepareShopDatabase needs that running server, and OpenShopConnection needs the role and
 * database it makes. When the process runs as root, the PostgreSQL tools run as another system
 * user, so the files and folders made for them are handed over to that user. Stopping waits for
 * the server process itself to end.
 */
#include "kvPgCluster.h"

#include "PersistenceError.h"
#include "PostgresConnection.h"
#include "PostgresQuery.h"
#include "PostgresValues.h"
#include "kvError.h"
#include "kvSecretStore.h"
#include "kvServerPorts.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Serves both as initdb's superuser name and as the login of OpenAdminConnection. An existing
// cluster keeps the name it was created with, so after a change here the administrator's login to
// it would fail.
const QString kAdminUser = QStringLiteral("postgres");

// Keeps the end of a tool's output and makes one line of it for an error message. With aCount 5,
// seven lines lose their first two; blank text gives an empty string.
QString LastLines(const QString& aText, int aCount = 5)
{
    QStringList lines = aText.trimmed().split(QLatin1Char('\n'));
    while (lines.size() > aCount)
        lines.removeFirst();
    return lines.join(QLatin1Char(' '));
}

// Runs a statement with its values sent apart from its text.
QSqlQuery Exec(TPgConnection& aDb, const QString& aSql, const QVariantList& aParams = {})
{
    try {
        return PgExecute(aDb, aSql, aParams, false);
    } catch (const EPersistenceError& e) {
        // The database layer's exception type stops here, so a failed statement reaches the caller
        // as the same EkvError that a failed tool raises.
        throw EkvError(QStringLiteral("PostgreSQL: %1").arg(e.Message()));
    }
}

// Runs a statement that PostgreSQL builds itself from bound values (DDL takes
// no parameters; format() quotes the names and texts).
void ExecFormatted(TPgConnection& aDb, const QString& aFormat, const QVariantList& aParams)
{
    // aFormat is an SQL string literal, quotes included, and goes into the text as it stands, so
    // it must come from the code and not from a setting. format() accepts arguments of any type,
    // which leaves PostgreSQL unable to infer the type of a bare parameter; the cast settles it.
    // Two values give SELECT format('...', ?::text, ?::text).
    QStringList marks;
    for (int i = 0; i < aParams.size(); ++i)
        marks << QStringLiteral("?::text");
    // The inner block ends the building query before the statement it produced runs on the same
    // connection.
    QString statement;
    {
        QSqlQuery build = Exec(aDb, QStringLiteral("SELECT format(%1, %2)").arg(aFormat, marks.join(QStringLiteral(", "))),
                               aParams);
        if (!build.next())
            throw EkvError(QStringLiteral("PostgreSQL did not build the statement"));
        statement = build.value(0).toString();
    }
    Exec(aDb, statement);
}

// When process aPid started, in clock ticks after the machine's start: with
// its id it names the process, which no later process with the same id
// shares. Empty when no such process runs (one that has ended and waits for
// its parent to collect it runs no more).
QByteArray RunningSince(qint64 aPid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
    if (aPid <= 0 || !stat.open(QIODevice::ReadOnly))
        return QByteArray();
    // The name in parentheses may hold blanks: the fields after it count.
    const QByteArray text = stat.readAll();
    // Cutting after the last parenthesis copes with names that hold one themselves: "812 (a) b) S
    // 1 ..." leaves "S 1 ...". The state is the third field of the whole line and so index 0 here;
    // the start time is the twenty-second, so index 19. value() gives an empty array when the line
    // is too short.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const QByteArray state = fields.value(0);
    return state == "Z" || state == "X" ? QByteArray() : fields.value(19);
}

} // namespace

TkvPgCluster::TkvPgCluster(const TkvServerConfig& aConfig)
    : fConfig(aConfig)
{
}

TkvPgCluster::~TkvPgCluster()
{
    // An exception leaving a destructor would end the program, so a failed stop is logged instead.
    try {
        Stop();
    } catch (const EkvError& e) {
        qWarning("%s", qPrintable(e.Message()));
    }
}

QString TkvPgCluster::ClusterFolder() const
{
    return QDir(fConfig.DataFolder).filePath(QStringLiteral("pgdata"));
}

// PostgreSQL puts its socket file here, and Linux limits the full path of a socket to 107 bytes,
// so a deeply nested data folder can keep the server from starting.
QString TkvPgCluster::SocketFolder() const
{
    return QDir(fConfig.DataFolder).filePath(QStringLiteral("pgrun"));
}

QString TkvPgCluster::LogFile() const
{
    return QDir(fConfig.DataFolder).filePath(QStringLiteral("pglog/postgresql.log"));
}

bool TkvPgCluster::IsInitialized() const
{
    // The folder alone proves nothing, because Initialize creates it before initdb runs;
    // PG_VERSION is written by initdb.
    return QFile::exists(QDir(ClusterFolder()).filePath(QStringLiteral("PG_VERSION")));
}

bool TkvPgCluster::AsOtherUser() const
{
    // PostgreSQL refuses to run as root, so a root process must start it under another account.
    // Otherwise everything runs as the current user and no ownership changes.
    return ::geteuid() == 0;
}

// Runs one PostgreSQL tool to its end and returns its exit code, or -1 when it crashed, so a
// comparison with 0 covers both. A tool that cannot be started or exceeds aTimeoutMS raises
// EkvError instead. aOutput may be null; it receives standard output and standard error mixed.
int TkvPgCluster::RunTool(const QString& aTool, const QStringList& aArguments, QString* aOutput, int aTimeoutMS) const
{
    const QString tool = QDir(fConfig.PostgresBin).filePath(aTool);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(fConfig.DataFolder);
    // The "--" ends runuser's own options, so that arguments such as -D reach the tool.
    if (AsOtherUser())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), fConfig.PostgresUser,
                                                             QStringLiteral("--"), tool}
                                                     + aArguments);
    else
        process.start(tool, aArguments);
    if (!process.waitForStarted(30000))
        throw EkvError(QStringLiteral("Cannot run %1: %2").arg(tool, process.errorString()));
    // pg_ctl leaves PostgreSQL running with our output channel: stop
    // reading once the tool itself has ended.
    if (!process.waitForFinished(aTimeoutMS)) {
        process.kill();
        process.waitForFinished(5000);
        throw EkvError(QStringLiteral("%1 did not finish in time").arg(aTool));
    }
    if (aOutput)
        *aOutput = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TkvPgCluster::EnsureSystemUser() const
{
    if (!AsOtherUser() || ::getpwnam(fConfig.PostgresUser.toLocal8Bit().constData()))
        return;
    QProcess useradd;
    useradd.setProcessChannelMode(QProcess::MergedChannels);
    useradd.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                              QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                              fConfig.PostgresUser});
    useradd.waitForFinished(60000);
    // Success is judged by whether the account now exists, not by the exit code. That also covers
    // a useradd that could not be started.
    if (!::getpwnam(fConfig.PostgresUser.toLocal8Bit().constData()))
        throw EkvError(QStringLiteral("Cannot create the system user %1: %2")
                           .arg(fConfig.PostgresUser, LastLines(QString::fromLocal8Bit(useradd.readAll()))));
}

void TkvPgCluster::GiveToClusterUser(const QString& aPath) const
{
    if (!AsOtherUser())
        return;
    // The account is looked up by name, so EnsureSystemUser must have run first on a new machine.
    // A missing user and a refused chown raise the same error.
    const passwd* user = ::getpwnam(fConfig.PostgresUser.toLocal8Bit().constData());
    if (!user || ::chown(QFile::encodeName(aPath).constData(), user->pw_uid, user->pw_gid) != 0)
        throw EkvError(QStringLiteral("Cannot give %1 to the system user %2").arg(aPath, fConfig.PostgresUser));
}

void TkvPgCluster::MakeOwnedFolder(const QString& aPath) const
{
    // mkpath also succeeds for an existing folder, so Start sets the mode (0700) and owner of the
    // socket and log folders again each time.
    if (!QDir().mkpath(aPath))
        throw EkvError(QStringLiteral("Cannot create the folder %1").arg(aPath));
    QFile::setPermissions(aPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GiveToClusterUser(aPath);
}

// Start must have made the socket folder before this, since the password file is written there.
// The file cannot lie in the cluster folder, because initdb refuses a folder that is not empty.
void TkvPgCluster::Initialize()
{
    MakeOwnedFolder(ClusterFolder());
    // The administrator's password reaches initdb through a file only the
    // cluster's user can read, removed at once.
    const QString passwordFile = QDir(SocketFolder()).filePath(QStringLiteral(".initdb-password"));
    kvWritePrivateFile(passwordFile, fConfig.AdminPassword + '\n');
    GiveToClusterUser(passwordFile);
    QString output;
    const int code = RunTool(QStringLiteral("initdb"),
                             {QStringLiteral("-D"), ClusterFolder(), QStringLiteral("-U"), kAdminUser,
                              QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth-local=scram-sha-256"),
                              QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                              QStringLiteral("--locale=C")},
                             &output);
    QFile::remove(passwordFile);
    if (code != 0) {
        // Leave no half-made cluster for the next start to trip over.
        QDir(ClusterFolder()).removeRecursively();
        throw EkvError(QStringLiteral("initdb failed: %1").arg(LastLines(output)));
    }
    // Appended once, when the cluster is made, and at the end of the file: PostgreSQL takes the
    // last value of a setting given twice, so the included file wins over initdb's defaults. The
    // relative name is looked up beside postgresql.conf, where WriteSettings puts the file.
    QFile conf(QDir(ClusterFolder()).filePath(QStringLiteral("postgresql.conf")));
    if (!conf.open(QIODevice::Append | QIODevice::Text)
        || conf.write("\n# The multi-user server's own settings, rewritten at each start.\n"
                      "include_if_exists = 'quillary-server.conf'\n")
               < 0)
        throw EkvError(QStringLiteral("Cannot write %1").arg(conf.fileName()));
}

// The port, listen addresses and socket folder take effect only when PostgreSQL starts, so Start
// calls this after stopping a leftover server and before launching the new one.
void TkvPgCluster::WriteSettings() const
{
    const QString listen = fConfig.ListenAddress;
    for (const QChar c : listen)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('*')
              || c == QLatin1Char(',') || c == QLatin1Char('-')))
            throw EkvError(QStringLiteral("\"%1\" is not a listen address").arg(listen));
    // The port is also part of the socket file's name, so Open must pass the same port although it
    // connects through the folder. The certificate and key names are relative to the cluster
    // folder and must match those in InstallCertificate.
    const QString text = QStringLiteral("port = %1\n"
                                        "listen_addresses = '%2'\n"
                                        "unix_socket_directories = '%3'\n"
                                        "password_encryption = 'scram-sha-256'\n"
                                        "max_connections = 200\n"
                                        "ssl = on\n"
                                        "ssl_cert_file = 'quillary-server.crt'\n"
                                        "ssl_key_file = 'quillary-server.key'\n"
                                        "ssl_min_protocol_version = 'TLSv1.2'\n")
                             .arg(fConfig.DatabasePort)
                             .arg(listen, SocketFolder());
    const QString file = QDir(ClusterFolder()).filePath(QStringLiteral("quillary-server.conf"));
    kvWritePrivateFile(file, text.toUtf8());
    GiveToClusterUser(file);
    InstallCertificate();
    WriteAccessRules();
}

void TkvPgCluster::InstallCertificate() const
{
    // PostgreSQL reads its own copies: the key must belong to the cluster's
    // user and be readable by it alone.
    const TkvTlsIdentity identity = fConfig.TlsIdentity();
    const QString certificate = QDir(ClusterFolder()).filePath(QStringLiteral("quillary-server.crt"));
    const QString key = QDir(ClusterFolder()).filePath(QStringLiteral("quillary-server.key"));
    kvWritePrivateFile(certificate, identity.Certificate.toPem());
    GiveToClusterUser(certificate);
    kvWritePrivateFile(key, identity.Key.toPem());
    GiveToClusterUser(key);
}

void TkvPgCluster::WriteAccessRules() const
{
    // Quotes take away the special meaning a word has in pg_hba.conf: "all" in quotes matches a
    // database of that name, not every database. A quote or line break inside a name would break
    // the rule apart, hence the check, which raises before the file is written.
    auto name = [](const QString& aName) {
        for (const QChar c : aName)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
                throw EkvError(QStringLiteral("\"%1\" is not a role or database name the server accepts").arg(aName));
        return QStringLiteral("\"%1\"").arg(aName);
    };
    const QString database = name(fConfig.DatabaseName), role = name(fConfig.RoleName);
    QString text = QStringLiteral("# The access rules of the multi-user server, rewritten at each start.\n"
                                  "# The server itself, through the socket folder:\n"
                                  "local all all scram-sha-256\n"
                                  "# The shop's stations: encrypted, SCRAM, the shop's role on its database only.\n");
    // PostgreSQL applies the first rule that matches and refuses a connection that matches none. A
    // network connection without TLS, from another network or for another role is therefore turned
    // away, and an empty list leaves the socket as the one way in.
    for (const QString& network : fConfig.AllowedNetworks())
        text += QStringLiteral("hostssl %1 %2 %3 scram-sha-256\n").arg(database, role, network);
    const QString file = QDir(ClusterFolder()).filePath(QStringLiteral("pg_hba.conf"));
    kvWritePrivateFile(file, text.toUtf8());
    GiveToClusterUser(file);
}

bool TkvPgCluster::IsRunning() const
{
    // Without the pid file no tool needs to run. A file left by a crash is no proof of a running
    // server, so pg_ctl status decides, exiting with 0 when there is one.
    if (!QFile::exists(QDir(ClusterFolder()).filePath(QStringLiteral("postmaster.pid"))))
        return false;
    return RunTool(QStringLiteral("pg_ctl"), {QStringLiteral("status"), QStringLiteral("-D"), ClusterFolder()}) == 0;
}

void TkvPgCluster::Start()
{
    TkvServerConfig::CheckDataFolder(fConfig.DataFolder);
    if (!QFileInfo::exists(QDir(fConfig.PostgresBin).filePath(QStringLiteral("initdb"))))
        throw EkvError(QStringLiteral("PostgreSQL 15 is not installed: %1 has no initdb").arg(fConfig.PostgresBin));
    // The order of the steps from here matters: the user must exist before folders are given to
    // it, and the socket folder before Initialize writes its password file there.
    EnsureSystemUser();
    if (AsOtherUser()) {
        // The cluster's user must pass through the data folder, but not
        // read it (the settings file stays the server's own).
        QFile::setPermissions(fConfig.DataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                      | QFileDevice::ExeOther);
    }
    MakeOwnedFolder(SocketFolder());
    MakeOwnedFolder(QFileInfo(LogFile()).path());
    if (!IsInitialized())
        Initialize();
    // A cluster left behind by a server that was killed: stop it, so that
    // it starts again with this run's settings.
    if (IsRunning())
        StopRunning();
    WriteSettings();
    // What this start adds to the log (pg_ctl appends).
    const qint64 logStart = QFileInfo(LogFile()).size();
    QString output;
    const int code = RunTool(QStringLiteral("pg_ctl"),
                             {QStringLiteral("start"), QStringLiteral("-D"), ClusterFolder(), QStringLiteral("-w"),
                              QStringLiteral("-t"), QStringLiteral("90"), QStringLiteral("-l"), LogFile()},
                             &output);
    if (code != 0) {
        QFile log(LogFile());
        log.open(QIODevice::ReadOnly | QIODevice::Text);
        // Skipping the older entries keeps an earlier run's "Address already in use" from being
        // taken for this one's. If the log held 5000 bytes before the start, reading begins at
        // byte 5000; a log that did not exist yet counted as 0.
        log.seek(logStart);
        const QString tail = QString::fromUtf8(log.readAll());
        // The cluster speaks the C locale: its messages are the system's own.
        if (tail.contains(QLatin1String("Address already in use")))
            throw EkvPortInUse(QStringLiteral("PostgreSQL cannot listen on port %1: another program uses it.")
                                   .arg(fConfig.DatabasePort));
        throw EkvError(QStringLiteral("PostgreSQL did not start: %1 %2").arg(LastLines(output), LastLines(tail, 3)));
    }
    // Set once pg_ctl has reported success, so Stop and the destructor leave alone a server that
    // this object did not launch.
    fStarted = true;
}

qint64 TkvPgCluster::PostmasterId() const
{
    // The first line of postmaster.pid is the process id. A file that cannot be opened gives 0,
    // for which RunningSince returns an empty value, and StopRunning then skips its wait.
    QFile pid(QDir(ClusterFolder()).filePath(QStringLiteral("postmaster.pid")));
    return pid.open(QIODevice::ReadOnly) ? pid.readLine().trimmed().toLongLong() : 0;
}

void TkvPgCluster::Stop()
{
    if (!fStarted)
        return;
    // Cleared before the attempt: if StopRunning throws, a later Stop, the destructor's included,
    // returns at once.
    fStarted = false;
    StopRunning();
}

void TkvPgCluster::StopRunning() const
{
    // pg_ctl reports the stop once postmaster.pid is gone, which PostgreSQL
    // removes on its way out, before its server process has ended.
    const qint64 postmaster = PostmasterId();
    // Taken while the server still runs, because the pid file that names the process is gone
    // afterwards.
    const QByteArray since = RunningSince(postmaster);
    QString output;
    // The "fast" mode ends open sessions and rolls back their transactions instead of waiting for
    // the clients to leave.
    if (RunTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("stop"), QStringLiteral("-D"), ClusterFolder(), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("90")},
                &output)
        != 0)
        throw EkvError(QStringLiteral("PostgreSQL did not stop: %1").arg(LastLines(output)));
    const QDeadlineTimer deadline(ExitWaitMS);
    // The start time is compared as well as the id, so the wait also ends when the id has passed
    // to a new process. An empty value means that no process was found before the stop and there
    // is nothing to wait for.
    while (!since.isEmpty() && RunningSince(postmaster) == since) {
        if (deadline.hasExpired())
            throw EkvError(QStringLiteral("PostgreSQL did not stop: its server process %1 still runs %2 ms after "
                                          "pg_ctl reported it stopped.")
                               .arg(postmaster)
                               .arg(ExitWaitMS));
        QThread::msleep(10);
    }
}

// Computes the SCRAM-SHA-256 verifier on this side, so that a role can be given its password
// without the password appearing in a statement. The same password and salt give the same text.
QString TkvPgCluster::ScramVerifier(const QByteArray& aPassword, const QByteArray& aSalt)
{
    const int iterations = 4096;
    // The 32 bytes asked for are the length of a SHA-256 digest, as SCRAM requires. In the two
    // HMAC calls below, the label is the message and this salted password is the key.
    const QByteArray salted =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, aPassword, aSalt, iterations, 32);
    const QByteArray clientKey =
        QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha256);
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey =
        QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha256);
    // PostgreSQL recognises this layout in a PASSWORD clause and stores it as it stands instead of
    // hashing it again: SCRAM-SHA-256$4096:salt$stored key:server key, the last three in Base64.
    // The iteration count must be the one used in the derivation, since clients repeat it at
    // login.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(aSalt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

// Connects through the socket folder, so the "local" rule from WriteAccessRules applies and a
// password is still required. The caller owns the connection; when opening fails, it is destroyed
// as the exception leaves.
std::unique_ptr<TPgConnection> TkvPgCluster::Open(const QString& aUser, const QByteArray& aPassword,
                                                  const QString& aDatabase) const
{
    auto connection = std::make_unique<TPgConnection>();
    try {
        connection->Open({SocketFolder(), int(fConfig.DatabasePort), aDatabase, aUser, QString::fromUtf8(aPassword),
                          QString()});
    } catch (const EPersistenceError& e) {
        throw EkvError(QStringLiteral("Cannot reach the database %1 as %2: %3").arg(aDatabase, aUser, e.Message()));
    }
    return connection;
}

std::unique_ptr<TPgConnection> TkvPgCluster::OpenAdminConnection() const
{
    // A new cluster holds the database "postgres" from the start, so this login works before the
    // shop's database exists.
    return Open(kAdminUser, fConfig.AdminPassword, QStringLiteral("postgres"));
}

std::unique_ptr<TPgConnection> TkvPgCluster::OpenShopConnection() const
{
    // The secret works as the password because PrepareShopDatabase stored its verifier for this
    // role; that must have happened before the first call.
    std::unique_ptr<TPgConnection> connection = Open(fConfig.RoleName, fConfig.Secret, fConfig.DatabaseName);
    // A station's lock or a runaway statement holds the server's work up for
    // a bounded time only.
    try {
        // SET takes no bound parameters, so the numbers are put into the text. They apply to this
        // session alone, so every new shop connection needs them again.
        PgExecute(*connection, QStringLiteral("SET lock_timeout = %1").arg(LockTimeoutMS));
        PgExecute(*connection, QStringLiteral("SET statement_timeout = %1").arg(StatementTimeoutMS));
    } catch (const EPersistenceError& e) {
        throw EkvError(
            QStringLiteral("Cannot set the time-outs of the database %1: %2").arg(fConfig.DatabaseName, e.Message()));
    }
    return connection;
}

// Can be repeated at any time while the cluster runs: the role is created or altered, the database
// is created when absent and otherwise left as it is. The role comes first because CREATE DATABASE
// names it as the owner.
void TkvPgCluster::PrepareShopDatabase()
{
    const std::unique_ptr<TPgConnection> admin = OpenAdminConnection();
    TPgConnection& db = *admin;
    QByteArray salt(16, Qt::Uninitialized);
    // fillRange counts in 32-bit numbers, so the 16 bytes are filled as 16 / 4 = 4 of them.
    // Another salt length must stay a multiple of 4, or its last bytes would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    // The verifier is made anew on each call, so a changed secret takes effect for the role the
    // next time this runs.
    const QString verifier = ScramVerifier(fConfig.Secret, salt);
    bool roleExists = false, databaseExists = false;
    {
        roleExists = Exec(db, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {fConfig.RoleName}).next();
        databaseExists =
            Exec(db, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {fConfig.DatabaseName}).next();
    }
    // The secret itself never reaches PostgreSQL, only its verifier.
    ExecFormatted(db,
                  roleExists ? QStringLiteral("'ALTER ROLE %I LOGIN PASSWORD %L'")
                             : QStringLiteral("'CREATE ROLE %I LOGIN PASSWORD %L'"),
                  {fConfig.RoleName, verifier});
    // Inside the SQL literal the doubled quotes stand for single ones, so format() yields ENCODING
    // 'UTF8'. template0 keeps out anything that was added to template1, the default template.
    if (!databaseExists)
        ExecFormatted(db, QStringLiteral("'CREATE DATABASE %I OWNER %I ENCODING ''UTF8'' TEMPLATE template0'"),
                      {fConfig.DatabaseName, fConfig.RoleName});
}
