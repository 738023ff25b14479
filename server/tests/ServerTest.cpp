// The multi-user server as the stations meet it: a throwaway quillary-server
// on loopback, stations in this process and in processes of their own.
#include "ServerTestSupport.h"

#include "MUServerLibrary_Intf.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "TestServer.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvPgCluster.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvServerDiscovery.h"
#include "kvServerPorts.h"
#include "qlboTerms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Running, not ended (an ended process may wait as a zombie for its parent).
bool Alive(pid_t aPid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
    // A stat file that cannot be opened counts as an ended process: its entry goes once the parent
    // has collected it.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold spaces or a ")", so the state letter is looked for
    // after the last one: in "12 (a) b) Z 1" that is "Z", two characters further on. Text without
    // a ")" counts as running, so a caller that polls asks again.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

} // namespace

TEST_F(ServerTest, DiscoveryFindsTheServerByName)
{
    TkvServerDiscoveryOptions options;
    options.BroadcastOnInterfaces = false; // never onto a real network
    options.ExtraTargets << QStringLiteral("127.255.255.255:%1").arg(Server().DiscoveryPort());
    QElapsedTimer clock;
    clock.start();
    // The whole list is compared: a server listed twice, or a second one that answers, fails the
    // test as much as a missing one.
    EXPECT_EQ(GetServerNames(options), QStringList{Server().ServerPath()});
    EXPECT_GE(clock.elapsed(), 120) << "answers are collected for the whole window";

    // The same through the user's settings, as the connection module asks.
    TkvRegIniFile* reg = RegGate->RegCU();
    // These settings outlive the calls below, so the section is erased at the end. The checks in
    // between are EXPECTs, which do not leave the test before that.
    reg->WriteBool(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryBroadcast"), false);
    // The first target carries a port of its own, the second none. The server is found through the
    // second, and just when that one takes the port from ServerDiscoveryPort.
    reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryTargets"),
                     QStringLiteral("127.0.0.1:9; 127.255.255.255"));
    reg->WriteInteger(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryPort"), Server().DiscoveryPort());
    EXPECT_EQ(GetServerNames(120), QStringList{Server().ServerPath()});
    TDM_DB db;
    EXPECT_TRUE(db.CheckServerExists(Server().ServerPath()));
    // The address is that of this machine, but no server here goes by the name: an address alone
    // must not pass for a server.
    EXPECT_FALSE(db.CheckServerExists(QStringLiteral("QuillaryServer2011-Elsewhere@127.0.0.1")));
    reg->EraseSection(QStringLiteral("Connection"));
}

TEST_F(ServerTest, StoreReachesTheOtherStationsListAfterTheDelayAndIsNotEchoed)
{
    // Connect is given a path and no secret, so the secret has to be in place before it.
    kvSetServerAccessSecret(Server().Secret());
    auto* a = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(a);
    DM_DB = a;
    // Runs also when an ASSERT leaves the test early; otherwise this process would stay connected
    // to the shared server during the tests that follow.
    const auto cleanup = qScopeGuard([] {
        kvgDatabase->Disconnect(false);
        kvgDatabase = nullptr;
    });
    ASSERT_TRUE(a->Connect(Server().ServerPath(), true));
    ASSERT_TRUE(DMMuServerService->Connected()) << "connecting to a server connects its service";

    // The watching station is a process of its own, since kvgDatabase is a global and this process
    // already uses it. Its READY is awaited before anything is stored, or the event could pass
    // before it listens.
    auto b = StartStation(QStringLiteral("watch"));
    ASSERT_EQ(WaitForLine(*b, QStringLiteral("READY")), QStringLiteral("READY"));

    // Events from other stations, by their string data.
    QStringList heard;
    // An event without a sender id is not recorded, so the count checked at the end covers just
    // those that name a sender.
    TkvEventObserver echo([&](const TkvEvent& e) {
        if (!e.SenderID().isEmpty())
            heard << e.StringData();
    });
    // Started before the object is created and stored, so the time measured is never shorter than
    // the delivery took. Started after StoreMe, it could fall below the delay although the queue
    // kept it.
    QElapsedTimer clock;
    clock.start();
    auto terms = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    auto* t = dynamic_cast<TQLboTerms*>(terms.Get());
    t->SetUniqueListName(QStringLiteral("Net 45"));
    t->StoreMe();

    const QString list = WaitForLine(*b, QStringLiteral("LIST"), QuillaryTest::EventCeilingMS);
    EXPECT_EQ(list, QStringLiteral("LIST Net 45"));
    EXPECT_GE(clock.elapsed(), TDMMuServerService::EventDelayMS) << "delivered after the queue's delay";

    // Nothing comes back to the station that stored. A station hears the
    // events relayed to it in the order the server relayed them, so once an
    // event sent after the other station heard the store has come, an echo
    // of the store would have come before it.
    const QString later = QStringLiteral("sent after the store");
    // A bare channel with its own connection, so that the server relays its event to this process
    // as one from another station.
    auto third = Open(Server().Secret());
    TkvServerEvent after;
    after.Code = kvecObjectStored;
    after.StringData = later.toUtf8();
    CoMUServerService::Create(third.get())->SendEvent(after);
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return heard.contains(later); }));
    // One entry is the later event alone; an echo of "Net 45" would make it two.
    EXPECT_EQ(heard.size(), 1) << "the store came back to its station";
    EXPECT_EQ(DMMuServerService->QueuedEventCount(), 0);
    b->kill();
    b->waitForFinished();
}

