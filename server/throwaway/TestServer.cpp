#include "TestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// When process aPid started, in clock ticks after the machine's start: with
// its id it names the process, which no later process with the same id
// shares. Empty when there is no such process.
QByteArray ProcessStart(qint64 aPid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
    if (aPid <= 0 || !stat.open(QIODevice::ReadOnly))
        return QByteArray();
    // The name in parentheses may hold blanks: the fields after it count.
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(19);
}

// Records process aPid as aName in aFolder, for the clean-up of folders
// whose test program is gone: its id in aName.pid, when it started in
// aName.started.
void Record(const QString& aFolder, const QString& aName, qint64 aPid)
{
    QFile id(QDir(aFolder).filePath(aName + QStringLiteral(".pid")));
    if (id.open(QIODevice::WriteOnly | QIODevice::Truncate))
        id.write(QByteArray::number(aPid));
    QFile started(QDir(aFolder).filePath(aName + QStringLiteral(".started")));
    if (started.open(QIODevice::WriteOnly | QIODevice::Truncate))
        started.write(ProcessStart(aPid) + '\n');
}

// Whether process aPid works in aFolder: PostgreSQL's server changes into
// its cluster's folder, which tells it from a process that took its id.
bool WorksIn(qint64 aPid, const QString& aFolder)
{
    const QString folder = QFileInfo(aFolder).canonicalFilePath();
    return aPid > 0 && !folder.isEmpty()
        && QFileInfo(QStringLiteral("/proc/%1/cwd").arg(aPid)).canonicalFilePath() == folder;
}

// The folder of quillary-server: the tests name it, a benchmark or the
// gallery finds it beside itself or in the build it came from.
QString BinDir()
{
    const QString named = qEnvironmentVariable("QUILLARY_BIN_DIR");
    if (!named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(beside).filePath(QStringLiteral("quillary-server"))))
        return beside;
    return QStringLiteral(QUILLARY_THROWAWAY_BIN_DIR);
}

// A configuration folder of its own for each station, inside the server's.
QString NewStationFolder(const QString& aServerFolder)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("station-%1").arg(counter.fetchAndAddRelaxed(1));
    QDir(aServerFolder).mkpath(name);
    return QDir(aServerFolder).filePath(name);
}

} // namespace

