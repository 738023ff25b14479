// The server across restarts, installations and addresses: stations take up
// their work again when it is back, other machines reach it as allowed, and
// stations meet servers that are not the shop's.
#include "ServerTestSupport.h"

#include "Broker.h"
#include "LoopThread.h"
#include "MUServerLibrary_Intf.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "TestServer.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvMUServerChannel.h"
#include "kvSecretStore.h"
#include "kvServerTls.h"
#include "qlboTerms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QProcess>
#include <QMutex>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Another machine on loopback: every connection to its two ports (a
// database port and the next) goes on to the same ports of the server,
// made from aSource.
class TForwarder
{
public:
    TForwarder(quint16 aTargetPort, const QHostAddress& aSource)
    {
        fThread = std::make_unique<TLoopThread>([this, aTargetPort, aSource] {
            auto servers = std::make_shared<std::vector<std::unique_ptr<QTcpServer>>>();
            for (int attempt = 0; attempt < 200 && servers->size() < 2; ++attempt) {
                servers->clear();
                auto first = std::make_unique<QTcpServer>();
                if (!first->listen(QHostAddress::LocalHost, 0))
                    continue;
                auto second = std::make_unique<QTcpServer>();
                if (second->listen(QHostAddress::LocalHost, quint16(first->serverPort() + 1))) {
                    servers->push_back(std::move(first));
                    servers->push_back(std::move(second));
                }
            }
            for (size_t i = 0; i < servers->size(); ++i)
                Forward((*servers)[i].get(), quint16(aTargetPort + i), aSource);
            fPort = servers->empty() ? 0 : (*servers)[0]->serverPort();
            return std::function<void()>([servers] { servers->clear(); });
        });
    }
    quint16 Port() const { return fPort; }
    int Connections() const { return fConnections.load(); }

private:
    void Forward(QTcpServer* aServer, quint16 aTarget, const QHostAddress& aSource)
    {
        QObject::connect(aServer, &QTcpServer::newConnection, aServer, [this, aServer, aTarget, aSource] {
            while (QTcpSocket* in = aServer->nextPendingConnection()) {
                auto* out = new QTcpSocket(in);
                // Loopback only: no proxy, and none looked up.
                out->setProxy(QNetworkProxy::NoProxy);
                out->bind(aSource, 0);
                out->connectToHost(QHostAddress::LocalHost, aTarget);
                fConnections.fetch_add(1);
                QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
                QObject::connect(in, &QTcpSocket::disconnected, in, [in, out] {
                    out->disconnectFromHost();
                    in->deleteLater();
                });
            }
        });
    }

    std::unique_ptr<TLoopThread> fThread;
    quint16 fPort = 0;
    std::atomic<int> fConnections{0};
};

// A database port that is not the shop's server: it answers PostgreSQL's
// request for encryption (with aIdentity, or "no" without one), then asks
// for the password in clear text, and keeps whatever the station sends.
class TImpostorDatabase
{
public:
    explicit TImpostorDatabase(const TkvTlsIdentity& aIdentity)
    {
        fThread = std::make_unique<TLoopThread>([this, aIdentity] {
            auto* server = new TServer(*this, aIdentity);
            server->listen(QHostAddress::LocalHost, 0);
            fPort = server->serverPort();
            return std::function<void()>([server] { delete server; });
        });
    }
    quint16 Port() const { return fPort; }
    QByteArray Received() const
    {
        QMutexLocker lock(&fMutex);
        return fReceived;
    }

private:
    class TServer : public QTcpServer
    {
    public:
        TServer(TImpostorDatabase& aOwner, const TkvTlsIdentity& aIdentity) : fOwner(aOwner), fIdentity(aIdentity) {}

