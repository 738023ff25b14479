// The remote service on a thread of its own in this process, without a
// database, with small limits: the bounds it keeps on every station, the
// keep-alive of both sides, the session ids it gives, and what it logs.
#include "MUServerLibrary_Intf.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvMUServerChannel.h"
#include "kvMUServerService.h"
#include "kvSecretStore.h"
#include "kvServerLog.h"
#include "kvServerTls.h"
#include "qlboTerms.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStringList>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

const QByteArray kSecret = "the-shop-secret-of-the-service-test";

// The service's certificate, made once for the whole run.
const TkvTlsIdentity& Identity()
{
    static const TkvTlsIdentity identity = [] {
        QByteArray certificate, key;
        kvMakeSelfSignedCertificate(QStringLiteral("service-test"), certificate, key);
        return TkvTlsIdentity{QSslCertificate(certificate), QSslKey(key, QSsl::Ec)};
    }();
    return identity;
}

// A station that trusts the service's certificate.
std::unique_ptr<TkvMUServerChannel> NewChannel()
{
    auto channel = std::make_unique<TkvMUServerChannel>();
    channel->PinnedFingerprint = kvCertificateFingerprint(Identity().Certificate);
    return channel;
}

// The service's warnings, as they reach the log.
QMutex gLogMutex;
QStringList gLog;

void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& aText)
{
    QMutexLocker lock(&gLogMutex);
    gLog << aText;
}

QStringList TakeLog()
{
    QMutexLocker lock(&gLogMutex);
    return std::exchange(gLog, {});
}

// The service and its event loop on a thread of their own, so that the test
// may wait on its sockets.
class TServiceThread
{
public:
    explicit TServiceThread(const TkvServiceLimits& aLimits, quint16 aPort = 0)
    {
        fThread.reset(QThread::create([this, aLimits, aPort] {
            TMUServerService service(kSecret, nullptr, aLimits);
            service.Listen(QHostAddress::LocalHost, aPort, Identity());
            QEventLoop loop;
            fService = &service;
            fLoop = &loop;
            fReady.release();
            loop.exec();
            fService = nullptr;
        }));
        fThread->start();
        fReady.acquire();
    }
    ~TServiceThread()
    {
        Thaw();
        QMetaObject::invokeMethod(fLoop, [this] { fLoop->quit(); }, Qt::QueuedConnection);
        fThread->wait();
    }

    // aQuery run on the service's thread.
    template <class TQuery>
    auto Ask(TQuery aQuery)
    {
        decltype(aQuery(*fService)) result{};
        QMetaObject::invokeMethod(fLoop, [&] { result = aQuery(*fService); }, Qt::BlockingQueuedConnection);
        return result;
    }
    quint16 Port() { return Ask([](TMUServerService& s) { return s.Port(); }); }
    int Pending() { return Ask([](TMUServerService& s) { return s.PendingCount(); }); }
    // The service hears and says nothing until thawed, as a hung server.
    void Freeze()
    {
        fFrozen = true;
        QMetaObject::invokeMethod(fLoop, [this] { fThaw.acquire(); }, Qt::QueuedConnection);
    }
    void Thaw()
    {
        if (std::exchange(fFrozen, false))
            fThaw.release();
    }

private:
    QSemaphore fThaw;
    bool fFrozen = false;
    std::unique_ptr<QThread> fThread;
    QSemaphore fReady;
    TMUServerService* fService = nullptr;
    QEventLoop* fLoop = nullptr;
};

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TakeLog();
        fOldHandler = qInstallMessageHandler(CaptureLog);
    }
    void TearDown() override { qInstallMessageHandler(fOldHandler); }

    static QJsonObject Read(QTcpSocket& aSocket, TkvFrameReader& aReader)
    {
        QJsonObject m;
        QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
        while (!aReader.Next(m) && !deadline.hasExpired()) {
            aSocket.waitForReadyRead(50);
            aReader.Append(aSocket.readAll());
        }
        return m;
    }
    // A raw connection: without aAuth, one that connects and never starts
    // its TLS handshake; with it, one that signs in over TLS (extra fields
    // of the auth message in aAuth).
    static std::unique_ptr<QTcpSocket> Raw(quint16 aPort, TkvFrameReader& aReader,
                                           std::optional<QJsonObject> aAuth = std::nullopt)
    {
        auto socket = std::make_unique<QSslSocket>();
        if (!aAuth) {
            socket->connectToHost(QStringLiteral("127.0.0.1"), aPort);
            EXPECT_TRUE(socket->waitForConnected(QuillaryTest::EventCeilingMS));
            return socket;
        }
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), aPort);
        EXPECT_TRUE(socket->waitForEncrypted(QuillaryTest::EventCeilingMS)) << socket->errorString().toStdString();
        const QJsonObject hello = Read(*socket, aReader);
        QJsonObject auth = *aAuth;
        auth.insert("type", "auth");
        auth.insert("protocol", MUServer::ProtocolVersion);
        auth.insert("nonce", QString::fromLatin1(kvNewNonce().toBase64()));
        auth.insert("proof", QString::fromLatin1(
                                 kvAccessProof(kSecret, QByteArray::fromBase64(hello.value("nonce").toString().toLatin1()))
                                     .toBase64()));
        socket->write(kvEncodeFrame(auth));
        socket->flush();
        return socket;
    }
    static bool Closed(QTcpSocket& aSocket)
    {
        QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
        while (aSocket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            aSocket.waitForReadyRead(50);
            aSocket.readAll();
        }
        return aSocket.state() != QAbstractSocket::ConnectedState;
    }
    // Whether the service logged aText (it may come a moment after the
    // effect that the test saw).
    static bool Logged(const QString& aText)
    {
        QStringList seen;
        QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
        do {
            seen += TakeLog();
            for (const QString& line : seen)
                if (line.contains(aText))
                    return true;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        ADD_FAILURE() << seen.join(QLatin1Char('\n')).toStdString();
        return false;
    }
    static std::unique_ptr<TkvMUServerChannel> Channel(quint16 aPort)
    {
        auto channel = NewChannel();
        channel->Open(QStringLiteral("127.0.0.1"), aPort, kSecret);
        return channel;
    }

private:
    QtMessageHandler fOldHandler = nullptr;
};

} // namespace

