/*
 * Finds a TCP port, or two consecutive ones, that a server can listen on, and starts the server
 * there. Candidates are drawn at random below the range the kernel uses for outgoing connections,
 * and each is probed by binding a throwaway socket. The probe reserves nothing, so another process
 * may take the port before the caller binds it; the start routine therefore draws again when that
 * happens.
 */
#include "kvServerPorts.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The lowest port the kernel gives outgoing connections (32768 unless the
// machine says otherwise).
quint16 LowestOutgoingPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // A line that does not parse leaves ok false, and the default above then applies.
        const uint low = range.readLine().simplified().split(' ').value(0).toUInt(&ok);
        if (ok && low > 1024 && low <= 65535)
            return quint16(low);
    }
    return 32768;
}

// Whether a TCP listener could bind aPort on aAddress now (with the reuse of
// addresses the listeners set, so a connection closed a moment ago does not
// count).
bool PortFree(const QHostAddress& aAddress, quint16 aPort)
{
    const bool v6 = aAddress.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A machine without the address family ends here for each candidate, so the search returns 0.
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    bool free = false;
    if (v6) {
        sockaddr_in6 address = {};
        address.sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = aAddress.toIPv6Address();
        memcpy(&address.sin6_addr, &bytes, sizeof bytes);
        address.sin6_port = htons(aPort);
        free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    } else {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(aAddress.isEqual(QHostAddress::Any) ? INADDR_ANY : aAddress.toIPv4Address());
        address.sin_port = htons(aPort);
        free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ::close(fd);
    return free;
}

} // namespace

quint16 kvFreePortCandidate(const QHostAddress& aAddress, bool aPair)
{
    const quint16 high = LowestOutgoingPort();
    // Below 10000 lie the ports other services are known by.
    const quint32 low = high > 12000 ? 10000 : 1024;
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The upper bound is exclusive: with high at 32768 the largest draw is 32766, which keeps
        // port + 1 below the outgoing range too.
        const auto port = quint16(QRandomGenerator::global()->bounded(low, quint32(high) - 1));
        if (PortFree(aAddress, port) && (!aPair || PortFree(aAddress, quint16(port + 1))))
            return port;
    }
    return 0;
}

quint16 kvStartOnFreePorts(const QHostAddress& aAddress, bool aPair, const std::function<void(quint16)>& aStart,
                           int aAttempts)
{
    for (int attempt = 1;; ++attempt) {
        const quint16 port = kvFreePortCandidate(aAddress, aPair);
        if (!port)
            throw EkvPortInUse(QStringLiteral("No free port was found on %1").arg(aAddress.toString()));
        try {
            aStart(port);
            return port;
        } catch (const EkvPortInUse&) {
            // Only EkvPortInUse leads to a new draw; other exceptions from aStart pass straight
            // through. The last attempt rethrows, and aStart runs at least once even if aAttempts
            // is 0.
            if (attempt >= aAttempts)
                throw;
        }
    }
}
