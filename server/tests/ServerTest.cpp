// The multi-user server as the stations meet it: a throwaway quillary-server
// on loopback, stations in this process and in processes of their own.
#include "Broker.h"
#include "LoopThread.h"
#include "MUServerLibrary_Intf.h"
#include "QuillaryTest.h"
#include "TestServer.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvMUServerChannel.h"
#include "kvPgCluster.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvServerDiscovery.h"
#include "kvServerTls.h"
#include "qlboTerms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

QJsonObject ReadMessage(QTcpSocket& aSocket, TkvFrameReader& aReader);

// One server for the tests that do not stop it.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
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
    const TTestServer& Server() const { return *gShared; }

    // A station's channel to the service.
    std::unique_ptr<TkvMUServerChannel> Open(const QByteArray& aSecret)
    {
        auto channel = std::make_unique<TkvMUServerChannel>();
        channel->RequestTimeoutMS = 30000;
        channel->Open(QStringLiteral("127.0.0.1"), Server().ServicePort(), aSecret);
        return channel;
    }

    std::unique_ptr<QProcess> StartStation(const QString& aRole) const { return Server().StartStation(aRole); }

    // A connection that speaks the protocol by hand, signed in when asked.
    std::unique_ptr<QSslSocket> RawStation(bool aAuthenticate) const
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
    static QString WaitForLine(QProcess& aStation, const QString& aPrefix, int aTimeoutMS = 60000)
    {
        return TTestServer::WaitForLine(aStation, aPrefix, aTimeoutMS);
    }
};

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

// Running, not ended (an ended process may wait as a zombie for its parent).
bool Alive(pid_t aPid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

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

// A station's own database connection that holds the table Sessions
// locked in an open transaction until it is released or ends.
class TSessionsLocker
{
public:
    TSessionsLocker(const TTestServer& aServer, const QString& aName) : fName(aName)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), fName);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(aServer.DatabasePort());
        db.setUserName(QStringLiteral("quillary"));
        db.setPassword(QString::fromUtf8(aServer.Secret()));
        db.setDatabaseName(QStringLiteral("quillary"));
        const bool open = db.open();
        QSqlQuery q(db);
        fLocked = open
            && q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Sessions (Class VARCHAR(64) NOT NULL, Id "
                                     "VARCHAR(32) PRIMARY KEY, UpdateCount INTEGER NOT NULL, HasExclusiveLock "
                                     "BOOLEAN, KeepAliveDateTime TIMESTAMP, UserClass VARCHAR(64), UserId "
                                     "VARCHAR(32))"))
            && db.transaction() && q.exec(QStringLiteral("LOCK TABLE Sessions IN ACCESS EXCLUSIVE MODE"));
        EXPECT_TRUE(fLocked) << db.lastError().text().toStdString() << q.lastError().text().toStdString();
    }
    ~TSessionsLocker()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(fName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(fName);
    }
    TSessionsLocker(const TSessionsLocker&) = delete;
    TSessionsLocker& operator=(const TSessionsLocker&) = delete;
    bool Locked() const { return fLocked; }
    void Release() { QSqlDatabase::database(fName, false).rollback(); }

private:
    QString fName;
    bool fLocked = false;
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