TEST(ServerLog, StationTextBecomesOneEscapedLine)
{
    const struct
    {
        QString In;
        QString Out;
    } cases[] = {
        {QStringLiteral("GetSessionCount"), QStringLiteral("GetSessionCount")},
        {QStringLiteral("a\nquillary-server: forged"), QStringLiteral("a\\nquillary-server: forged")},
        {QStringLiteral("cr\r tab\t esc\x1b[2J nul") + QChar(0) + QStringLiteral("."),
         QStringLiteral("cr\\r tab\\t esc\\x1b[2J nul\\x00.")},
        {QStringLiteral("back\\n slash"), QStringLiteral("back\\\\n slash")},
        {QStringLiteral("sep") + QChar(0x2028) + QStringLiteral("rtl") + QChar(0x202E) + QStringLiteral("del")
             + QChar(0x7F),
         QStringLiteral("sep\\u2028rtl\\u202edel\\x7f")},
        {QStringLiteral("caf\u00e9 \U0001F600"), QStringLiteral("caf\u00e9 \U0001F600")},
        {QString(QChar(1)) + QChar(0xD800) + QStringLiteral("x"), QStringLiteral("\\x01\\ud800x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvLogText(c.In), c.Out) << c.In.toStdString();
    EXPECT_EQ(kvLogText(QString(1000, QLatin1Char('x')), 10), QStringLiteral("xxxxxxxxxx... (990 more characters)"));
}

TEST_F(ServiceTest, StationThatDoesNotReadItsAnswersIsDroppedAtTheBound)
{
    TkvServiceLimits limits;
    limits.OutgoingBytes = 256 * 1024;
    TServiceThread service(limits);
    TkvFrameReader reader;
    auto station = Raw(service.Port(), reader, QJsonObject());
    ASSERT_EQ(Read(*station, reader).value("type").toString(), QStringLiteral("welcome"));
    // From here it reads nothing: its answers pile up at the server.
    // (A TLS socket would otherwise read ahead into memory without end.)
    station->setReadBufferSize(4096);
    station->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    const QByteArray call = kvEncodeFrame({{"type", "call"}, {"id", 1}, {"op", "GetSessionCount"}});
    QByteArray burst;
    for (int i = 0; i < 1000; ++i)
        burst += call;
    bool dropped = false;
    for (int round = 0; round < 400 && !dropped; ++round) {
        station->write(burst);
        station->waitForBytesWritten(100);
        dropped = station->state() != QAbstractSocket::ConnectedState
            || service.Ask([](TMUServerService& s) { return s.AuthenticatedCount(); }) == 0;
    }
    EXPECT_TRUE(dropped) << "the station that did not read was kept";
    EXPECT_TRUE(Logged(QStringLiteral("does not read what the server sends it")));

    // The same for what is relayed to a station that does not read.
    auto sender = Channel(service.Port());
    TkvFrameReader deafReader;
    auto deaf = Raw(service.Port(), deafReader, QJsonObject());
    ASSERT_EQ(Read(*deaf, deafReader).value("type").toString(), QStringLiteral("welcome"));
    deaf->setReadBufferSize(4096);
    deaf->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    TkvServerEvent big;
    big.Code = 1002;
    big.StringData = QByteArray(512 * 1024, 'x');
    for (int i = 0; i < 200 && service.Ask([](TMUServerService& s) { return s.AuthenticatedCount(); }) > 1; ++i) {
        sender->SendEvent(big);
        sender->Flush();
    }
    EXPECT_EQ(service.Ask([](TMUServerService& s) { return s.AuthenticatedCount(); }), 1);
    EXPECT_TRUE(sender->IsOpen()) << "the station that reads stays";
}

TEST_F(ServiceTest, ConnectionsThatDoNotSignInAreBoundedInNumberAndTime)
{
    TkvServiceLimits limits;
    limits.PendingConnections = 5;
    limits.SignInTimeoutMS = 4000;
    TServiceThread service(limits);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    TkvFrameReader reader;
    for (int i = 0; i < 20; ++i)
        idle.push_back(Raw(service.Port(), reader));
    // The oldest made room for the newer ones: never more than the bound.
    EXPECT_LE(service.Pending(), 5);
    EXPECT_TRUE(Closed(*idle.front()));
    auto real = Channel(service.Port());
    EXPECT_TRUE(real->IsOpen());
    // The rest go in time.
    EXPECT_TRUE(Closed(*idle.back()));
    EXPECT_EQ(service.Pending(), 0);
    EXPECT_TRUE(real->IsOpen());
}

TEST_F(ServiceTest, KeepAliveKeepsAQuietStationAndDropsASilentPeer)
{
    // Time-outs of many intervals: a busy machine that stalls a thread for
    // a while does not make a quiet station silent.
    TkvServiceLimits limits;
    limits.KeepAliveIntervalMS = 100;
    limits.KeepAliveTimeoutMS = 3000;
    TServiceThread service(limits);
    auto station = NewChannel();
    station->KeepAliveIntervalMS = 100;
    station->KeepAliveTimeoutMS = 3000;
    QString lost;
    station->OnClosed = [&](const QString& aReason) { lost = aReason; };
    station->Open(QStringLiteral("127.0.0.1"), service.Port(), kSecret);

    // A raw station that signed in and then says nothing.
    TkvFrameReader reader;
    auto silent = Raw(service.Port(), reader, QJsonObject());
    EXPECT_EQ(Read(*silent, reader).value("type").toString(), QStringLiteral("welcome"));

    // The server drops who it does not hear from, a whole time-out after
    // its welcome; the quiet station, with nothing to say, stays meanwhile.
    // (Waited for with the event loop running: the station answers meanwhile.)
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return silent->state() != QAbstractSocket::ConnectedState; }))
        << "the server drops who it does not hear from";
    EXPECT_TRUE(station->IsOpen()) << lost.toStdString();
    EXPECT_TRUE(lost.isEmpty());

    // A server that hangs: the station notices by itself.
    service.Freeze();
    QuillaryTest::WaitUntil([&] { return !lost.isEmpty(); });
    service.Thaw();
    EXPECT_TRUE(lost.contains(QLatin1String("not been heard from"))) << lost.toStdString();
    EXPECT_FALSE(station->IsOpen());
}

