#pragma once

// Answers the stations' discovery requests on UDP with the server's name and
// the port of its database: {"protocol":1,"name":...,"port":...}. The
// station takes the address from where the answer came. Anything but a
// discovery request gets no answer; no answer carries a secret.

#include <QHostAddress>
#include <QString>

#include <memory>

class QUdpSocket;

class TkvServerDiscoveryResponder
{
public:
    TkvServerDiscoveryResponder(const QString& aName, quint16 aDatabasePort);
    ~TkvServerDiscoveryResponder();

    // Raises EkvError when the port cannot be taken. To hear broadcasts the
    // address must be "any" or a broadcast address (127.255.255.255 on
    // loopback).
    // Port 0: any free one.
    void Listen(const QHostAddress& aAddress, quint16 aPort);
    // The port listened on; 0 before.
    quint16 Port() const;

private:
    void Answer();

    QString fName;
    quint16 fDatabasePort;
    std::unique_ptr<QUdpSocket> fSocket;
};
