// Ports the server chooses itself, and the throwaway servers of the tests:
// a port found free is bound by the server that found it, a port taken
// meanwhile is given up for another, and a test's clean-up stops no process
// but its own.

#include "QuillaryTest.h"
#include "ServerTestSupport.h"
#include "TestServer.h"
#include "kvPgCluster.h"
#include "kvServerConfig.h"
#include "kvServerPorts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

quint16 LowestOutgoingPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return 32768;
    return quint16(range.readLine().simplified().split(' ').value(0).toUInt());
}

// A process that only waits, standing for one that took a recorded id.
std::unique_ptr<QProcess> Bystander()
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    process->waitForStarted();
    return process;
}

// Whether the process runs still (a process stopped by a signal is gone by
// the time the clean-up returns: it waits for what it stops).
bool StillRunning(const QProcess& aProcess)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aProcess.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

// The retry itself, on real sockets: the first pair's upper port is taken
// between the choice and the bind, as a loopback connection may take it.
TEST(ServerPorts, APortTakenBeforeItIsBoundIsGivenUpForAnother)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    QTcpServer intruder;
    std::vector<std::unique_ptr<QTcpServer>> listening;
    std::vector<quint16> tried;
    const quint16 port = kvStartOnFreePorts(loopback, true, [&](quint16 aPort) {
        tried.push_back(aPort);
        if (tried.size() == 1) {
            ASSERT_TRUE(intruder.listen(loopback, quint16(aPort + 1)));
        }
        for (const quint16 each : {aPort, quint16(aPort + 1)}) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(loopback, each)) {
                listening.clear();
                throw EkvPortInUse(server->errorString());
            }
            listening.push_back(std::move(server));
        }
    });
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_EQ(port, tried.back());
    EXPECT_NE(port, tried.front());
    ASSERT_EQ(listening.size(), 2u);
    EXPECT_EQ(listening[1]->serverPort(), port + 1);
    EXPECT_LT(port + 1, LowestOutgoingPort()) << "no outgoing connection is given these ports";

    // Any other failure is not retried.
    int calls = 0;
    EXPECT_THROW(kvStartOnFreePorts(loopback, true,
                                    [&](quint16) {
                                        ++calls;
                                        throw EkvError(QStringLiteral("initdb failed"));
                                    }),
                 EkvError);
    EXPECT_EQ(calls, 1);
}

// PostgreSQL on a port someone holds fails as a port taken, which the server
// retries, not as a cluster that cannot start.
TEST(ServerPorts, PostgresOnATakenPortSaysItsPortWasTaken)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, kvFreePortCandidate(QHostAddress::LocalHost, false)));
    QTemporaryDir folder(QStringLiteral("/tmp/quillary-port-test-XXXXXX"));
    TkvPgCluster cluster(LoopbackClusterConfig(folder.path(), holder.serverPort()));
    try {
        cluster.Start();
        ADD_FAILURE() << "PostgreSQL started on a port another process listens on";
    } catch (const EkvPortInUse& e) {
        EXPECT_TRUE(e.Message().contains(QString::number(holder.serverPort()))) << e.Message().toStdString();
    } catch (const EkvError& e) {
        ADD_FAILURE() << "not named a taken port: " << e.Message().toStdString();
    }
}

// The throwaway server binds its ports itself and says which it got: the
// database's, the service's just above it (as stations expect), both
// outside the ports outgoing connections get.
TEST_F(ServerTest, TheTestServerListensOnThePortsItReports)
{
    EXPECT_EQ(Server().ServicePort(), Server().DatabasePort() + 1);
    EXPECT_LT(Server().ServicePort(), LowestOutgoingPort());
    EXPECT_NE(Server().DiscoveryPort(), 0);
    for (const quint16 port : {Server().DatabasePort(), Server().ServicePort()}) {
        QTcpServer other;
        EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port)) << port << " is not held by the server";
    }
}

// The test server's clean-up stops its own cluster only: a process that
// took the id its cluster recorded is left alone.
TEST(ThrowawayServer, StopsNoProcessThatTookItsClustersId)
{
    auto bystander = Bystander();
    QString folder;
    {
        TTestServer server;
        folder = server.DataFolder();
        const QString cluster = QDir(folder).filePath(QStringLiteral("pgdata"));
        ASSERT_TRUE(QDir().mkpath(cluster));
        QFile pid(QDir(cluster).filePath(QStringLiteral("postmaster.pid")));
        ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
        pid.write(QByteArray::number(bystander->processId()) + "\n" + cluster.toUtf8() + "\n");
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(StillRunning(*bystander));
    bystander->kill();
    bystander->waitForFinished();
}

// The clean-up of folders left by test programs that died: the server and
// the cluster a folder names are stopped only when they are still those
// processes, never one that took their id since.
TEST(ThrowawayServer, TheCleanUpStopsNoProcessThatTookARecordedId)
{
    auto server = Bystander();
    auto postmaster = Bystander();
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("quillary-server-test-gone"));
    const QString cluster = QDir(folder).filePath(QStringLiteral("data/pgdata"));
    ASSERT_TRUE(QDir().mkpath(cluster));
    auto write = [](const QString& aFile, const QByteArray& aText) {
        QFile file(aFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aText);
    };
    // The owner is gone (an id with a start time no process has); the
    // server's id and the cluster's now belong to other processes.
    write(QDir(folder).filePath(QStringLiteral("owner.pid")), "999999999");
    write(QDir(folder).filePath(QStringLiteral("owner.started")), "1\n");
    write(QDir(folder).filePath(QStringLiteral("server.pid")), QByteArray::number(server->processId()));
    write(QDir(folder).filePath(QStringLiteral("server.started")), "1\n");
    write(QDir(cluster).filePath(QStringLiteral("postmaster.pid")), QByteArray::number(postmaster->processId()) + "\n");

    QProcess cleanup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLARY_TEST_SERVER_ROOT"), root.path());
    cleanup.setProcessEnvironment(env);
    cleanup.start(QDir(QuillaryTest::SourceDir()).filePath(QStringLiteral("server/tests/cleanup-test-servers")));
    ASSERT_TRUE(cleanup.waitForFinished(120000)) << cleanup.errorString().toStdString();
    EXPECT_EQ(cleanup.exitCode(), 0) << cleanup.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder of a program that died is removed";
    EXPECT_TRUE(StillRunning(*server));
    EXPECT_TRUE(StillRunning(*postmaster));
    for (auto* process : {server.get(), postmaster.get()}) {
        process->kill();
        process->waitForFinished();
    }
}