TEST_F(ServiceTest, TheServerNamesEachSessionAndNoStationPosesAsAnother)
{
    TServiceThread service(TkvServiceLimits{});
    auto a = Channel(service.Port());
    auto b = Channel(service.Port());
    EXPECT_EQ(a->SessionID().size(), 32);
    EXPECT_NE(a->SessionID(), b->SessionID());

    // A station cannot choose its id: not another's, not a huge one.
    for (const QString& chosen : {QString::fromLatin1(b->SessionID()), QString(60000, QLatin1Char('S'))}) {
        TkvFrameReader reader;
        auto impostor = Raw(service.Port(), reader, QJsonObject{{"sessionId", chosen}});
        EXPECT_NE(Read(*impostor, reader).value("type").toString(), QStringLiteral("welcome"));
        EXPECT_TRUE(Closed(*impostor)) << chosen.size();
    }

    // An event that claims b's id reaches b under a's.
    std::vector<QByteArray> senders;
    b->OnServerEvent = [&](const TkvServerEvent& e) { senders.push_back(e.SenderID); };
    TkvServerEvent event;
    event.Code = 1002;
    event.SenderID = b->SessionID();
    a->SendEvent(event);
    QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
    while (senders.empty() && !deadline.hasExpired())
        b->WaitForData(50);
    EXPECT_EQ(senders, std::vector<QByteArray>{a->SessionID()});
}