TEST_F(ServerTest, DiscoveryFindsTheServerByName)
{
    TkvServerDiscoveryOptions options;
    options.BroadcastOnInterfaces = false; // never onto a real network
    options.ExtraTargets << QStringLiteral("127.255.255.255:%1").arg(Server().DiscoveryPort());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(GetServerNames(options), QStringList{Server().ServerPath()});
    EXPECT_GE(clock.elapsed(), 120) << "answers are collected for the whole window";

    // The same through the user's settings, as the connection module asks.
    TkvRegIniFile* reg = RegGate->RegCU();
    reg->WriteBool(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryBroadcast"), false);
    reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryTargets"),
                     QStringLiteral("127.0.0.1:9; 127.255.255.255"));
    reg->WriteInteger(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryPort"), Server().DiscoveryPort());
    EXPECT_EQ(GetServerNames(120), QStringList{Server().ServerPath()});
    TDM_DB db;
    EXPECT_TRUE(db.CheckServerExists(Server().ServerPath()));
    EXPECT_FALSE(db.CheckServerExists(QStringLiteral("QuillaryServer2011-Elsewhere@127.0.0.1")));
    reg->EraseSection(QStringLiteral("Connection"));
}

TEST_F(ServerTest, StoreReachesTheOtherStationsListAfterTheDelayAndIsNotEchoed)
{
    kvSetServerAccessSecret(Server().Secret());
    auto* a = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(a);
    DM_DB = a;
    const auto cleanup = qScopeGuard([] {
        kvgDatabase->Disconnect(false);
        kvgDatabase = nullptr;
    });
    ASSERT_TRUE(a->Connect(Server().ServerPath(), true));
    ASSERT_TRUE(DMMuServerService->Connected()) << "connecting to a server connects its service";

    auto b = StartStation(QStringLiteral("watch"));
    ASSERT_EQ(WaitForLine(*b, QStringLiteral("READY")), QStringLiteral("READY"));

    std::vector<QByteArray> echoes;
    TkvEventObserver echo([&](const TkvEvent& e) {
        if (!e.SenderID().isEmpty())
            echoes.push_back(e.SenderID());
    });
    QElapsedTimer clock;
    clock.start();
    auto terms = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    auto* t = dynamic_cast<TQLboTerms*>(terms.Get());
    t->SetUniqueListName(QStringLiteral("Net 45"));
    t->StoreMe();

    const QString list = WaitForLine(*b, QStringLiteral("LIST"), 20000);
    EXPECT_EQ(list, QStringLiteral("LIST Net 45"));
    EXPECT_GE(clock.elapsed(), TDMMuServerService::EventDelayMS) << "delivered after the queue's delay";

    // Nothing comes back to the station that stored.
    QTest::qWait(1500);
    EXPECT_TRUE(echoes.empty());
    EXPECT_EQ(DMMuServerService->QueuedEventCount(), 0);
    b->kill();
    b->waitForFinished();
}

TEST_F(ServerTest, WrongSecretAndBadFramesCloseOnlyTheirConnection)
{
    auto good = Open(Server().Secret());
    try {
        Open("not-the-shop-secret-at-all");
        ADD_FAILURE() << "a wrong secret was accepted";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("refused"))) << e.Message().toStdString();
    }

    // Raw connections that misbehave, before and after proving the secret.
    const auto raw = [this](bool aAuthenticate) { return RawStation(aAuthenticate); };
    struct TCase
    {
        const char* Name;
        bool Authenticate;
        QByteArray Bytes;
    } cases[] = {
        {"oversized", true, Frame({}, quint32(MUServer::MaxPackageSize + 1))},
        {"garbage", true, Frame("{not json", 9)},
        {"not an object", true, Frame("[1]", 3)},
        {"unknown message", true, kvEncodeFrame({{"type", "shout"}})},
        {"request id not a number", true,
         kvEncodeFrame({{"type", "call"}, {"id", QString(100000, QLatin1Char('i'))}, {"op", "GetSessionCount"}})},
        {"operation name too long", true, kvEncodeFrame({{"type", "call"}, {"id", 1}, {"op", QString(100000, QLatin1Char('o'))}})},
        {"bad event field", true, kvEncodeFrame({{"type", "event"}, {"event", QJsonObject{{"Code", "x"}}}})},
        {"call before the secret", false, kvEncodeFrame({{"type", "call"}, {"id", 1}, {"op", "GetSessionCount"}})},
        {"unknown protocol", false, kvEncodeFrame({{"type", "auth"}, {"protocol", 2}})},
        {"missing proof", false, kvEncodeFrame({{"type", "auth"}, {"protocol", 1}, {"sessionId", "x"}})},
    };
    for (const TCase& c : cases) {
        auto socket = raw(c.Authenticate);
        socket->write(c.Bytes);
        socket->flush();
        EXPECT_TRUE(ClosedByServer(*socket)) << c.Name;
    }
    // A frame cut short, its sender gone.
    {
        auto socket = raw(true);
        socket->write(Frame("{\"type\":", 100));
        socket->flush();
        socket->disconnectFromHost();
    }
    // The station that behaved is still served.
    EXPECT_TRUE(good->IsOpen());
    EXPECT_GE(good->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1), 0);
    EXPECT_GE(Open(Server().Secret())->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1),
              0);
}