TEST_F(ServerTest, WrongSecretAndBadFramesCloseOnlyTheirConnection)
{
    // Opened before the misbehaving connections and kept through all of them: the calls at the end
    // show that closing those did not touch this one.
    auto good = Open(Server().Secret());
    try {
        Open("not-the-shop-secret-at-all");
        ADD_FAILURE() << "a wrong secret was accepted";
    } catch (const EkvError& e) {
        // The text is checked too, so that a timeout or a lost connection does not pass for a
        // refusal of the secret.
        EXPECT_TRUE(e.Message().contains(QLatin1String("refused"))) << e.Message().toStdString();
    }

    // Raw connections that misbehave, before and after proving the secret.
    const auto raw = [this](bool aAuthenticate) { return RawStation(aAuthenticate); };
    // Authenticate tells whether the bytes follow a completed handshake or come straight after the
    // server's hello. The oversized case announces one byte more than MaxPackageSize and sends no
    // body, so the server has to act on the length alone. "{not json" is a complete frame of 9
    // bytes that does not parse; "[1]" parses, but is not an object.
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
        // A fresh connection for each case, as the server is expected to close it.
        auto socket = raw(c.Authenticate);
        socket->write(c.Bytes);
        socket->flush();
        EXPECT_TRUE(ClosedByServer(*socket)) << c.Name;
    }
    // A frame cut short, its sender gone.
    {
        // The frame announces 100 bytes and 8 arrive. The station hangs up itself, so there is no
        // close to wait for; the calls below show that the server goes on serving after it.
        auto socket = raw(true);
        socket->write(Frame("{\"type\":", 100));
        socket->flush();
        socket->disconnectFromHost();
    }
    // The station that behaved is still served.
    EXPECT_TRUE(good->IsOpen());
    // A missing Result, or one that is no number, becomes -1 and fails the check, while a count of
    // 0 passes. The count itself does not matter here, since other tests use the same server.
    EXPECT_GE(good->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1), 0);
    EXPECT_GE(Open(Server().Secret())->Call(QStringLiteral("GetSessionCount"), {}).value("Result").toInt(-1),
              0);
}

TEST_F(ServerTest, ExclusiveLockRefusedWhileHeldAndFreedWhenTheHolderIsKilled)
{
    // The holder is a separate process so that it can be killed while it has the lock. LOCKED is
    // awaited first; without it the attempt below could come before the holder's and succeed.
    auto holder = StartStation(QStringLiteral("lock"));
    ASSERT_EQ(WaitForLine(*holder, QStringLiteral("LOCKED")), QStringLiteral("LOCKED"));

    auto channel = Open(Server().Secret());
    auto service = CoMUServerService::Create(channel.get());
    EXPECT_FALSE(service->AcquireExclusiveDBLock("me"));

    holder->kill(); // SIGKILL: no goodbye
    holder->waitForFinished();
    // Polled, because the server may notice the dead connection a moment after the process has
    // gone. The attempt that succeeds ends the wait and leaves this station holding the lock.
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return service->AcquireExclusiveDBLock("me"); }));
    // Released, another station gets it.
    service->ReleaseExclusiveDBLock("me");
    // The first channel is still open, so it is the release that frees the lock here, not the end
    // of a connection.
    auto other = Open(Server().Secret());
    EXPECT_TRUE(CoMUServerService::Create(other.get())->AcquireExclusiveDBLock("other"));
}

