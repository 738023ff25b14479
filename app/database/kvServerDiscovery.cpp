/*
 * Finds multi-user servers by sending one UDP request to a list of targets and collecting the
 * answers until a deadline. FromSettings turns the stored settings into options, Targets turns the
 * options into distinct address and port pairs, and GetServerNames sends and listens on a single
 * socket. Each datagram goes through ServerPath, which gives a path or an empty string for an
 * answer to ignore. Nothing is kept between calls, and a call blocks its thread for the time the
 * options allow.
 */
#include "kvServerDiscovery.h"

#include "MUServerLibrary_Intf.h"
#include "kvRegistry.h"
#include "kvuiDMCodeSite.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

const QString kDiscoverySection = QStringLiteral("Connection");

using TTarget = std::pair<QHostAddress, quint16>;

std::vector<TTarget> Targets(const TkvServerDiscoveryOptions& aOptions)
{
    std::vector<TTarget> targets;
    auto add = [&](const QHostAddress& aAddress, quint16 aPort) {
        // Null addresses end here, both from interface entries without a broadcast address and
        // from text that does not parse. Two interfaces on one subnet share a broadcast address,
        // so the request goes there once.
        if (!aAddress.isNull() && std::find(targets.begin(), targets.end(), TTarget(aAddress, aPort)) == targets.end())
            targets.emplace_back(aAddress, aPort);
    };
    if (aOptions.BroadcastOnInterfaces) {
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const auto flags = i.flags();
            if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
                || !(flags & QNetworkInterface::CanBroadcast))
                continue;
            // IPv6 has no broadcast, so only IPv4 entries count.
            for (const QNetworkAddressEntry& e : i.addressEntries())
                if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                    add(e.broadcast(), aOptions.Port);
        }
    }
    for (const QString& t : aOptions.ExtraTargets) {
        const QString text = t.trimmed();
        quint16 port = aOptions.Port;
        QString host = text;
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && text.count(QLatin1Char(':')) == 1) {
            bool ok = false;
            const uint p = text.mid(colon + 1).toUInt(&ok);
            if (ok && p > 0 && p < 65536) {
                port = quint16(p);
                host = text.left(colon);
            }
        }
        // QHostAddress parses numeric addresses and looks up no names.
        add(QHostAddress(host), port);
    }
    return targets;
}

// "name@address" of a well-formed answer; empty otherwise.
QString ServerPath(const QNetworkDatagram& aAnswer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(aAnswer.data());
    if (!doc.isObject())
        return QString();
    const QJsonObject o = doc.object();
    const QString name = o.value(QStringLiteral("name")).toString();
    // A missing or non-numeric protocol reads as 0. The name may not contain "@", because that
    // character separates it from the address in the path.
    if (o.value(QStringLiteral("protocol")).toInt() != MUServer::ProtocolVersion || name.isEmpty() || name.size() > 100
        || name.contains(QLatin1Char('@')) || !kvIsBareName(name))
        return QString();
    QHostAddress sender = aAnswer.senderAddress();
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    if (isV4)
        sender = QHostAddress(v4); // drop an IPv6 mapping
    QString path = name + QLatin1Char('@') + sender.toString();
    const int port = o.value(QStringLiteral("port")).toInt(MUServer::DefaultDatabasePort);
    // The default port adds no suffix, while 17000 adds ":17000".
    if (port != MUServer::DefaultDatabasePort && port > 0 && port < 65536)
        path += QLatin1Char(':') + QString::number(port);
    return path;
}

} // namespace

TkvServerDiscoveryOptions TkvServerDiscoveryOptions::FromSettings(int aTimeoutMS)
{
    TkvServerDiscoveryOptions options;
    options.TimeoutMS = aTimeoutMS;
    // Without a registry the defaults of the struct stay.
    if (TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr) {
        options.BroadcastOnInterfaces =
            reg->ReadBool(kDiscoverySection, QStringLiteral("ServerDiscoveryBroadcast"), true);
        const qint32 port =
            reg->ReadInteger(kDiscoverySection, QStringLiteral("ServerDiscoveryPort"), MUServer::DefaultDiscoveryPort);
        // The range is checked before narrowing, as 70000 cast to quint16 would become 4464.
        if (port > 0 && port < 65536)
            options.Port = quint16(port);
        const QString targets = reg->ReadString(kDiscoverySection, QStringLiteral("ServerDiscoveryTargets"), QString());
        for (const QString& t : targets.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            if (!t.trimmed().isEmpty())
                options.ExtraTargets << t.trimmed();
    }
    return options;
}

QStringList GetServerNames(const TkvServerDiscoveryOptions& aOptions)
{
    QStringList names;
    const std::vector<TTarget> targets = Targets(aOptions);
    if (targets.empty())
        return names;
    // Only loopback targets: listen on loopback only.
    const bool loopbackOnly = std::all_of(targets.begin(), targets.end(), [](const TTarget& t) {
        return t.first.isLoopback() || t.first.toString().startsWith(QLatin1String("127."));
    });
    QUdpSocket socket;
    // The shop's own network: no proxy, and none looked up.
    socket.setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system pick a free port, to which the servers answer.
    if (!socket.bind(loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4), 0)) {
        CSErrors.SendError(QStringLiteral("Server discovery: %1").arg(socket.errorString()));
        return names;
    }
    const QByteArray request(MUServer::DiscoveryRequest);
    // A failed send is only logged, so one unreachable target does not stop the others.
    for (const TTarget& t : targets)
        if (socket.writeDatagram(request, t.first, t.second) < 0)
            CSErrors.SendWarning(QStringLiteral("Server discovery: cannot send to %1:%2: %3")
                                     .arg(t.first.toString())
                                     .arg(t.second)
                                     .arg(socket.errorString()));
    QDeadlineTimer deadline(aOptions.TimeoutMS);
    while (!deadline.hasExpired()) {
        // The wait is at least 1 ms, even when the remaining time has rounded down to 0. After a
        // timeout the loop checks the deadline again.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            continue;
        while (socket.hasPendingDatagrams()) {
            // A server reached through two targets may answer twice; the same path is listed once.
            const QString path = ServerPath(socket.receiveDatagram(4096));
            if (!path.isEmpty() && !names.contains(path))
                names << path;
        }
    }
    return names;
}

QStringList GetServerNames(int aTimeoutMS)
{
    return GetServerNames(TkvServerDiscoveryOptions::FromSettings(aTimeoutMS));
}