    protected:
        void incomingConnection(qintptr aDescriptor) override
        {
            auto* socket = new QSslSocket(this);
            socket->setSocketDescriptor(aDescriptor);
            if (!fIdentity.IsNull())
                socket->setSslConfiguration(kvServerTlsConfiguration(fIdentity));
            auto pending = std::make_shared<QByteArray>();
            auto asked = std::make_shared<bool>(false);
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, pending, asked] {
                const QByteArray bytes = socket->readAll();
                {
                    QMutexLocker lock(&fOwner.fMutex);
                    fOwner.fReceived += bytes;
                }
                if (*asked)
                    return;
                pending->append(bytes);
                while (pending->size() >= 8) {
                    const quint32 length = qFromBigEndian<quint32>(pending->constData());
                    if (quint32(pending->size()) < length)
                        return;
                    const quint32 code = qFromBigEndian<quint32>(pending->constData() + 4);
                    pending->remove(0, qsizetype(length));
                    if (code == 80877103 && !fIdentity.IsNull() && !socket->isEncrypted()) {
                        socket->write("S");
                        socket->flush();
                        socket->startServerEncryption();
                    } else if (code == 80877103 || code == 80877104) {
                        socket->write("N");
                    } else {
                        // The start-up message: "send the password in clear".
                        socket->write(QByteArray("R\0\0\0\x08\0\0\0\x03", 9));
                        *asked = true;
                        return;
                    }
                }
            });
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }

    private:
        TImpostorDatabase& fOwner;
        TkvTlsIdentity fIdentity;
    };

    std::unique_ptr<TLoopThread> fThread;
    quint16 fPort = 0;
    mutable QMutex fMutex;
    QByteArray fReceived;
};

TkvTlsIdentity NewIdentity()
{
    QByteArray certificate, key;
    kvMakeSelfSignedCertificate(QStringLiteral("QuillaryServer2011-Impostor"), certificate, key);
    return {QSslCertificate(certificate), QSslKey(key, QSsl::Ec)};
}

QString ConnectMessage(const QString& aPath)
{
    TDM_DB db;
    try {
        db.Connect(aPath, true);
    } catch (const EkvError& e) {
        return e.Message();
    }
    db.Disconnect(false);
    return QString();
}

} // namespace

TEST(Server, AStationTakesUpTheRelayAgainAfterTheServerRestarts)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    auto station = server.StartStation(QStringLiteral("relay"));
    ASSERT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("READY")), QStringLiteral("READY"));
    // The peer stays until the station heard its event.
    auto relay = [&](const QByteArray& aId) {
        TkvMUServerChannel peer;
        peer.PinnedFingerprint = server.Fingerprint();
        peer.Open(QStringLiteral("127.0.0.1"), server.ServicePort(), server.Secret());
        TkvServerEvent event;
        event.Code = 1002;
        event.InstantObjectInfo().InstantClassName = "TQLboTerms";
        event.InstantObjectInfo().InstantID = aId;
        peer.SendEvent(event);
        peer.Flush();
        return TTestServer::WaitForLine(*station, QStringLiteral("EVENT"), QuillaryTest::EventCeilingMS);
    };
    EXPECT_EQ(relay("BEFORE"), QStringLiteral("EVENT BEFORE"));

    ASSERT_EQ(server.Terminate(SIGTERM), 0);
    EXPECT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("STATE"), QuillaryTest::EventCeilingMS),
              QStringLiteral("STATE reconnecting"));
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    EXPECT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("STATE"), QuillaryTest::EventCeilingMS),
              QStringLiteral("STATE connected"));
    EXPECT_EQ(relay("AFTER"), QStringLiteral("EVENT AFTER"));
    station->kill();
    station->waitForFinished();
}