TEST_F(ServerTest, ExclusiveLockRefusedWhileHeldAndFreedWhenTheHolderIsKilled)
{
    auto holder = StartStation(QStringLiteral("lock"));
    ASSERT_EQ(WaitForLine(*holder, QStringLiteral("LOCKED")), QStringLiteral("LOCKED"));

    auto channel = Open(Server().Secret());
    auto service = CoMUServerService::Create(channel.get());
    EXPECT_FALSE(service->AcquireExclusiveDBLock("me"));

    holder->kill(); // SIGKILL: no goodbye
    holder->waitForFinished();
    bool locked = false;
    QDeadlineTimer deadline(20000);
    while (!locked && !deadline.hasExpired()) {
        locked = service->AcquireExclusiveDBLock("me");
        if (!locked)
            QTest::qWait(100);
    }
    EXPECT_TRUE(locked);
    // Released, another station gets it.
    service->ReleaseExclusiveDBLock("me");
    auto other = Open(Server().Secret());
    EXPECT_TRUE(CoMUServerService::Create(other.get())->AcquireExclusiveDBLock("other"));
}

TEST_F(ServerTest, SessionsLiveInTheDatabase)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("shop"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(Server().DatabasePort());
        db.setUserName(QStringLiteral("quillary"));
        db.setPassword(QString::fromUtf8(Server().Secret()));
        db.setDatabaseName(QStringLiteral("quillary"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        // The table as the stations' session objects keep it.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Sessions (Class VARCHAR(64) NOT NULL, Id "
                                          "VARCHAR(32) PRIMARY KEY, UpdateCount INTEGER NOT NULL, HasExclusiveLock "
                                          "BOOLEAN, KeepAliveDateTime TIMESTAMP, UserClass VARCHAR(64), UserId "
                                          "VARCHAR(32))")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM Sessions")));
        // A station that stopped stamping four minutes ago does not count.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Sessions (Class, Id, UpdateCount, HasExclusiveLock, "
                                          "KeepAliveDateTime, UserClass, UserId) VALUES ('TQLboUserSession', 'STALE', 1, false, "
                                          "LOCALTIMESTAMP - interval '4 minutes', 'TQLboUser', 'U0')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shop"));

    auto channel = Open(Server().Secret());
    auto service = CoMUServerService::Create(channel.get());
    EXPECT_EQ(service->GetSessionCount(), 0);
    const QByteArray id = service->AddUserSession("U1");
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(service->GetSessionCount(), 1);
    service->Heartbeat(id);
    EXPECT_THROW(service->Heartbeat("NOSUCHSESSION"), EkvError);
    service->RemoveUserSession(id);
    EXPECT_EQ(service->GetSessionCount(), 0);
}

TEST_F(ServerTest, FileWorkTakesBareNamesAndIsNotAvailableYet)
{
    auto channel = Open(Server().Secret());
    auto service = CoMUServerService::Create(channel.get());
    auto message = [](const std::function<void()>& aCall) {
        try {
            aCall();
        } catch (const EkvError& e) {
            return e.Message();
        }
        return QString();
    };
    QByteArray path, error;
    for (const char* bad : {"../outside", "/etc", "a/b", ".."}) {
        EXPECT_TRUE(message([&] { service->CopyTablesToChildFolder(bad, path); }).contains(QLatin1String("not a plain")))
            << bad;
        EXPECT_FALSE(service->RelocateV2DataFilesAndUpdateRegistry(bad, error)) << bad;
        EXPECT_TRUE(QString::fromUtf8(error).contains(QLatin1String("not a plain"))) << bad;
        EXPECT_FALSE(service->RollbackFromFailedUpgrade(bad, true, error)) << bad;
        EXPECT_TRUE(message([&] { service->ReconnectToNewFolder(bad); }).contains(QLatin1String("not a plain"))) << bad;
    }
    // Good names: a clear refusal, never a false success.
    EXPECT_TRUE(message([&] { service->CopyTablesToChildFolder("Preserved", path); }).contains(QLatin1String("not available")));
    EXPECT_TRUE(message([&] { service->ZipUpNx1Tables(path); }).contains(QLatin1String("not available")));
    EXPECT_TRUE(message([&] { service->DisconnectAllFileHandles(); }).contains(QLatin1String("not available")));
    EXPECT_FALSE(service->RollbackFromFailedUpgrade("backup.zip", false, error));
    EXPECT_TRUE(QString::fromUtf8(error).contains(QLatin1String("not available")));
    EXPECT_TRUE(message([&] { channel->Call(QStringLiteral("Format"), {}); }).contains(QLatin1String("no operation")));
    EXPECT_TRUE(channel->IsOpen()) << "a refused request leaves the station connected";
}