TEST_F(ServiceTest, TheStationTakesUpALostConnectionAgainAndSendsWhatWaited)
{
    kvSetServerAccessSecret(kSecret);
    kvSetServerFingerprint(kvCertificateFingerprint(Identity().Certificate));
    auto service = std::make_unique<TServiceThread>(TkvServiceLimits{});
    const quint16 port = service->Port();
    TDMMuServerService station;
    station.ReconnectFirstDelayMS = 50;
    station.ReconnectMaxDelayMS = 200;
    std::vector<TMUServerLinkState> states;
    station.OnStateChanged = [&](TMUServerLinkState aState) { states.push_back(aState); };
    station.Connect(QStringLiteral("127.0.0.1:%1").arg(port - 1));
    const QByteArray firstID = station.SessionID();
    auto waitFor = [&](TMUServerLinkState aState) {
        return QuillaryTest::WaitUntil([&] { return station.State() == aState; });
    };

    service.reset(); // the server goes away
    ASSERT_TRUE(waitFor(TMUServerLinkState::Reconnecting));
    EXPECT_TRUE(station.Connected()) << "still bound to its server";
    // What this station stores meanwhile waits for the server.
    kvEventDispatcher->SendEvent(QByteArray(), kvecObjectStored, QString(), -1, 1, QStringLiteral("TQLboTerms"),
                                 QStringLiteral("STORED-WHILE-AWAY"));
    EXPECT_EQ(station.OutboxCount(), 1);
    {
        // A few failed attempts: the address takes the connection and
        // drops it at once.
        QTcpServer refusing;
        ASSERT_TRUE(refusing.listen(QHostAddress::LocalHost, port));
        int attempts = 0;
        QObject::connect(&refusing, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* attempt = refusing.nextPendingConnection()) {
                ++attempts;
                attempt->abort();
                attempt->deleteLater();
            }
        });
        ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return attempts >= 3; }));
        EXPECT_EQ(station.State(), TMUServerLinkState::Reconnecting);
        EXPECT_EQ(station.OutboxCount(), 1);
    }

    service = std::make_unique<TServiceThread>(TkvServiceLimits{}, port);
    auto peer = Channel(port);
    std::vector<std::pair<QByteArray, QByteArray>> got;
    peer->OnServerEvent = [&](const TkvServerEvent& e) {
        got.emplace_back(e.SenderID, e.InstantObjectInfoOrNull() ? e.InstantObjectInfoOrNull()->InstantID : "");
    };
    ASSERT_TRUE(waitFor(TMUServerLinkState::Connected));
    QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
    while (got.empty() && !deadline.hasExpired())
        peer->WaitForData(50);
    EXPECT_NE(station.SessionID(), firstID) << "a new connection, a new session";
    EXPECT_EQ(got, (std::vector<std::pair<QByteArray, QByteArray>>{{station.SessionID(), "STORED-WHILE-AWAY"}}));
    EXPECT_EQ(station.OutboxCount(), 0);
    EXPECT_EQ(states, (std::vector<TMUServerLinkState>{TMUServerLinkState::Connected, TMUServerLinkState::Reconnecting,
                                                        TMUServerLinkState::Connected}));
    station.Disconnect();
    EXPECT_EQ(station.State(), TMUServerLinkState::Disconnected);
}

