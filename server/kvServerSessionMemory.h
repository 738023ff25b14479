#pragma once

// What the server remembers of the sessions it saw proven (a connection
// bound the session, or a call carried its secret), with the time each was
// last seen alive. Any station of the shop may delete rows of Sessions, so
// a restore asks this memory as well as the table whether others are
// logged in. A session counts as live while a connection has it bound and
// LifeSecs after.
//
// The memory lives across restarts of the server in a file of its data
// folder: session ids (which every station reads in Sessions anyway), the
// time each was seen and whether it was bound; never a secret. The file is
// replaced whole (a new file for the server's user alone, renamed over the
// old one, so a link planted in its place is replaced, never followed). It
// is read as anyone's text: only a regular file of at most MaxFileBytes,
// never through a link, never waiting on a pipe or device; each entry
// checked. When it cannot be used the server says so in its log and, not
// knowing who was logged in, takes the memory as missing sessions until
// LifeSecs after the load, by when any session the file held has expired.
// That time and the reason are kept in the file while they last, so a
// restart within them stays as unsure; a missing file while the database
// holds rows of Sessions is as unsure as a file that cannot be used.

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>

class TkvServerSessionMemory
{
public:
    // A proven session counts as live this long after its connection went,
    // as a row of Sessions does after its last stamp.
    static constexpr qint64 LifeSecs = 3 * 60;
    // The largest file read: some 11,000 sessions, far more than the
    // stations of a shop prove within LifeSecs; a larger file is not the
    // server's.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;
    // The longest reason for being unsure that the file keeps.
    static constexpr qsizetype MaxUnsureWhyChars = 1000;

    using TClock = std::function<QDateTime()>;
    // Whether a connection has the session bound now.
    using TBound = std::function<bool(const QString& aSession)>;

    // aClock: "now" in UTC (the system's clock unless given).
    explicit TkvServerSessionMemory(const QString& aFile, TClock aClock = {});

    const QString& File() const { return fFile; }
    QDateTime Now() const;

    // Whether the database holds rows of Sessions (it may throw).
    using THasSessionRows = std::function<bool()>;

    // Reads the file written by an earlier run; sessions bound when that
    // run stopped were alive until now, and a time later than now counts as
    // now. No file is nothing to remember on a first start, but unsure when
    // aHasSessionRows says stations have logged in. Logs what is wrong with
    // the file.
    void Load(const THasSessionRows& aHasSessionRows = {});
    // Writes the memory, leaving out the sessions no longer live.
    void Save(const TBound& aBound);

    // The session was alive now.
    void Seen(const QString& aSession);
    // The session ended at its station's word; whether it was remembered.
    bool Forget(const QString& aSession);
    // Whether a session other than aCaller is live.
    bool OtherLive(const QString& aCaller, const TBound& aBound);
    // Whether the memory may miss live sessions: the file could not be used
    // at the load and LifeSecs have not passed since. aWhy: what was wrong
    // with the file; aSecsLeft: the seconds until then.
    bool MayMissSessions(QString& aWhy, qint64& aSecsLeft) const;

private:
    // Takes the file's entries; what is wrong with them, empty when
    // nothing.
    QString Take(const QByteArray& aText, const QDateTime& aNow);
    // Takes the unsure time an earlier run kept in the file; what is wrong
    // with it, empty when nothing.
    QString TakeUnsure(const QJsonValue& aUnsure, const QDateTime& aNow);
    void BeUnsure(const QString& aWhy, const QDateTime& aUntil);
    void NoneLaterThan(const QDateTime& aNow);

    QString fFile;
    TClock fClock;
    std::map<QString, QDateTime> fSeen;
    QString fUnreadWhy;
    QDateTime fUnreadUntil;
};
