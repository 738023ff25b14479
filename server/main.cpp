// quillary-server: the shop's multi-user server.
//
//   quillary-server --data DIR [options]
//
// Creates (on first start) and runs its own PostgreSQL cluster in DIR, and
// serves the stations until SIGTERM or SIGINT, when it stops the cluster
// cleanly. See --help for the options.

#include "Quillbase.h"
#include "kvError.h"
#include "kvQuillaryServer.h"
#include "kvServerConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 1 and the notifier in main watches end 0. It is global because a
// signal handler is handed no context of its own; both ends are -1 until main makes the pair,
// which it does before installing the handler.
int gSignalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed. It
// therefore just passes a byte on, and the event loop does the quitting in ordinary context.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &byte, 1);
}

// aAnyPort: 0 is taken, for any free port.
quint16 PortOption(const QCommandLineParser& aParser, const QString& aName, bool aAnyPort = false)
{
    bool ok = false;
    // Text that is empty, negative or not a number leaves ok false. 70000 parses as a uint, so the
    // range check must come before the cast, which would turn it into 4464.
    const uint port = aParser.value(aName).toUInt(&ok);
    if (!ok || (port == 0 && !aAnyPort) || port > 65535)
        throw EkvError(QStringLiteral("--%1 %2 is not a port number").arg(aName, aParser.value(aName)));
    return quint16(port);
}