TEST(Server, SigtermStopsPostgresCleanlyAndTheSecretStaysPrivate)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    const QString config = QDir(server.DataFolder()).filePath(QStringLiteral("quillary-server.conf"));
    EXPECT_EQ(QFileInfo(config).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString pidFile = QDir(server.DataFolder()).filePath(QStringLiteral("pgdata/postmaster.pid"));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t postmaster = pid_t(pid.readLine().trimmed().toLongLong());
    pid.close();
    ASSERT_GT(postmaster, 0);

    EXPECT_EQ(server.Terminate(SIGTERM), 0) << server.Output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pidFile)) << "no stale postmaster.pid";
    EXPECT_FALSE(Alive(postmaster)) << "PostgreSQL has ended";
    EXPECT_TRUE(server.Output().contains(QLatin1String("stopped")));

    // The secret is in no output and no log.
    QFile log(QDir(server.DataFolder()).filePath(QStringLiteral("pglog/postgresql.log")));
    log.open(QIODevice::ReadOnly);
    EXPECT_FALSE(log.readAll().contains(server.Secret()));
    EXPECT_FALSE(server.Output().toUtf8().contains(server.Secret()));
}

TEST_F(ServerTest, StationTextIsLoggedOnOneEscapedLine)
{
    auto channel = Open(Server().Secret());
    const QString forged = QStringLiteral("Evil\nquillary-server: forged line\r\x1b[2J");
    EXPECT_THROW(channel->Call(forged, {}), EkvError);
    QString output;
    QDeadlineTimer deadline(10000);
    while (!output.contains(QLatin1String("Evil\\nquillary-server: forged line\\r\\x1b[2J")) && !deadline.hasExpired()) {
        QTest::qWait(50);
        output = gShared->Output();
    }
    EXPECT_TRUE(output.contains(QLatin1String("Evil\\nquillary-server: forged line\\r\\x1b[2J"))) << output.toStdString();
    for (const QString& line : output.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.startsWith(QLatin1String("quillary-server: forged"))) << line.toStdString();
    EXPECT_FALSE(output.contains(QChar(0x1b)));
}

