#include "ServerTestSupport.h"

#include "QuillaryTest.h"
#include "kvSecretStore.h"
#include "kvServerTls.h"

#include <QDeadlineTimer>
#include <QtEndian>

namespace {

TTestServer* gShared = nullptr;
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
    ASSERT_NE(gShared, nullptr) << gSharedError.toStdString();
    // What the administrator gave this station.
    kvSetServerFingerprint(Server().Fingerprint());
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
    EXPECT_TRUE(socket->waitForEncrypted(10000));
    EXPECT_EQ(kvCertificateFingerprint(socket->peerCertificate()), Server().Fingerprint());
    TkvFrameReader reader;
    const QJsonObject hello = ReadMessage(*socket, reader);
    EXPECT_EQ(hello.value("type").toString(), QStringLiteral("hello"));
    if (aAuthenticate) {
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
    QByteArray f(4, Qt::Uninitialized);
    qToBigEndian<quint32>(aLength, f.data());
    return f + aBody;
}

QJsonObject ReadMessage(QTcpSocket& aSocket, TkvFrameReader& aReader)
{
    QJsonObject m;
    QDeadlineTimer deadline(10000);
    while (!aReader.Next(m) && !deadline.hasExpired()) {
        aSocket.waitForReadyRead(100);
        aReader.Append(aSocket.readAll());
    }
    return m;
}

bool ClosedByServer(QTcpSocket& aSocket)
{
    QDeadlineTimer deadline(10000);
    while (aSocket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        aSocket.waitForDisconnected(100);
    return aSocket.state() != QAbstractSocket::ConnectedState;
}
