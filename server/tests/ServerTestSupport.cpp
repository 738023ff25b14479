/*
 * Runs one throwaway server for all tests of the ServerTest fixture and gives them the means to
 * talk to it. The first SetUp starts the server, later ones find it running, and a global test
 * environment deletes it at the end. Open makes a complete station, while RawStation goes through
 * the handshake by hand, with ReadMessage, so that a test can then send whatever bytes it likes,
 * such as those Frame builds. Tests that need a PostgreSQL of their own take its configuration
 * from LoopbackClusterConfig and can replace its stop with PostgresWithOwnStop.
 */
#include "ServerTestSupport.h"

#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "kvSecretStore.h"
#include "kvServerTls.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <iostream>

namespace {

// Null until a test has needed the server, and again after a failed start.
TTestServer* gShared = nullptr;
// Text of a failed start. Once set, it keeps later tests from trying again: they fail at once with
// the same text.
QString gSharedError;

// The shared server stops with the test program (the database layer is
// started by the database tests' environment).
class SharedServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        delete gShared;
        gShared = nullptr;
    }
};

// Registered while the program's globals are set up, so before the tests run. GoogleTest owns the
// environment and deletes it; the variable exists to make the call happen.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

} // namespace

TTestServer* SharedServer()
{
    return gShared;
}

void ServerTest::SetUp()
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    if (!gShared && gSharedError.isEmpty()) {
        gShared = new TTestServer;
        if (!gShared->Start(gSharedError)) {
            delete gShared;
            gShared = nullptr;
        }
    }
    // A fatal failure in SetUp keeps the test's body from running, so no body uses a server that
    // is not there.
    ASSERT_NE(gShared, nullptr) << gSharedError.toStdString();
    // What the administrator gave this station.
    kvSetServerFingerprint(Server().Fingerprint());
}

void ServerTest::TearDown()
{
    if (HasFailure() && gShared)
        std::cerr << gShared->Report().toStdString() << std::endl;
}

std::unique_ptr<TkvMUServerChannel> ServerTest::Open(const QByteArray& aSecret)
{
    auto channel = std::make_unique<TkvMUServerChannel>();
    channel->RequestTimeoutMS = 30000;
    channel->Open(QStringLiteral("127.0.0.1"), Server().ServicePort(), aSecret);
    return channel;
}

std::unique_ptr<QSslSocket> ServerTest::RawStation(bool aAuthenticate) const
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(kvStationTlsConfiguration());
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), Server().ServicePort());
    EXPECT_TRUE(socket->waitForEncrypted(QuillaryTest::EventCeilingMS));
    EXPECT_EQ(kvCertificateFingerprint(socket->peerCertificate()), Server().Fingerprint());
    // One reader serves both messages, so bytes that arrive together with the hello are not lost
    // to the next read.
    TkvFrameReader reader;
    const QJsonObject hello = ReadMessage(*socket, reader);
    EXPECT_EQ(hello.value("type").toString(), QStringLiteral("hello"));
    if (aAuthenticate) {
        // The proof is computed from the secret and the nonce in this connection's hello, so it
        // has to be made anew for each connection.
        const QByteArray nonce = QByteArray::fromBase64(hello.value("nonce").toString().toLatin1());
        socket->write(kvEncodeFrame({{"type", "auth"},
                                     {"protocol", 1},
                                     {"nonce", QString::fromLatin1(kvNewNonce().toBase64())},
                                     {"proof", QString::fromLatin1(kvAccessProof(Server().Secret(), nonce).toBase64())}}));
        EXPECT_EQ(ReadMessage(*socket, reader).value("type").toString(), QStringLiteral("welcome"));
    }
    return socket;
}

QByteArray Frame(const QByteArray& aBody, quint32 aLength)
{
    // The length is the caller's and need not match the body: with 100 and a body of 8 bytes the
    // frame is 0, 0, 0, 100 and those 8.
    QByteArray f(4, Qt::Uninitialized);
    qToBigEndian<quint32>(aLength, f.data());
    return f + aBody;
}