// The server restarts under a connected station: as soon as the service is
// back the station's own database connection is open again (not only when
// the keep-alive heals it), its loaded lists hold what was stored meanwhile,
// and it stores again.
TEST(Server, AStationReopensItsDatabaseAndReloadsItsListsWhenTheServerIsBack)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    kvSetServerAccessSecret(server.Secret());
    kvSetServerFingerprint(server.Fingerprint());
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    const auto cleanup = qScopeGuard([] {
        kvgDatabase->Disconnect(false);
        kvgDatabase = nullptr;
        DMMuServerService->ReconnectFirstDelayMS = 1000;
        DMMuServerService->ReconnectMaxDelayMS = 30000;
    });
    ASSERT_TRUE(db->Connect(server.ServerPath(), true));
    DMMuServerService->ReconnectFirstDelayMS = 50;
    DMMuServerService->ReconnectMaxDelayMS = 200;
    TkvCachedList* terms = kvgListRegistry->FindList(QStringLiteral("Terms"));
    terms->Refresh(true);
    auto names = [terms] {
        QStringList list;
        terms->GetUniqueListNames(list, true, false);
        return list;
    };
    std::vector<std::pair<quint16, qint32>> told;
    TkvEventObserver observer([&](const TkvEvent& e) {
        if (e.Code() == kvecServerLinkLost || e.Code() == kvecServerLinkRestored)
            told.emplace_back(e.Code(), e.IntegerData());
    });
    auto waitFor = [](TMUServerLinkState aState) {
        return QTest::qWaitFor([aState] { return DMMuServerService->State() == aState; }, 20000);
    };

    ASSERT_EQ(server.Terminate(SIGTERM), 0);
    ASSERT_TRUE(waitFor(TMUServerLinkState::Reconnecting));
    ASSERT_TRUE(server.Start(error)) << error.toStdString();

    // Another station stores a term before this one is back (nothing here
    // runs the event loop until the wait below).
    {
        std::unique_ptr<TBroker> other = db->NewConnection();
        TBroker* own = TBroker::Default();
        TBroker::SetDefault(other.get());
        const auto restore = qScopeGuard([own] { TBroker::SetDefault(own); });
        terms->SetAutoRefresh(false);
        auto term = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        dynamic_cast<TQLboTerms*>(term.Get())->SetUniqueListName(QStringLiteral("Net 77"));
        term->Store();
        terms->SetAutoRefresh(true);
    }
    ASSERT_FALSE(names().contains(QStringLiteral("Net 77")));

    ASSERT_TRUE(waitFor(TMUServerLinkState::Connected));
    EXPECT_TRUE(names().contains(QStringLiteral("Net 77"))) << names().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(terms->MarkedForRefreshment()) << "the first reload failed";
    // Restored with a database connection opened anew.
    EXPECT_EQ(told, (std::vector<std::pair<quint16, qint32>>{{kvecServerLinkLost, -1}, {kvecServerLinkRestored, 1}}));
    // The station's own connection stores again.
    auto term = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    dynamic_cast<TQLboTerms*>(term.Get())->SetUniqueListName(QStringLiteral("Net 78"));
    EXPECT_NO_THROW(term->Store());
}

// An installation runs without the build tree: its libraries come from
// beside the program, through run paths relative to it.
TEST(Server, StartsFromAnInstallationWithoutTheBuildTree)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "hiding the build tree from the server needs root (CI runs as root)";
    const QString build = QDir(QuillaryTest::BinDir()).absoluteFilePath(QStringLiteral(".."));
    // Outside the build tree, which is hidden below.
    QTemporaryDir installation(QStringLiteral("/tmp/quillary-install-XXXXXX"));
    ASSERT_TRUE(installation.isValid());
    const QString prefix = installation.path();
    for (const char* component : {"runtime", "server"}) {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix,
                                                QStringLiteral("--component"), QString::fromLatin1(component)});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }
    const QString program = QDir(prefix).filePath(QStringLiteral("bin/quillary-server"));
    ASSERT_TRUE(QFileInfo(program).isSymLink());
    QProcess elf;
    elf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QDir(prefix).filePath(QStringLiteral("lib/quillary/quillary-server"))});
    ASSERT_TRUE(elf.waitForFinished(30000));
    const QString dynamic = QString::fromLocal8Bit(elf.readAllStandardOutput());
    // Relative to the program only.
    EXPECT_TRUE(dynamic.contains(QLatin1String("runpath: [$ORIGIN:$ORIGIN/.."))) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(build)) << dynamic.toStdString();

    // The build tree is an empty folder for the server: it starts and
    // serves all the same.
    TTestServer server;
    server.Command = {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("mount -t tmpfs tmpfs \"$0\" && exec \"$@\""), build, program};
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    kvSetServerFingerprint(server.Fingerprint());
    TkvMUServerChannel channel;
    channel.Open(QStringLiteral("127.0.0.1"), server.ServicePort(), server.Secret());
    EXPECT_GE(channel.Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1), 0);
    channel.Close();
    EXPECT_EQ(server.Terminate(SIGTERM), 0) << server.Output().toStdString();
}

