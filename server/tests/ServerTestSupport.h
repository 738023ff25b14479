#pragma once

// What the server's tests share: one throwaway server for the tests that do
// not stop it, a station's channel to it, and the protocol spoken by hand.

#include "MUServerLibrary_Intf.h"
#include "TestServer.h"
#include "kvMUServerChannel.h"
#include "kvServerConfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

#include <gtest/gtest.h>

// The server the ServerTest tests share, started by the first of them and
// stopped with the test program; null before then or when it did not start.
TTestServer* SharedServer();

// One server for the tests that do not stop it.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // A failed test shows what the shared server said meanwhile.
    void TearDown() override;
    const TTestServer& Server() const { return *SharedServer(); }

    // A station's channel to the service.
    std::unique_ptr<TkvMUServerChannel> Open(const QByteArray& aSecret);

    std::unique_ptr<QProcess> StartStation(const QString& aRole) const { return Server().StartStation(aRole); }

    // A connection that speaks the protocol by hand, signed in when asked.
    std::unique_ptr<QSslSocket> RawStation(bool aAuthenticate) const;
    static QString WaitForLine(QProcess& aStation, const QString& aPrefix, int aTimeoutMS = 60000)
    {
        return TTestServer::WaitForLine(aStation, aPrefix, aTimeoutMS);
    }
};

// A frame of aBody whose header announces aLength bytes.
QByteArray Frame(const QByteArray& aBody, quint32 aLength);
// The next message on aSocket; empty when none comes (within the tests'
// ceiling).
QJsonObject ReadMessage(QTcpSocket& aSocket, TkvFrameReader& aReader);
// Whether the server closes aSocket (waits for it, at most the tests' ceiling).
bool ClosedByServer(QTcpSocket& aSocket);
// Whether every byte sent either way over aSocket's loopback connection has
// been read by its receiver: both ends' kernel queues are empty.
bool LoopbackQueuesEmpty(const QAbstractSocket& aSocket);

// A folder below /tmp that the cluster's user can pass through when the
// tests run as root.
void LetTheClusterUserIn(const QString& aFolder);
// The settings of a cluster of the test's own in aFolder (made reachable),
// listening on loopback at aPort.
TkvServerConfig LoopbackClusterConfig(const QString& aFolder, quint16 aPort);
// PostgreSQL's programs, made in aFolder, with a pg_ctl of the test's own
// whose "stop" runs the shell commands aStop in place of the real stop:
// they find the real pg_ctl in $real, its arguments in "$@" and the
// cluster's server process in $pid.
QString PostgresWithOwnStop(const QString& aFolder, const QByteArray& aStop);