TEST_F(ServerTest, ALockInTheDatabaseStallsNeitherRelayNorSignInNorDiscovery)
{
    // One station holds the table Sessions locked in an open transaction.
    TSessionsLocker locker(Server(), QStringLiteral("locker"));
    ASSERT_TRUE(locker.Locked());

    // Another station's request waits on that lock, on a thread of its own.
    QElapsedTimer blockedFor;
    std::atomic<bool> blockedDone{false};
    QString blockedError;
    blockedFor.start();
    std::unique_ptr<QThread> blocked(QThread::create([&] {
        TkvMUServerChannel channel;
        channel.RequestTimeoutMS = 60000;
        try {
            channel.Open(QStringLiteral("127.0.0.1"), Server().ServicePort(), Server().Secret());
            channel.Call(QStringLiteral("GetSessionCount"), {});
        } catch (const EkvError& e) {
            blockedError = e.Message();
        }
        blockedDone = true;
    }));
    blocked->start();
    const auto join = qScopeGuard([&] { blocked->wait(); });
    QTest::qWait(500);

    // Meanwhile a new sign-in, the relay and discovery answer while the
    // request behind the lock still waits: had they queued behind it, they
    // would answer only once the server's lock time-out ended it.
    QElapsedTimer clock;
    clock.start();
    auto a = Open(Server().Secret());
    auto b = Open(Server().Secret());
    EXPECT_FALSE(blockedDone) << "sign-in came only after the lock time-out";
    EXPECT_LT(clock.elapsed(), TkvPgCluster::LockTimeoutMS) << "sign-in";
    std::vector<QByteArray> got;
    b->OnServerEvent = [&](const TkvServerEvent& e) { got.push_back(e.InstantObjectInfoOrNull()->InstantID); };
    TkvServerEvent event;
    event.Code = 1002;
    event.InstantObjectInfo().InstantID = "RELAYED";
    clock.restart();
    a->SendEvent(event);
    while (got.empty() && clock.elapsed() < 120000)
        b->WaitForData(50);
    EXPECT_EQ(got, std::vector<QByteArray>{"RELAYED"});
    EXPECT_LT(clock.elapsed(), TkvPgCluster::LockTimeoutMS) << "relay";
    TkvServerDiscoveryOptions options;
    options.BroadcastOnInterfaces = false;
    options.ExtraTargets << QStringLiteral("127.255.255.255:%1").arg(Server().DiscoveryPort());
    EXPECT_EQ(GetServerNames(options), QStringList{Server().ServerPath()}) << "discovery";
    EXPECT_FALSE(blockedDone) << "the request behind the lock was still waiting: " << blockedError.toStdString();

    // The request behind the lock gives up with the server's time-out, well
    // before the station's own.
    QDeadlineTimer deadline(120000);
    while (!blockedDone && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_TRUE(blockedDone);
    EXPECT_TRUE(blockedError.contains(QLatin1String("lock"))) << blockedError.toStdString();
    EXPECT_GE(blockedFor.elapsed(), TkvPgCluster::LockTimeoutMS);
    EXPECT_LT(blockedFor.elapsed(), 60000) << "the station's time-out, not the server's";
    locker.Release();
}

// One station whose requests wait behind a lock cannot make the server hold
// more than its bound: it is dropped, with a line in the log, and the others
// go on.
TEST_F(ServerTest, AStationThatFloodsTheDatabaseQueueIsDropped)
{
    TSessionsLocker locker(Server(), QStringLiteral("flood-locker"));
    ASSERT_TRUE(locker.Locked());

    // Calls of 8 MiB each, never waited for: far more than one station's
    // bound (48 MiB), bounded here at 160 MiB.
    auto flood = RawStation(true);
    const QString padding(8 * 1024 * 1024, QLatin1Char('p'));
    bool dropped = false;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20 && !dropped; ++i) {
        flood->write(kvEncodeFrame({{"type", "call"},
                                    {"id", i},
                                    {"op", "GetSessionCount"},
                                    {"params", QJsonObject{{"padding", padding}}}}));
        while (flood->encryptedBytesToWrite() + flood->bytesToWrite() > 0 && clock.elapsed() < 60000 && !dropped) {
            flood->waitForBytesWritten(100);
            dropped = flood->state() != QAbstractSocket::ConnectedState;
        }
    }
    EXPECT_TRUE(dropped || ClosedByServer(*flood)) << "the station was not dropped";
    // The server's log arrives through its pipe, read while events run.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return gShared->Output().contains(QLatin1String("faster than the database answers them")); }, 10000))
        << gShared->Output().toStdString();
    locker.Release();

    // The others are served.
    EXPECT_GE(Open(Server().Secret())->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1), 0);
}

