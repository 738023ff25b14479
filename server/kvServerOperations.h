#pragma once

// What the remote service does for each operation a station calls (the
// relay of events excepted). The service calls it from its database thread
// only, one call at a time; its connections carry a lock time-out and a
// statement time-out (TkvPgCluster), so no call waits for ever. Each
// connection is used on the thread that opened it only: the constructor
// closes what it opened before that thread takes over.
// - the session operations work on the shop's table Sessions, where every
//   station keeps its row and its keep-alive stamp; a row counts as live
//   while its stamp is less than three minutes old (the setting
//   SessionLifeSecs); while the server works for a station's archive
//   operation it stamps the station's session itself, since the station's
//   keep-alive rests meanwhile (TkvServerSessionStamper);
// - the exclusive lock is a PostgreSQL advisory lock held by a database
//   connection of the calling station's own, which the server closes when
//   the station releases the lock or goes away, so the lock dies with its
//   holder;
// - the server's own archives of the shop's database (backup, restore,
//   and the transfer of an archive in pieces) are kept in the folder
//   "archives" of its data folder under names the server makes; a station
//   names an archive only by such a name, never by a path. Only the station
//   of a logged-in administrator may run them: the connection must have
//   bound its live session (BindUserSession, or the session AddUserSession
//   made for it), of a user of the highest permission level. Binding takes
//   the session's secret, which only the station that made the session
//   holds (the session's id is derived from it, kvSessionIdOf), so no other
//   connection can bind it, before or after a restart of the server; a
//   session is bound to one connection at a time. Removing a session or
//   stamping it (RemoveUserSession, Heartbeat) takes the same proof: the
//   connection bound the session, or the call carries its secret. A
//   restore runs only while no other session is live: neither a row of
//   Sessions nor a session the server has seen proven. The latter the
//   server remembers in a file of its data folder, across restarts, for as
//   long as a connection has it bound and three minutes after, since any
//   station of the shop may delete rows of Sessions
//   (TkvServerSessionMemory); a server that could not read that file at
//   its start refuses restores for those three minutes. The server keeps
//   at most MaxArchives archives, and an upload grows to MaxArchiveBytes()
//   at most;
// - the other file work of an upgrade (copies, relocation, roll-back) takes
//   bare names inside the server's own folders only and answers that it is
//   not available.

#include "kvServerSessionMemory.h"

#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>

class TkvPgCluster;
class TPgConnection;

class TkvServerOperations
{
public:
    // The key of the exclusive lock among PostgreSQL's advisory locks.
    static constexpr qint64 ExclusiveLockKey = 0x51554C4C5352564CLL;

    explicit TkvServerOperations(TkvPgCluster& aCluster);
    ~TkvServerOperations();
    TkvServerOperations(const TkvServerOperations&) = delete;
    TkvServerOperations& operator=(const TkvServerOperations&) = delete;

    // The results of one operation by name; EkvError with the message the
    // station receives.
    QJsonObject Call(const QString& aOperation, const QJsonObject& aParams, qint64 aStation);
    // The station's connection ended: its lock goes with it.
    void StationGone(qint64 aStation);
    // Closes every database connection (on the thread that opened them).
    void CloseConnections();

    // The largest piece of an archive one request carries.
    static constexpr qint32 MaxArchiveChunk = 8 * 1024 * 1024;
    // The folder of the server's archives.
    QString ArchiveFolder() const;

private:
    QJsonObject AddUserSession(const QJsonObject& aParams, qint64 aStation);
    QJsonObject BindUserSession(const QJsonObject& aParams, qint64 aStation);
    QJsonObject Heartbeat(const QJsonObject& aParams, qint64 aStation);
    QJsonObject RemoveUserSession(const QJsonObject& aParams, qint64 aStation);
    QJsonObject BackupDatabase(const QJsonObject& aParams);
    QJsonObject ReadArchive(const QJsonObject& aParams);
    QJsonObject CreateArchive();
    // Raises when the archive folder holds as many archives as it may.
    void RequireRoomForAnArchive() const;
    // The largest an uploaded archive may grow: the setting, or four times
    // the shop's database and 64 MiB more.
    qint64 MaxArchiveBytes();
    QJsonObject AppendArchive(const QJsonObject& aParams);
    QJsonObject RestoreDatabase(const QJsonObject& aParams, qint64 aStation);
    QJsonObject DeleteArchive(const QJsonObject& aParams);
    // Raises unless the calling connection has bound a live session of an
    // administrator (and the call names no other).
    void RequireAdministrator(const QJsonObject& aParams, const QString& aOperation, qint64 aStation);
    // The session the connection bound; empty when none.
    QString BoundSession(qint64 aStation) const;
    // Raises unless the call proves aSession is the caller's: the
    // connection bound it, or aParams carry its secret.
    void RequireSessionProof(const QJsonObject& aParams, const QString& aSession, qint64 aStation) const;
    // Binds a proven session to the connection and remembers it.
    void Bind(qint64 aStation, const QString& aSession);
    // The session ended at its station's word.
    void Forget(const QString& aSession);
    // Whether a connection has aSession bound.
    bool BoundAnywhere(const QString& aSession) const;
    void SaveProvenSessions();
    void ReleaseLock(qint64 aStation);
    // The path of an archive the server named; raises for any other name.
    QString ArchivePath(const QJsonObject& aParams, bool aMustExist) const;
    QString NewArchiveName(const QString& aKind) const;
    QJsonObject GetSessionCount();
    QJsonObject AcquireExclusiveDBLock(qint64 aStation);
    QJsonObject ReleaseExclusiveDBLock(qint64 aStation);
    // The condition on a row of Sessions that it is live: stamped within the
    // session's life.
    QString SessionsLive() const;
    // The shop's database, reopened when the last connection broke.
    TPgConnection& ShopConnection();
    bool HasSessionsTable();

    TkvPgCluster& fCluster;
    std::unique_ptr<TPgConnection> fShopConnection;
    // The connection of each station that holds the exclusive lock.
    std::map<qint64, std::unique_ptr<TPgConnection>> fLockConnections;
    std::map<qint64, QString> fBoundSessions;
    // The sessions seen proven, in "quillary-server.sessions" of the data
    // folder.
    TkvServerSessionMemory fProvenSessions;
};
