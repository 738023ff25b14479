#include "TestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// Two free TCP ports in a row on loopback (the database's and the service's).
quint16 FreePortPair()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = first.serverPort();
        QTcpServer second;
        if (port < 65535 && second.listen(QHostAddress::LocalHost, quint16(port + 1)))
            return port;
    }
    return 0;
}

// A free UDP port on loopback (discovery's). A plain socket: Qt's would
// look up the system's proxy on a thread that lives until the program ends.
quint16 FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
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
    QFile owner(QDir(fFolder.path()).filePath(QStringLiteral("owner.pid")));
    if (owner.open(QIODevice::WriteOnly))
        owner.write(QByteArray::number(QCoreApplication::applicationPid()));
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
    // A cluster whose server was killed: stop it here.
    const QString pid = QDir(DataFolder()).filePath(QStringLiteral("pgdata/postmaster.pid"));
    QFile pidFile(pid);
    if (pidFile.open(QIODevice::ReadOnly)) {
        const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
        if (postmaster > 0 && ::kill(pid_t(postmaster), SIGQUIT) == 0) {
            QDeadlineTimer deadline(10000);
            while (::kill(pid_t(postmaster), 0) == 0 && !deadline.hasExpired())
                ::usleep(50000);
        }
    }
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
    if (!fDatabasePort)
        fDatabasePort = FreePortPair();
    if (!fDiscoveryPort)
        fDiscoveryPort = FreeUdpPort();
    if (!fDatabasePort || !fDiscoveryPort) {
        aError = QStringLiteral("no free ports");
        return false;
    }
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
    QFile server(QDir(fFolder.path()).filePath(QStringLiteral("server.pid")));
    if (server.open(QIODevice::WriteOnly))
        server.write(QByteArray::number(fProcess.processId()));
    // A first start creates the cluster: on a slow machine that takes a while.
    QDeadlineTimer deadline(aTimeoutMS);
    while (!fOutput.contains(QLatin1String("ready")) && Running() && !deadline.hasExpired()) {
        fProcess.waitForReadyRead(200);
        ReadOutput();
    }
    if (!fOutput.contains(QLatin1String("ready"))) {
        aError = QStringLiteral("the server did not get ready: ") + fOutput;
        return false;
    }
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
