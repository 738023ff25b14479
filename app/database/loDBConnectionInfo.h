#pragma once

// The database a login goes to: a path and a connection mode, kept in the
// user's settings for the next start.
//
// A path names a multi-user server when it holds "@" (the server's name,
// "@" and its address); an absolute folder is a local database. Anything
// else (a relative folder name, an empty path) is not a local folder the
// program can trust to be this station's own, so it counts as remote for
// the resolved mode, as the server path does.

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
    // Up to 15 characters after the first "@"; empty without one.
    QString ServerIP() const;

    // The last session of this generation: true when a path was stored.
    bool LoadLastSessionFromRegistry();
    // The previous generation's connection: true when a path was stored.
    bool LoadVersion2ConnectionInfoFromRegistry();
    // Writes the path and the resolved mode; an empty path erases the
    // section instead.
    void SaveToRegistry() const;

    static bool IsRemotePath(const QString& aPath);

private:
    bool LoadFromRegistry(const TkvRegIniFile* aReg);

    QString FPathToDatabase;
    TConnectionMode FConnectionMode = cmAuto;
};
