#pragma once

// The database a login goes to: a path and a connection mode, kept in the
// user's settings for the next start.
//
// A path is a data folder when it holds a slash or a backslash, or names a
// folder that exists; an empty path names nothing (and no server). Anything
// else names a multi-user server: the server's name, "@" and its address
// (as discovery reports servers), or the address alone, as a user types it:
// a host name, an IPv4 address or an IPv6 address (in brackets when a port
// follows), with ":port" when the server's database does not listen on
// 16000.

#include <QString>

enum TConnectionMode { cmAuto = 0, cmSingleUser = 1, cmMultiUser = 2 };

class TkvRegIniFile;

class TConnectionInfo
{
public:
    TConnectionInfo();

    void Clear();
    // Copies the path and the other's resolved mode.
    void Assign(const TConnectionInfo& aConnectionInfo);

    const QString& PathToDatabase() const { return FPathToDatabase; }
    void SetPathToDatabase(const QString& aPath) { FPathToDatabase = aPath; }
    // The stored mode; cmAuto resolves to multi-user for a remote path and
    // to single-user for a local one.
    TConnectionMode ConnectionMode() const;
    void SetConnectionMode(TConnectionMode aMode) { FConnectionMode = aMode; }

    bool IsRemotePath() const;
    // Up to 15 characters of a server path's address; empty for a folder.
    QString ServerIP() const;

    // The last session of this generation: true when a path was stored.
    bool LoadLastSessionFromRegistry();
    // The previous generation's connection: true when a path was stored.
    bool LoadVersion2ConnectionInfoFromRegistry();
    // Writes the path and the resolved mode; an empty path erases the
    // section instead.
    void SaveToRegistry() const;

    // Whether aPath names a multi-user server (the rule above).
    static bool IsRemotePath(const QString& aPath);
    // The address of a server path: what follows its first "@", else the
    // whole path; trimmed.
    static QString ServerAddress(const QString& aPath);

private:
    bool LoadFromRegistry(const TkvRegIniFile* aReg);

    QString FPathToDatabase;
    TConnectionMode FConnectionMode = cmAuto;
};