TEST_F(ServerTest, StationOnAnotherAddressLogsIn)
{
    // 127.0.0.2 plays another machine of the shop's network.
    TForwarder otherMachine(Server().DatabasePort(), QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(otherMachine.Port(), 0);
    auto station = Server().StartStation(QStringLiteral("watch"),
                                         QStringLiteral("%1@127.0.0.1:%2").arg(Server().Name()).arg(otherMachine.Port()));
    EXPECT_EQ(WaitForLine(*station, QStringLiteral("READY")), QStringLiteral("READY"));
    EXPECT_GE(otherMachine.Connections(), 2) << "the database and the service, both through 127.0.0.2";
    station->kill();
    station->waitForFinished();
}

TEST(Server, AllowedAddressesDecideWhoReachesTheDatabase)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    server.ExtraArguments = {QStringLiteral("--allow"), QStringLiteral("127.0.0.1")};
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    TForwarder otherMachine(server.DatabasePort(), QHostAddress(QStringLiteral("127.0.0.2")));
    auto outside = server.StartStation(QStringLiteral("watch"),
                                       QStringLiteral("%1@127.0.0.1:%2").arg(server.Name()).arg(otherMachine.Port()));
    const QString refused = TTestServer::WaitForLine(*outside, QStringLiteral("READY"));
    EXPECT_TRUE(refused.startsWith(QLatin1String("ERROR")) && refused.contains(QLatin1String("127.0.0.2")))
        << refused.toStdString();
    outside->waitForFinished();
    auto inside = server.StartStation(QStringLiteral("watch"));
    EXPECT_EQ(TTestServer::WaitForLine(*inside, QStringLiteral("READY")), QStringLiteral("READY"));
    inside->kill();
    inside->waitForFinished();
}

TEST_F(ServerTest, RelayRefusesAServerWithAnotherCertificate)
{
    auto channel = std::make_unique<TkvMUServerChannel>();
    channel->RequestTimeoutMS = 30000;
    channel->PinnedFingerprint = kvCertificateFingerprint(NewIdentity().Certificate);
    try {
        channel->Open(QStringLiteral("127.0.0.1"), Server().ServicePort(), Server().Secret());
        ADD_FAILURE() << "a server with another certificate was trusted";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("did not present the certificate this station trusts")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(Server().Fingerprint())) << "the message names what was presented";
    }
    EXPECT_FALSE(channel->IsOpen());
}

TEST_F(ServerTest, PlainConnectionToTheServiceIsNeverGreeted)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), Server().ServicePort());
    ASSERT_TRUE(socket.waitForConnected(10000));
    // A station speaking the protocol without TLS, and what it would send.
    socket.write(kvEncodeFrame({{"type", "auth"}, {"protocol", 1}, {"sessionId", "plain"}}));
    socket.write(kvEncodeFrame({{"type", "call"}, {"id", 1}, {"op", "GetSessionCount"}}));
    socket.flush();
    QByteArray received;
    QDeadlineTimer deadline(3000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    received += socket.readAll();
    EXPECT_FALSE(received.contains("hello")) << received.toStdString();
    EXPECT_FALSE(received.contains("Result")) << received.toStdString();
    EXPECT_TRUE(ClosedByServer(socket));
}

// Stations meet servers that are not the shop's: whatever the impostor asks,
// it receives nothing of the secret.
TEST(ServerImpostor, DatabaseThatIsNotTheShopsGetsNoSecret)
{
    const QByteArray secret = "the-shops-own-access-secret-0123456789";
    kvSetServerAccessSecret(secret);
    const TkvTlsIdentity shop = NewIdentity();
    // An impostor that holds the shop's certificate and key (a stolen
    // backup) still cannot make the station give up the secret.
    struct TCase
    {
        const char* Name;
        TkvTlsIdentity Identity;
        const char* Refusal;
    } cases[] = {
        {"no encryption", TkvTlsIdentity(), "does not offer an encrypted connection"},
        {"another certificate", NewIdentity(), "presents another certificate than the one this station trusts"},
        {"the shop's certificate, clear-text password", shop, "channel binding"},
    };
    kvSetServerFingerprint(kvCertificateFingerprint(shop.Certificate));
    for (const TCase& c : cases) {
        TImpostorDatabase impostor(c.Identity);
        ASSERT_NE(impostor.Port(), 0);
        const QString message = ConnectMessage(QStringLiteral("Shop@127.0.0.1:%1").arg(impostor.Port()));
        EXPECT_TRUE(message.contains(QLatin1String(c.Refusal))) << c.Name << ": " << message.toStdString();
        EXPECT_FALSE(impostor.Received().contains(secret)) << c.Name;
    }
    kvSetServerFingerprint(QString());
    kvSetServerAccessSecret(QByteArray());
}