// One station's large frames are read beside the service's thread: a
// station that signs in while one of them is being read is served first.
TEST_F(ServerTest, AStationSignsInWhileAnotherStreamsLargeFrames)
{
    auto receiver = Open(Server().Secret());
    std::vector<QByteArray> got;
    receiver->OnServerEvent = [&](const TkvServerEvent& e) { got.push_back(e.InstantObjectInfoOrNull()->InstantID); };
    auto eventBody = [](const QByteArray& aId) {
        TkvServerEvent event;
        event.Code = 1002;
        event.InstantObjectInfo().InstantID = aId;
        return QJsonDocument(QJsonObject{{"type", "event"}, {"event", event.ToJson()}}).toJson(QJsonDocument::Compact);
    };

    // The newcomer is greeted and has not signed in yet.
    QSslSocket newcomer;
    newcomer.setSslConfiguration(kvStationTlsConfiguration());
    newcomer.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Server().ServicePort());
    ASSERT_TRUE(newcomer.waitForEncrypted(10000));
    TkvFrameReader reader;
    const QJsonObject hello = ReadMessage(newcomer, reader);
    ASSERT_EQ(hello.value("type").toString(), QStringLiteral("hello"));

    // An event whose frame is slow to read: nine million small numbers
    // beside it, just under the package limit.
    auto streamer = RawStation(true);
    QByteArray body = eventBody("LARGE");
    body.chop(1);
    body += ",\"padding\":[";
    const qsizetype numbers = (MUServer::MaxPackageSize - body.size() - 64) / 2;
    body += QByteArray("0,").repeated(numbers) + "0]}";
    ASSERT_LE(body.size(), MUServer::MaxPackageSize);
    streamer->write(Frame(body, quint32(body.size())));
    while (streamer->encryptedBytesToWrite() + streamer->bytesToWrite() > 0
           && streamer->state() == QAbstractSocket::ConnectedState)
        streamer->waitForBytesWritten(100);
    // Time for the server to take in the rest and start reading it.
    QTest::qWait(300);

    const QByteArray nonce = QByteArray::fromBase64(hello.value("nonce").toString().toLatin1());
    newcomer.write(kvEncodeFrame({{"type", "auth"},
                                  {"protocol", 1},
                                  {"nonce", QString::fromLatin1(kvNewNonce().toBase64())},
                                  {"proof", QString::fromLatin1(kvAccessProof(Server().Secret(), nonce).toBase64())}}));
    ASSERT_EQ(ReadMessage(newcomer, reader).value("type").toString(), QStringLiteral("welcome"));
    const QByteArray small = eventBody("SMALL");
    newcomer.write(Frame(small, quint32(small.size())));
    newcomer.flush();

    QDeadlineTimer deadline(60000);
    while (got.size() < 2 && !deadline.hasExpired())
        receiver->WaitForData(50);
    EXPECT_EQ(got, (std::vector<QByteArray>{"SMALL", "LARGE"}));
}

TEST_F(ServerTest, AStationSignsInPromptlyUnder2000IdleConnections)
{
    // The test process holds the idle connections: as many descriptors as
    // the system lets it have.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2200)
        GTEST_SKIP() << "this process may open only " << limit.rlim_cur << " files";
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 2000; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), Server().ServicePort());
        idle.push_back(std::move(socket));
    }
    for (auto& socket : idle)
        socket->waitForConnected(5000);
    QElapsedTimer clock;
    clock.start();
    auto station = Open(Server().Secret());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_GE(station->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1), 0);
}

TEST(Server, AStationTakesUpTheRelayAgainAfterTheServerRestarts)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    auto station = server.StartStation(QStringLiteral("relay"));
    ASSERT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("READY")), QStringLiteral("READY"));
    auto send = [&](const QByteArray& aId) {
        TkvMUServerChannel peer;
        peer.PinnedFingerprint = server.Fingerprint();
        peer.Open(QStringLiteral("127.0.0.1"), server.ServicePort(), server.Secret());
        TkvServerEvent event;
        event.Code = 1002;
        event.InstantObjectInfo().InstantClassName = "TQLboTerms";
        event.InstantObjectInfo().InstantID = aId;
        peer.SendEvent(event);
        peer.Flush();
        QTest::qWait(200);
    };
    send("BEFORE");
    EXPECT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("EVENT")), QStringLiteral("EVENT BEFORE"));

    ASSERT_EQ(server.Terminate(SIGTERM), 0);
    EXPECT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("STATE"), 20000), QStringLiteral("STATE reconnecting"));
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    EXPECT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("STATE"), 20000), QStringLiteral("STATE connected"));
    send("AFTER");
    EXPECT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("EVENT")), QStringLiteral("EVENT AFTER"));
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