TEST_F(ServerTest, SessionsLiveInTheDatabase)
{
    {
        // The block ends the life of db and q before removeDatabase below: Qt warns that a
        // connection is still in use when objects that refer to it remain.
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
        // Other tests share this database and may have left sessions; the counts below need a
        // table whose content is known.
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
    // The stale row is in the table and must not be counted. From here the count goes from 0 to 1
    // with the new session and back to 0 when it is removed.
    EXPECT_EQ(service->GetSessionCount(), 0);
    const QByteArray id = service->AddUserSession("U1");
    // As long as the Id column is wide, VARCHAR(32).
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(service->GetSessionCount(), 1);
    // An exception here would fail the test: a known session can be stamped, while an unknown id
    // has to be reported rather than ignored.
    service->Heartbeat(id);
    EXPECT_THROW(service->Heartbeat("NOSUCHSESSION"), EkvError);
    service->RemoveUserSession(id);
    EXPECT_EQ(service->GetSessionCount(), 0);
}

TEST_F(ServerTest, FileWorkTakesBareNamesAndIsNotAvailableYet)
{
    auto channel = Open(Server().Secret());
    auto service = CoMUServerService::Create(channel.get());
    // Gives the text of the EkvError a call throws, or an empty string when it throws none. A call
    // that goes through therefore fails the contains() checks below, and no check has to ask
    // separately whether it threw.
    auto message = [](const std::function<void()>& aCall) {
        try {
            aCall();
        } catch (const EkvError& e) {
            return e.Message();
        }
        return QString();
    };
    QByteArray path, error;
    // One name for each way out of a folder: a step up with a name after it, an absolute path, a
    // separator inside the name, and the bare parent.
    for (const char* bad : {"../outside", "/etc", "a/b", ".."}) {
        EXPECT_TRUE(message([&] { service->CopyTablesToChildFolder(bad, path); }).contains(QLatin1String("not a plain")))
            << bad;
        // Refusals come in two forms: this call and the rollback return false and fill in the
        // error, while the copy and the reconnect throw.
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
    // Sent through the channel by name. An operation the server does not have is told apart from
    // one that is known but not available.
    EXPECT_TRUE(message([&] { channel->Call(QStringLiteral("Format"), {}); }).contains(QLatin1String("no operation")));
    EXPECT_TRUE(channel->IsOpen()) << "a refused request leaves the station connected";
}

// SIGTERM stops the server, which says "stopped" only once its PostgreSQL
// has ended: also when PostgreSQL's server process ends a while after
// pg_ctl has reported the stop. Nothing at the stop reaches a database
// connection from a thread other than the one that opened it (Qt's SQL
// layer would say so).
TEST(Server, SigtermStopsPostgresCleanlyAndTheSecretStaysPrivate)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    const QTemporaryDir tools(QStringLiteral("/tmp/quillary-pg-tools-XXXXXX"));
    // The script of the second case freezes the server process with SIGSTOP, then lets the real
    // pg_ctl ask for the stop with -W, which does not wait. The request stays pending until
    // SIGCONT two seconds later, so pg_ctl has returned long before PostgreSQL ends. If pg_ctl
    // fails, the process is woken at once and the failure passed on. The background part writes to
    // /dev/null, so it does not keep the caller's output pipes open.
    const struct
    {
        const char* Name;
        QStringList Arguments;
    } cases[] = {
        {"PostgreSQL as installed", {}},
        {"PostgreSQL's server process ends two seconds after pg_ctl returns",
         {QStringLiteral("--postgres-bin"),
          PostgresWithOwnStop(tools.path(), "kill -STOP \"$pid\"\n"
                                            "\"$real\" \"$@\" -W || { kill -CONT \"$pid\"; exit 1; }\n"
                                            "(sleep 2; kill -CONT \"$pid\") >/dev/null 2>&1 &\n")}},
    };
    // One server, started afresh and then again on its cluster.
    TTestServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        server.ExtraArguments = c.Arguments;
        QString error;
        ASSERT_TRUE(server.Start(error)) << error.toStdString();
        const QString config = QDir(server.DataFolder()).filePath(QStringLiteral("quillary-server.conf"));
        // This is mode 0600: Qt reports the owner's rights and those of the current user
        // separately, and they are the same when the test's user owns the file. A right for the
        // group or for others would break the equality.
        EXPECT_EQ(QFileInfo(config).permissions(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        const QString pidFile = QDir(server.DataFolder()).filePath(QStringLiteral("pgdata/postmaster.pid"));
        QFile pid(pidFile);
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        // The first line of postmaster.pid is the process id. It is read while the server runs,
        // because the file is gone after a clean stop.
        const pid_t postmaster = pid_t(pid.readLine().trimmed().toLongLong());
        pid.close();
        ASSERT_GT(postmaster, 0);

        EXPECT_EQ(server.Terminate(SIGTERM), 0) << server.Output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(pidFile)) << "no stale postmaster.pid";
        // Asked once and without waiting. In the second case a server that went by pg_ctl's word
        // would be gone while PostgreSQL still runs, and would fail here.
        EXPECT_FALSE(Alive(postmaster)) << "PostgreSQL has ended";
        EXPECT_TRUE(server.Output().contains(QLatin1String("stopped")));
        EXPECT_FALSE(server.Output().contains(QLatin1String("QSqlDatabase"))) << server.Output().toStdString();

        // The secret is in no output and no log.
        QFile log(QDir(server.DataFolder()).filePath(QStringLiteral("pglog/postgresql.log")));
        log.open(QIODevice::ReadOnly);
        EXPECT_FALSE(log.readAll().contains(server.Secret()));
        EXPECT_FALSE(server.Output().toUtf8().contains(server.Secret()));
    }
}

// A PostgreSQL whose server process outlives pg_ctl's report of the stop is
// waited for a bounded time only; then the stop fails, naming the process.
TEST(Server, AStopThatLeavesPostgresRunningFailsAfterABoundedWait)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    const QTemporaryDir folder(QStringLiteral("/tmp/quillary-stop-test-XXXXXX"));
    // pg_ctl says it stopped the cluster, and has not.
    const QString tools = PostgresWithOwnStop(folder.path(), "exit 0\n");
    std::unique_ptr<TkvPgCluster> cluster;
    // When Start finds its port taken, the function is called again with another port, and the
    // assignment replaces the cluster of the failed attempt. The folder stays the same throughout.
    ASSERT_NO_THROW(kvStartOnFreePorts(QHostAddress(QHostAddress::LocalHost), false, [&](quint16 aPort) {
        TkvServerConfig config = LoopbackClusterConfig(folder.path(), aPort);
        config.PostgresBin = tools;
        cluster = std::make_unique<TkvPgCluster>(config);
        cluster->Start();
    }));
    QFile pid(QDir(cluster->ClusterFolder()).filePath(QStringLiteral("postmaster.pid")));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t postmaster = pid_t(pid.readLine().trimmed().toLongLong());
    ASSERT_GT(postmaster, 0);
    // The script never stops PostgreSQL, so the test has to. SIGINT asks for PostgreSQL's fast
    // shutdown, which does not wait for clients. Declared after the folder and the cluster, the
    // guard runs before either is destroyed, and its wait keeps the data folder in place until the
    // process has ended.
    const auto stopForReal = qScopeGuard([postmaster] {
        ::kill(postmaster, SIGINT);
        QuillaryTest::WaitUntil([postmaster] { return !Alive(postmaster); });
    });

    // Short, so that the test does not sit out the usual wait; the same number has to appear in
    // the message below.
    cluster->ExitWaitMS = 300;
    try {
        cluster->Stop();
        ADD_FAILURE() << "the stop succeeded while PostgreSQL runs";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("PostgreSQL did not stop: its server process %1 still runs 300 ms after "
                                              "pg_ctl reported it stopped.")
                                   .arg(postmaster));
    }
    // The message was true: Stop reports the process and does not kill it.
    EXPECT_TRUE(Alive(postmaster));
}

TEST_F(ServerTest, StationTextIsLoggedOnOneEscapedLine)
{
    auto channel = Open(Server().Secret());
    // Written out raw, the line feed would put the rest on a line that looks like the server's
    // own, and the escape sequence would clear a terminal showing the log.
    const QString forged = QStringLiteral("Evil\nquillary-server: forged line\r\x1b[2J");
    EXPECT_THROW(channel->Call(forged, {}), EkvError);
    QString output;
    // The server's output may arrive after its reply, so it is read afresh at each try. The result
    // of the wait is not used: the check after it repeats the question and shows the output when
    // it fails.
    QuillaryTest::WaitUntil([&] {
        output = SharedServer()->Output();
        return output.contains(QLatin1String("Evil\\nquillary-server: forged line\\r\\x1b[2J"));
    });
    EXPECT_TRUE(output.contains(QLatin1String("Evil\\nquillary-server: forged line\\r\\x1b[2J"))) << output.toStdString();
    for (const QString& line : output.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.startsWith(QLatin1String("quillary-server: forged"))) << line.toStdString();
    // Looks at all the output so far, not just at the forged line.
    EXPECT_FALSE(output.contains(QChar(0x1b)));
}