QJsonObject ReadMessage(QTcpSocket& aSocket, TkvFrameReader& aReader)
{
    QJsonObject m;
    QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
    // The reader is asked before the socket, so a message it already holds comes without waiting.
    // When time runs out the object is empty, and the callers' checks of its type fail.
    while (!aReader.Next(m) && !deadline.hasExpired()) {
        aSocket.waitForReadyRead(100);
        aReader.Append(aSocket.readAll());
    }
    return m;
}

bool ClosedByServer(QTcpSocket& aSocket)
{
    QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
    while (aSocket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        aSocket.waitForDisconnected(100);
    return aSocket.state() != QAbstractSocket::ConnectedState;
}

bool LoopbackQueuesEmpty(const QAbstractSocket& aSocket)
{
    // Lines of "sl local:port remote:port state tx_queue:rx_queue ...", in hex.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const quint16 mine = aSocket.localPort();
    const quint16 theirs = aSocket.peerPort();
    int ends = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        // "0100007F:1F90" gives port 0x1F90, 8080. The heading has no colon in this field, so it
        // yields 0 and matches no connection.
        const quint16 local = fields[1].split(':').value(1).toUShort(nullptr, 16);
        const quint16 remote = fields[2].split(':').value(1).toUShort(nullptr, 16);
        if (!(local == mine && remote == theirs) && !(local == theirs && remote == mine))
            continue;
        ++ends;
        const QList<QByteArray> queues = fields[4].split(':');
        if (queues.value(0).toUInt(nullptr, 16) != 0 || queues.value(1).toUInt(nullptr, 16) != 0)
            return false;
    }
    // With an end missing, nothing is known about its queues, so that does not count as empty.
    return ends == 2;
}

void LetTheClusterUserIn(const QString& aFolder)
{
    // Mode 0711: a QTemporaryDir is closed to other users, and this lets them pass through to a
    // path they know without listing the folder.
    QFile::setPermissions(aFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

TkvServerConfig LoopbackClusterConfig(const QString& aFolder, quint16 aPort)
{
    LetTheClusterUserIn(aFolder);
    TkvServerConfig config;
    config.DataFolder = QDir(aFolder).filePath(QStringLiteral("data"));
    QDir().mkpath(config.DataFolder);
    config.ListenAddress = QStringLiteral("127.0.0.1");
    config.DatabasePort = aPort;
    config.CompleteSecrets();
    config.CompleteCertificate();
    return config;
}

QString PostgresWithOwnStop(const QString& aFolder, const QByteArray& aStop)
{
    LetTheClusterUserIn(aFolder);
    const QDir real(TkvServerConfig().PostgresBin);
    const QString bin = QDir(aFolder).filePath(QStringLiteral("postgres-bin"));
    QDir().mkpath(bin);
    LetTheClusterUserIn(bin);
    QFile::link(real.filePath(QStringLiteral("initdb")), QDir(bin).filePath(QStringLiteral("initdb")));
    // The script hands everything but "stop" to the real pg_ctl. For a stop, $3 is the cluster's
    // folder, and aStop runs with $real, $pid and the arguments at hand.
    QFile script(QDir(bin).filePath(QStringLiteral("pg_ctl")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The server calls "pg_ctl stop -D <cluster> ...".
    script.write("#!/bin/sh\n"
                 "real='" + real.filePath(QStringLiteral("pg_ctl")).toUtf8() + "'\n"
                 "[ \"$1\" = stop ] || exec \"$real\" \"$@\"\n"
                 "pid=$(head -n 1 \"$3/postmaster.pid\")\n"
                 + aStop);
    // Closed before use: Linux does not execute a file that is open for writing. Others need the
    // read right as well, because the shell has to read the script.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther);
    return bin;
}