// Every station holds connections: the soft limit of open files (1024 by
// default) goes up to what the system allows this process.
void RaiseFileLimit()
{
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges. When either call
    // fails the server simply goes on with the limit it has.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A count option, when given, from aMin to a million.
void CountOption(const QCommandLineParser& aParser, const QString& aName, int aMin, int& aValue)
{
    // An option that was not given leaves aValue as it is, so the value already in the
    // configuration stands.
    if (aParser.isSet(aName))
        aValue = TkvServerConfig::Count(QStringLiteral("--") + aName, aParser.value(aName), aMin);
}

QCommandLineOption HiddenOption(const QString& aName, const QString& aDescription, const QString& aValue)
{
    // The flag is set on a finished option because the constructor takes none. The parser accepts
    // the option as usual; only the help text leaves it out.
    QCommandLineOption option(aName, aDescription, aValue);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

QCommandLineOption SessionLifeOption()
{
    // The 180 seconds equal TkvServerSessionMemory::LifeSecs, 3 * 60. main asks for at least 3.
    return HiddenOption(QStringLiteral("session-life-secs"),
                        QStringLiteral("A session counts as live this long after its last stamp (default 180)."),
                        QStringLiteral("SECS"));
}

QCommandLineOption StationSilenceOption()
{
    // Counted in milliseconds, unlike the session life; main asks for at least 100.
    return HiddenOption(QStringLiteral("station-silence-ms"),
                        QStringLiteral("The service drops a station it has not heard from this long (default "
                                       "60000)."),
                        QStringLiteral("MS"));
}

int Fail(const QString& aMessage)
{
    // Goes to stderr, so stdout carries only the secrets asked for and the server's status lines.
    // The result is the exit status, which lets main write "return Fail(...)".
    fprintf(stderr, "quillary-server: %s\n", qPrintable(aMessage));
    return 1;
}

} // namespace

// Works in a fixed order: parse the options, prepare the data folder and its stored configuration,
// serve the two options that only print or set the secret, take the lock, lay this run's options
// over the configuration, set up the signals, and only then start the server. Each early return
// inside the block destroys the locals made so far, the lock among them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillary-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLARY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The multi-user server of Quillary: a PostgreSQL cluster of its "
                                                    "own, the stations' remote service and their discovery."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("data"), QStringLiteral("The server's data folder (created when missing)."),
         QStringLiteral("DIR")},
        {QStringLiteral("name"), QStringLiteral("The name stations see (default QuillaryServer2011-<host name>)."),
         QStringLiteral("NAME")},
        {QStringLiteral("listen"), QStringLiteral("The address PostgreSQL and the service listen on (default: all)."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("database-port"), QStringLiteral("PostgreSQL's TCP port (default 16000; 0: any free port, with the one above it free "
                        "for the service)."),
         QStringLiteral("PORT")},
        {QStringLiteral("service-port"), QStringLiteral("The service's TCP port (default: the database port + 1)."),
         QStringLiteral("PORT")},
        {QStringLiteral("discovery-address"),
         QStringLiteral("Where discovery listens: 0.0.0.0 (default) or a broadcast address."), QStringLiteral("ADDRESS")},
        {QStringLiteral("discovery-port"), QStringLiteral("Discovery's UDP port (default 16000; 0: any free port)."),
         QStringLiteral("PORT")},
        {QStringLiteral("postgres-bin"), QStringLiteral("The folder of PostgreSQL 15's programs."),
         QStringLiteral("DIR")},
        {QStringLiteral("postgres-user"),
         QStringLiteral("The system user that runs PostgreSQL when the server runs as root (default quillary)."),
         QStringLiteral("USER")},
        {QStringLiteral("allow"),
         QStringLiteral("Where stations may reach the database from: addresses or networks (192.168.1.0/24), "
                        "separated by commas; * for anywhere (default)."),
         QStringLiteral("ADDRESSES")},
        {QStringLiteral("max-archives"),
         QStringLiteral("The archives of the database the server keeps at most (default 10)."), QStringLiteral("N")},
        {QStringLiteral("max-archive-mb"),
         QStringLiteral("The largest archive a station may upload, in MB (default 0: four times the database)."),
         QStringLiteral("MB")},
        // For tests only: shorter times than a shop would ever want.
        SessionLifeOption(),
        StationSilenceOption(),
        {QStringLiteral("print-secret"),
         QStringLiteral("Print the shop's server access secret and the SHA-256 fingerprint of the server's "
                        "certificate (the stations need both), one a line, and exit.")},
        {QStringLiteral("set-secret"), QStringLiteral("Read a new server access secret from the standard input and "
                                                      "exit; it takes effect at the next start.")},
    });
    // Ends the process itself for --help, --version and unknown options, so none of these touches
    // a data folder.
    parser.process(app);
    // Made outside the try block, so it outlives the server and everything else created in there.
    TkvStartup startup{QuillbaseLibrary};
    if (!parser.isSet(QStringLiteral("data")))
        return Fail(QStringLiteral("--data DIR is required"));

    TkvServerConfig config;
    try {
        config.DataFolder = QDir(parser.value(QStringLiteral("data"))).absolutePath();
        TkvServerConfig::CheckDataFolder(config.DataFolder);
        if (!QFileInfo::exists(config.DataFolder)) {
            if (!QDir().mkpath(config.DataFolder))
                return Fail(QStringLiteral("cannot create %1").arg(config.DataFolder));
            // mkpath creates the folder with whatever the umask allows; this narrows it to its
            // owner (0700). A folder that already existed keeps its permissions.
            QFile::setPermissions(config.DataFolder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        config.Load();
        // Saved only when CompleteSecrets reports true, so other starts do not rewrite the file
        // here.
        if (config.CompleteSecrets())
            config.Save();
        config.CompleteCertificate();
        // This and set-secret come before the lock is taken, so both can be used while a server
        // runs on the same folder. When both are given, this one wins and no secret is read.
        if (parser.isSet(QStringLiteral("print-secret"))) {
            printf("%s\n%s\n", config.Secret.constData(),
                   qPrintable(kvCertificateFingerprint(config.TlsIdentity().Certificate)));
            return 0;
        }
        if (parser.isSet(QStringLiteral("set-secret"))) {
            QTextStream in(stdin);
            // Only the first line counts, and trimming drops blanks around it, including a
            // carriage return.
            const QByteArray secret = in.readLine().trimmed().toUtf8();
            if (!TkvServerConfig::IsValidSecret(secret))
                return Fail(QStringLiteral("a secret is 16 to 200 printable characters without blanks"));
            // Saved before the command line's options are laid over config, so none of them is
            // written along with the secret.
            config.Secret = secret;
            config.Save();
            return 0;
        }

        QLockFile lock(QDir(config.DataFolder).filePath(QStringLiteral("quillary-server.lock")));
        // With 0 a lock never counts as stale by age alone. Qt's default of 30 seconds would let a
        // second start take the lock from a server that has simply been running longer than that.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            return Fail(QStringLiteral("another quillary-server uses %1").arg(config.DataFolder));

        // Options of this run only.
        if (parser.isSet(QStringLiteral("name")))
            config.Name = parser.value(QStringLiteral("name"));
        if (parser.isSet(QStringLiteral("listen")))
            config.ListenAddress = parser.value(QStringLiteral("listen"));
        if (parser.isSet(QStringLiteral("allow")))
            config.AllowedAddresses = parser.value(QStringLiteral("allow"));
        // Laid over the loaded configuration in memory; main saves nothing from here on, so the
        // next start without the option is back to the stored value.
        if (parser.isSet(QStringLiteral("database-port")))
            config.DatabasePort = PortOption(parser, QStringLiteral("database-port"), true);
        // 0 is refused here, though the database port takes it: the service's port follows from
        // the database's when not given, as 16001 does from 16000.
        if (parser.isSet(QStringLiteral("service-port")))
            config.ServicePort = PortOption(parser, QStringLiteral("service-port"));
        if (parser.isSet(QStringLiteral("discovery-address")))
            config.DiscoveryAddress = parser.value(QStringLiteral("discovery-address"));
        if (parser.isSet(QStringLiteral("discovery-port")))
            config.DiscoveryPort = PortOption(parser, QStringLiteral("discovery-port"), true);
        if (parser.isSet(QStringLiteral("postgres-bin")))
            config.PostgresBin = parser.value(QStringLiteral("postgres-bin"));
        if (parser.isSet(QStringLiteral("postgres-user")))
            config.PostgresUser = parser.value(QStringLiteral("postgres-user"));
        CountOption(parser, QStringLiteral("max-archives"), 1, config.MaxArchives);
        CountOption(parser, QStringLiteral("max-archive-mb"), 0, config.MaxArchiveMB);
        CountOption(parser, QStringLiteral("session-life-secs"), 3, config.SessionLifeSecs);
        CountOption(parser, QStringLiteral("station-silence-ms"), 100, config.StationSilenceMS);

        // SIGTERM and SIGINT end the event loop; the cluster then stops.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
            return Fail(QStringLiteral("cannot set up the signal handling"));
        QSocketNotifier notifier(gSignalPipe[0], QSocketNotifier::Read);
        // A signal that comes before the loop runs is not lost: its byte stays in the socket and
        // wakes the notifier later, whereas a quit() before exec() would have no effect.
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // System calls that a signal interrupts are resumed where the system allows it, instead of
        // failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        // Writing to a connection whose other end has closed then fails with EPIPE instead of
        // killing the process.
        std::signal(SIGPIPE, SIG_IGN);
        RaiseFileLimit();

        // Declared after the lock, so it is destroyed first, and the folder stays locked until the
        // server object is gone.
        TkvQuillaryServer server(config);
        server.Start();
        // The ports are asked of the server, after Start, because the configuration may hold 0 for
        // a port still to be chosen.
        printf("quillary-server: \"%s\" ready: database port %u, service port %u, discovery port %u\n",
               qPrintable(config.EffectiveName()), server.DatabasePort(), server.ServicePort(),
               server.DiscoveryPort());
        // A stdout that is a pipe or file is buffered in blocks; without the flush, a program
        // waiting for the ready line would not see it while the server runs.
        fflush(stdout);
        const int code = app.exec();
        // Reached once the signal notifier, or anything else, has ended the loop; stopping here
        // keeps the work out of the signal handler.
        server.Stop();
        printf("quillary-server: stopped\n");
        fflush(stdout);
        return code;
    } catch (const EkvError& e) {
        // An EkvError from anywhere in the block, such as PortOption's, ends as one line on stderr
        // and exit status 1. By then the locals of the block, server and lock included, have been
        // destroyed.
        return Fail(e.Message());
    }
}
