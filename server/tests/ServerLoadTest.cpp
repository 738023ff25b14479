// The server under load: a locked table, a flooding station, large frames
// and idle connections stall no other station's sign-in, relay or discovery.
// Each verdict is the order of events, never a time: how fast the server
// answers under load is measured in bench/serverload.
#include "ServerTestSupport.h"

#include "MUServerLibrary_Intf.h"
#include "QuillaryWait.h"
#include "TestServer.h"
#include "kvMUServerChannel.h"
#include "kvPgCluster.h"
#include "kvServerDiscovery.h"
#include "kvServerTls.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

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
    // How many connections wait for a lock in the database (seen afresh:
    // inside the open transaction the view keeps its first snapshot).
    int LockWaiters() const
    {
        QSqlQuery q(QSqlDatabase::database(fName, false));
        if (!q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
            || !q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"))
            || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    void Release() { QSqlDatabase::database(fName, false).rollback(); }

private:
    QString fName;
    bool fLocked = false;
};

} // namespace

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
    const int waitingBefore = locker.LockWaiters();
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
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return blockedDone || locker.LockWaiters() > waitingBefore; }));
    ASSERT_FALSE(blockedDone) << "the request did not wait behind the lock: " << blockedError.toStdString();

    // Meanwhile a new sign-in, the relay and discovery answer while the
    // request behind the lock still waits: had they queued behind it, they
    // would answer only once the server's lock time-out ended it.
    auto a = Open(Server().Secret());
    auto b = Open(Server().Secret());
    EXPECT_FALSE(blockedDone) << "sign-in came only after the lock time-out";
    std::vector<QByteArray> got;
    b->OnServerEvent = [&](const TkvServerEvent& e) { got.push_back(e.InstantObjectInfoOrNull()->InstantID); };
    TkvServerEvent event;
    event.Code = 1002;
    event.InstantObjectInfo().InstantID = "RELAYED";
    a->SendEvent(event);
    for (QDeadlineTimer deadline(QuillaryTest::EventCeilingMS); got.empty() && !deadline.hasExpired();)
        b->WaitForData(50);
    EXPECT_EQ(got, std::vector<QByteArray>{"RELAYED"});
    EXPECT_FALSE(blockedDone) << "relay came only after the lock time-out";
    TkvServerDiscoveryOptions options;
    options.BroadcastOnInterfaces = false;
    options.ExtraTargets << QStringLiteral("127.255.255.255:%1").arg(Server().DiscoveryPort());
    EXPECT_EQ(GetServerNames(options), QStringList{Server().ServerPath()}) << "discovery";
    EXPECT_FALSE(blockedDone) << "the request behind the lock was still waiting: " << blockedError.toStdString();

    // The request behind the lock gives up with the server's time-out, well
    // before the station's own.
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return bool(blockedDone); }));
    EXPECT_TRUE(blockedError.contains(QLatin1String("lock"))) << "the server's time-out, not the station's: "
                                                               << blockedError.toStdString();
    EXPECT_GE(blockedFor.elapsed(), TkvPgCluster::LockTimeoutMS);
    locker.Release();
}

// One station whose requests wait behind a lock cannot make the server hold
// more than its bound: it is dropped, with a line in the log, and the others
// go on.
TEST_F(ServerTest, AStationThatFloodsTheDatabaseQueueIsDropped)
{
    TSessionsLocker locker(Server(), QStringLiteral("flood-locker"));
    ASSERT_TRUE(locker.Locked());

    // Calls of 1 MiB each, never waited for: far more than one station's
    // bound (48 MiB), bounded here at 160 MiB. Behind the lock the database
    // thread answers one call in its lock time-out whatever its size, so
    // small calls fill the queue even when a loaded machine moves the bytes
    // slowly (calls of 8 MiB needed more than 1.6 MiB a second).
    auto flood = RawStation(true);
    const QString padding(1024 * 1024, QLatin1Char('p'));
    bool dropped = false;
    const QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
    for (int i = 0; i < 160 && !dropped; ++i) {
        flood->write(kvEncodeFrame({{"type", "call"},
                                    {"id", i},
                                    {"op", "GetSessionCount"},
                                    {"params", QJsonObject{{"padding", padding}}}}));
        while (flood->encryptedBytesToWrite() + flood->bytesToWrite() > 0 && !deadline.hasExpired() && !dropped) {
            flood->waitForBytesWritten(100);
            dropped = flood->state() != QAbstractSocket::ConnectedState;
        }
    }
    EXPECT_TRUE(dropped || ClosedByServer(*flood)) << "the station was not dropped";
    // The server's log arrives through its pipe, read while events run.
    EXPECT_TRUE(QuillaryTest::WaitUntil(
        [] { return SharedServer()->Output().contains(QLatin1String("faster than the database answers them")); }))
        << SharedServer()->Output().toStdString();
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
    // The server has taken in the whole frame and reads it.
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return LoopbackQueuesEmpty(*streamer); }));

    // Only now the newcomer comes (however long the streaming took, its own
    // time to sign in starts here): greeted, it signs in and sends a small
    // event.
    QSslSocket newcomer;
    newcomer.setSslConfiguration(kvStationTlsConfiguration());
    newcomer.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Server().ServicePort());
    ASSERT_TRUE(newcomer.waitForEncrypted(QuillaryTest::EventCeilingMS));
    TkvFrameReader reader;
    const QJsonObject hello = ReadMessage(newcomer, reader);
    ASSERT_EQ(hello.value("type").toString(), QStringLiteral("hello"));
    const QByteArray nonce = QByteArray::fromBase64(hello.value("nonce").toString().toLatin1());
    newcomer.write(kvEncodeFrame({{"type", "auth"},
                                  {"protocol", 1},
                                  {"nonce", QString::fromLatin1(kvNewNonce().toBase64())},
                                  {"proof", QString::fromLatin1(kvAccessProof(Server().Secret(), nonce).toBase64())}}));
    ASSERT_EQ(ReadMessage(newcomer, reader).value("type").toString(), QStringLiteral("welcome"));
    const QByteArray small = eventBody("SMALL");
    newcomer.write(Frame(small, quint32(small.size())));
    newcomer.flush();

    for (QDeadlineTimer deadline(QuillaryTest::EventCeilingMS); got.size() < 2 && !deadline.hasExpired();)
        receiver->WaitForData(50);
    EXPECT_EQ(got, (std::vector<QByteArray>{"SMALL", "LARGE"}));
}

TEST_F(ServerTest, AStationSignsInUnder2000IdleConnections)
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
    auto station = Open(Server().Secret());
    EXPECT_GE(station->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1), 0);
}