// A reconnection to an address that takes the connection and then says
// nothing waits out its whole time-out; the window's thread never waits
// with it: its events go on while the attempt still waits.
TEST_F(ServiceTest, ReconnectingToAServerThatHangsNeverHoldsTheWindow)
{
    kvSetServerAccessSecret(kSecret);
    kvSetServerFingerprint(kvCertificateFingerprint(Identity().Certificate));
    auto service = std::make_unique<TServiceThread>(TkvServiceLimits{});
    const quint16 port = service->Port();
    TDMMuServerService station;
    station.ReconnectFirstDelayMS = 50;
    station.ReconnectMaxDelayMS = 50;
    // The attempt outlasts the test: only the silent address ends it.
    station.ReconnectAttemptTimeoutMS = QuillaryTest::EventCeilingMS;
    station.Connect(QStringLiteral("127.0.0.1:%1").arg(port - 1));
    service.reset();
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return station.State() == TMUServerLinkState::Reconnecting; }));

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return silent.hasPendingConnections(); }));
    QTcpSocket* attempt = silent.nextPendingConnection();
    // Turns of the window's event loop while the attempt is still waiting.
    int turns = 0;
    QTimer tick;
    tick.callOnTimeout([&] {
        if (attempt->state() == QAbstractSocket::ConnectedState)
            ++turns;
    });
    tick.start(10);
    QuillaryTest::WaitUntil([&] { return turns >= 20 || attempt->state() != QAbstractSocket::ConnectedState; });
    EXPECT_GE(turns, 20) << "the window waited for the attempt";
    EXPECT_EQ(station.State(), TMUServerLinkState::Reconnecting);
    tick.stop();
    attempt->abort();
}

// An attempt given up (the station disconnected while it still waited) is
// joined before the station ends: no thread of the station's outlives it.
TEST_F(ServiceTest, AnAttemptGivenUpEndsBeforeTheStation)
{
    kvSetServerAccessSecret(kSecret);
    kvSetServerFingerprint(kvCertificateFingerprint(Identity().Certificate));
    auto service = std::make_unique<TServiceThread>(TkvServiceLimits{});
    const quint16 port = service->Port();
    QTcpServer silent;
    {
        TDMMuServerService station;
        station.ReconnectFirstDelayMS = 50;
        station.ReconnectMaxDelayMS = 50;
        station.ReconnectAttemptTimeoutMS = 2000;
        station.Connect(QStringLiteral("127.0.0.1:%1").arg(port - 1));
        service.reset();
        ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return station.State() == TMUServerLinkState::Reconnecting; }));
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, port));
        ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return silent.hasPendingConnections(); }));
        station.Disconnect();
    }
    // Joined, its thread is gone at once (the system may take a moment to
    // list it no more); given up unjoined, it would wait out its time-out.
    EXPECT_TRUE(QuillaryTest::WaitUntil(
        [] { return QuillaryTest::OtherThreads().filter(QStringLiteral("quillary-recon")).isEmpty(); }, 1000))
        << QuillaryTest::OtherThreads().join(QStringLiteral(", ")).toStdString();
}

TEST_F(ServiceTest, AfterReconnectingTheLoadedListsAreReloaded)
{
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    const auto cleanup = qScopeGuard([] {
        kvgDatabase->Disconnect(false);
        kvgDatabase = nullptr;
    });
    ASSERT_TRUE(db->Connect(QuillaryTest::NewTempFolder(QStringLiteral("relay-lists")), true));
    TkvCachedList* terms = kvgListRegistry->FindList(QStringLiteral("Terms"));
    terms->Refresh(true);
    auto names = [terms] {
        QStringList list;
        terms->GetUniqueListNames(list, true, false);
        return list;
    };

    kvSetServerAccessSecret(kSecret);
    kvSetServerFingerprint(kvCertificateFingerprint(Identity().Certificate));
    auto service = std::make_unique<TServiceThread>(TkvServiceLimits{});
    const quint16 port = service->Port();
    TDMMuServerService station;
    station.ReconnectFirstDelayMS = 50;
    station.ReconnectMaxDelayMS = 200;
    station.Connect(QStringLiteral("127.0.0.1:%1").arg(port - 1));
    auto waitFor = [&](TMUServerLinkState aState) {
        return QuillaryTest::WaitUntil([&] { return station.State() == aState; });
    };
    service.reset();
    ASSERT_TRUE(waitFor(TMUServerLinkState::Reconnecting));

    // Meanwhile a term is stored that this station's list never hears of
    // (as one stored by another station while the relay was down).
    terms->SetAutoRefresh(false);
    auto term = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    dynamic_cast<TQLboTerms*>(term.Get())->SetUniqueListName(QStringLiteral("Net 99"));
    term->Store();
    terms->SetAutoRefresh(true);
    ASSERT_FALSE(names().contains(QStringLiteral("Net 99")));

    service = std::make_unique<TServiceThread>(TkvServiceLimits{}, port);
    ASSERT_TRUE(waitFor(TMUServerLinkState::Connected));
    EXPECT_TRUE(names().contains(QStringLiteral("Net 99"))) << names().join(QLatin1Char(',')).toStdString();
    station.Disconnect();
}
