#pragma once

// Finding the multi-user servers on the shop's network: a station sends a
// small request to the broadcast address of each of its network interfaces
// (and to the extra targets of its settings), and every server that hears it
// answers with its name. The answers are "name@address" server paths, with
// ":port" after the address when the server's database does not listen on
// 16000.

#include <QStringList>

struct TkvServerDiscoveryOptions
{
    // Send to the broadcast address of every interface that is up.
    bool BroadcastOnInterfaces = true;
    // Further addresses ("host" or "host:port"), such as a server on
    // another subnet, or 127.255.255.255 to find one on this machine.
    QStringList ExtraTargets;
    // Where the servers listen (the port of a target without its own).
    quint16 Port = 16000;
    int TimeoutMS = 120;

    // From the user's settings, section "Connection": "ServerDiscoveryTargets"
    // (targets separated by ";" or ","), "ServerDiscoveryBroadcast" (default
    // true) and "ServerDiscoveryPort" (default 16000).
    static TkvServerDiscoveryOptions FromSettings(int aTimeoutMS = 120);
};

// The servers that answer within the time, in the order their answers
// arrived, each once.
QStringList GetServerNames(const TkvServerDiscoveryOptions& aOptions);
// The same with the user's settings.
QStringList GetServerNames(int aTimeoutMS = 120);