TTestServer::TTestServer()
    : fFolder(QStringLiteral("/tmp/quillary-server-test-XXXXXX"))
{
    // The cluster's user passes through; only we list and read.
    QFile::setPermissions(fFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    Record(fFolder.path(), QStringLiteral("owner"), QCoreApplication::applicationPid());
    fName = QStringLiteral("QuillaryServer2011-Test%1").arg(QCoreApplication::applicationPid());
    fProcess.setProcessChannelMode(QProcess::MergedChannels);
    // The server starts with the soft limit of open files a service gets by
    // default, whatever this process may have.
    fProcess.setChildProcessModifier([] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_max >= 1024) {
            limit.rlim_cur = 1024;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

TTestServer::~TTestServer()
{
    if (Running() && Terminate(SIGTERM) < 0)
        Terminate(SIGKILL);
    // A cluster whose server was killed: stop it here, when the process the
    // cluster names is still its server.
    const QString cluster = QDir(DataFolder()).filePath(QStringLiteral("pgdata"));
    QFile pidFile(QDir(cluster).filePath(QStringLiteral("postmaster.pid")));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
        if (WorksIn(postmaster, cluster) && ::kill(pid_t(postmaster), SIGQUIT) == 0) {
            QDeadlineTimer deadline(10000);
            while (::kill(pid_t(postmaster), 0) == 0 && !deadline.hasExpired())
                ::usleep(50000);
        }
    }
}

QString TTestServer::Report()
{
    QString report = QStringLiteral("The test server's output:\n") + Output();
    QFile log(QDir(DataFolder()).filePath(QStringLiteral("pglog/postgresql.log")));
    if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        report += QStringLiteral("\nThe end of its PostgreSQL log:\n") + lines.mid(qMax(0, lines.size() - 40)).join('\n');
    }
    return report;
}

QString TTestServer::DataFolder() const
{
    return QDir(fFolder.path()).filePath(QStringLiteral("data"));
}

QString TTestServer::ServerPath() const
{
    return QStringLiteral("%1@127.0.0.1:%2").arg(fName).arg(fDatabasePort);
}

bool TTestServer::PostgresInstalled()
{
    return QFileInfo::exists(QDir(kPgBin).filePath(QStringLiteral("initdb")));
}

void TTestServer::ReadOutput()
{
    fOutput += QString::fromLocal8Bit(fProcess.readAll());
}

bool TTestServer::Start(QString& aError, int aTimeoutMS)
{
    // The first start takes any free ports (the server binds them and says
    // which); a second one the ports of the first.
    fOutput.clear();
    const QStringList command =
        Command.isEmpty() ? QStringList{QDir(BinDir()).filePath(QStringLiteral("quillary-server"))} : Command;
    fProcess.start(command.first(),
                   command.mid(1) + QStringList{QStringLiteral("--data"), DataFolder(), QStringLiteral("--name"), fName, QStringLiteral("--listen"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--database-port"), QString::number(fDatabasePort),
                    QStringLiteral("--discovery-address"), QStringLiteral("127.255.255.255"),
                    QStringLiteral("--discovery-port"), QString::number(fDiscoveryPort)}
                       + ExtraArguments);
    if (!fProcess.waitForStarted(30000)) {
        aError = fProcess.errorString();
        return false;
    }
    Record(fFolder.path(), QStringLiteral("server"), fProcess.processId());
    // A first start creates the cluster: on a slow machine that takes a while.
    QDeadlineTimer deadline(aTimeoutMS);
    while (!fOutput.contains(QLatin1String("ready")) && Running() && !deadline.hasExpired()) {
        fProcess.waitForReadyRead(200);
        ReadOutput();
    }
    static const QRegularExpression ready(
        QStringLiteral("ready: database port (\\d+), service port (\\d+), discovery port (\\d+)"));
    const QRegularExpressionMatch ports = ready.match(fOutput);
    if (!ports.hasMatch()) {
        aError = QStringLiteral("the server did not get ready.\n") + Report();
        return false;
    }
    fDatabasePort = quint16(ports.captured(1).toUInt());
    fServicePort = quint16(ports.captured(2).toUInt());
    fDiscoveryPort = quint16(ports.captured(3).toUInt());
    // What the administrator hands each station.
    QProcess print;
    print.start(QDir(BinDir()).filePath(QStringLiteral("quillary-server")),
                {QStringLiteral("--data"), DataFolder(), QStringLiteral("--print-secret")});
    print.waitForFinished(60000);
    const QList<QByteArray> lines = print.readAllStandardOutput().split('\n');
    fSecret = lines.value(0).trimmed();
    fFingerprint = QString::fromLatin1(lines.value(1).trimmed());
    if (fSecret.isEmpty() || fFingerprint.isEmpty()) {
        aError = QStringLiteral("--print-secret did not print the secret and the fingerprint");
        return false;
    }
    return true;
}

std::unique_ptr<QProcess> TTestServer::StartStation(const QString& aRole, const QString& aPath) const
{
    auto station = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLARY_CONFIG_ROOT"), NewStationFolder(fFolder.path()));
    station->setProcessEnvironment(env);
    station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station->start(QDir(BinDir()).filePath(QStringLiteral("../tests/quillary-test-station")),
                   {aRole, aPath.isEmpty() ? ServerPath() : aPath});
    station->write(Secret() + '\n' + Fingerprint().toLatin1() + '\n');
    return station;
}

QString TTestServer::WaitForLine(QProcess& aStation, const QString& aPrefix, int aTimeoutMS)
{
    QDeadlineTimer deadline(aTimeoutMS);
    while (!deadline.hasExpired()) {
        while (aStation.canReadLine()) {
            const QString line = QString::fromUtf8(aStation.readLine()).trimmed();
            if (line.startsWith(aPrefix) || line.startsWith(QLatin1String("ERROR")))
                return line;
        }
        if (aStation.state() == QProcess::NotRunning)
            return QString();
        aStation.waitForReadyRead(100);
    }
    return QString();
}

int TTestServer::Terminate(int aSignal)
{
    if (!Running())
        return fProcess.exitCode();
    ::kill(pid_t(fProcess.processId()), aSignal);
    if (!fProcess.waitForFinished(120000))
        return -1;
    ReadOutput();
    return fProcess.exitStatus() == QProcess::NormalExit ? fProcess.exitCode() : -1;
}
