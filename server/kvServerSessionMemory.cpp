#include "kvServerSessionMemory.h"

#include "kvError.h"
#include "kvServerLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a file of the wrong kind is.
QString WrongKind(mode_t aMode)
{
    if (S_ISLNK(aMode))
        return QStringLiteral("is a symbolic link");
    if (S_ISDIR(aMode))
        return QStringLiteral("is a folder");
    return QStringLiteral("is not a regular file");
}

QString TooLarge()
{
    return QStringLiteral("is larger than %1 bytes, the most the server reads there")
        .arg(TkvServerSessionMemory::MaxFileBytes);
}

// The bytes of aFile into aText (null when there is no such file): read
// only from a regular file of at most MaxFileBytes, never through a link,
// never opening a pipe or a device. What is wrong, empty when nothing.
QString ReadMemoryFile(const QString& aFile, QByteArray& aText)
{
    const QByteArray path = QFile::encodeName(aFile);
    struct stat found = {};
    if (::lstat(path.constData(), &found) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("cannot be read: %1").arg(qt_error_string(errno));
    if (!S_ISREG(found.st_mode))
        return WrongKind(found.st_mode);
    if (found.st_size > TkvServerSessionMemory::MaxFileBytes)
        return TooLarge();
    // What was looked at may have been replaced since: the open follows no
    // link and waits for no writer, and what it opened is looked at again.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? WrongKind(S_IFLNK) : QStringLiteral("cannot be read: %1").arg(qt_error_string(errno));
    const auto closeIt = qScopeGuard([fd] { ::close(fd); });
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0)
        return QStringLiteral("cannot be read: %1").arg(qt_error_string(errno));
    if (!S_ISREG(opened.st_mode))
        return WrongKind(opened.st_mode);
    // One byte more than the bound tells a file that grew past it.
    QByteArray text(TkvServerSessionMemory::MaxFileBytes + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < text.size()) {
        const ssize_t got = ::read(fd, text.data() + total, size_t(text.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QStringLiteral("cannot be read: %1").arg(qt_error_string(errno));
        if (got == 0)
            break;
        total += got;
    }
    if (total > TkvServerSessionMemory::MaxFileBytes)
        return TooLarge();
    text.truncate(total);
    aText = text.isNull() ? QByteArray("") : text;
    return QString();
}

// Writes aBytes as aFile: a new file that only the server's user may read
// or write, renamed over whatever had the name. False with the reason.
bool ReplaceMemoryFile(const QString& aFile, const QByteArray& aBytes, QString& aError)
{
    const QByteArray path = QFile::encodeName(aFile);
    QByteArray temporary = path + ".XXXXXX";
    // Made new (never an existing file or link), with mode 0600.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        aError = qt_error_string(errno);
        return false;
    }
    int error = 0;
    for (qsizetype written = 0; written < aBytes.size() && !error;) {
        const ssize_t put = ::write(fd, aBytes.constData() + written, size_t(aBytes.size() - written));
        if (put >= 0)
            written += put;
        else if (errno != EINTR)
            error = errno;
    }
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        aError = qt_error_string(error);
        return false;
    }
    return true;
}

// Why a missing file leaves the memory unsure: empty on a first start,
// when no station has logged in yet.
QString MissingWhy(const TkvServerSessionMemory::THasSessionRows& aHasSessionRows)
{
    if (!aHasSessionRows)
        return QString();
    try {
        return aHasSessionRows() ? QStringLiteral("is missing while the table Sessions holds rows") : QString();
    } catch (const std::exception& e) {
        return QStringLiteral("is missing and whether the table Sessions holds rows cannot be told (%1)")
            .arg(kvErrorMessage(e));
    }
}

} // namespace

TkvServerSessionMemory::TkvServerSessionMemory(const QString& aFile, TClock aClock)
    : fFile(aFile)
    , fClock(std::move(aClock))
{
}

QDateTime TkvServerSessionMemory::Now() const
{
    return fClock ? fClock() : QDateTime::currentDateTimeUtc();
}

void TkvServerSessionMemory::Load(const THasSessionRows& aHasSessionRows)
{
    const QDateTime now = Now();
    QByteArray text;
    QString wrong = ReadMemoryFile(fFile, text);
    if (wrong.isEmpty() && text.isNull())
        wrong = MissingWhy(aHasSessionRows);
    else if (wrong.isEmpty())
        wrong = Take(text, now);
    if (wrong.isEmpty())
        return;
    BeUnsure(wrong, now.addSecs(LifeSecs));
    kvLogWarning(QStringLiteral("the session memory %1 %2; restores are refused until %3, when every session it may "
                                "have held has expired")
                     .arg(fFile, wrong, fUnreadUntil.toString(Qt::ISODate)));
}

void TkvServerSessionMemory::BeUnsure(const QString& aWhy, const QDateTime& aUntil)
{
    if (fUnreadUntil.isValid() && fUnreadUntil >= aUntil)
        return;
    fUnreadWhy = aWhy;
    fUnreadUntil = aUntil;
}

QString TkvServerSessionMemory::Take(const QByteArray& aText, const QDateTime& aNow)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(aText, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    const QJsonValue sessions = document.object().value(QLatin1String("sessions"));
    if (!document.isObject() || !sessions.isArray())
        return QStringLiteral("holds no list of sessions");
    const QString unsureWrong = TakeUnsure(document.object().value(QLatin1String("unsure")), aNow);
    // The form of every id the server sees proven (kvSessionIdOf).
    static const QRegularExpression idForm(QStringLiteral("^[0-9A-F]{32}$"));
    QString wrong;
    qsizetype later = 0;
    qsizetype number = 0;
    for (const QJsonValue& value : sessions.toArray()) {
        ++number;
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QLatin1String("id")).toString();
        const QJsonValue bound = entry.value(QLatin1String("bound"));
        QDateTime seen = QDateTime::fromString(entry.value(QLatin1String("seen")).toString(), Qt::ISODateWithMs);
        if (!value.isObject() || !idForm.match(id).hasMatch() || !seen.isValid() || !bound.isBool()) {
            // The others are kept all the same.
            if (wrong.isEmpty())
                wrong = QStringLiteral("has an entry (number %1) that is not a session's id, the time it was seen "
                                       "and whether it was bound")
                            .arg(number);
            continue;
        }
        // A session bound when the server stopped is alive until its
        // station comes back or LifeSecs have passed; a clock that was
        // ahead makes no session live longer than that.
        seen = bound.toBool() ? aNow : seen.toUTC();
        if (seen > aNow) {
            ++later;
            seen = aNow;
        }
        fSeen[id] = seen;
    }
    if (later > 0)
        kvLogWarning(QStringLiteral("the session memory %1 has times later than now for %2 of its sessions (a "
                                    "clock that was ahead); those count as seen now")
                         .arg(fFile)
                         .arg(later));
    return wrong.isEmpty() ? unsureWrong : wrong;
}

QString TkvServerSessionMemory::TakeUnsure(const QJsonValue& aUnsure, const QDateTime& aNow)
{
    if (aUnsure.isUndefined())
        return QString();
    const QJsonObject unsure = aUnsure.toObject();
    const QDateTime until = QDateTime::fromString(unsure.value(QLatin1String("until")).toString(), Qt::ISODateWithMs);
    const QString why = unsure.value(QLatin1String("why")).toString();
    // The reason goes into refusals: a line of the server's own words.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    if (!aUnsure.isObject() || !until.isValid() || why.isEmpty() || why.size() > MaxUnsureWhyChars
        || why.contains(control))
        return QStringLiteral("holds an unsure time that is not a time and a reason");
    if (until <= aNow)
        return QString();
    // A clock that was ahead keeps it unsure no longer than a session life.
    BeUnsure(why, std::min(until.toUTC(), aNow.addSecs(LifeSecs)));
    kvLogWarning(QStringLiteral("the session memory %1 could not be used at an earlier start (it %2); restores are "
                                "refused until %3, when every session it may have held has expired")
                     .arg(fFile, why, fUnreadUntil.toString(Qt::ISODate)));
    return QString();
}

void TkvServerSessionMemory::Save(const TBound& aBound)
{
    const QDateTime now = Now();
    NoneLaterThan(now);
    QJsonArray sessions;
    for (auto i = fSeen.begin(); i != fSeen.end();) {
        const QString& id = i->first;
        const bool bound = aBound(id);
        if (!bound && i->second.secsTo(now) >= LifeSecs) {
            i = fSeen.erase(i);
            continue;
        }
        sessions.append(QJsonObject{{QStringLiteral("id"), id},
                                    {QStringLiteral("seen"), i->second.toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("bound"), bound}});
        ++i;
    }
    QJsonObject root{{QStringLiteral("sessions"), sessions}};
    // Unsure still: a restart within the time stays unsure.
    if (fUnreadUntil.isValid() && fUnreadUntil > now)
        root.insert(QStringLiteral("unsure"),
                    QJsonObject{{QStringLiteral("until"), fUnreadUntil.toString(Qt::ISODateWithMs)},
                                {QStringLiteral("why"), fUnreadWhy}});
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Compact);
    QString error;
    if (!ReplaceMemoryFile(fFile, text, error))
        kvLogWarning(QStringLiteral("the sessions seen cannot be kept in %1: %2").arg(fFile, error));
}

void TkvServerSessionMemory::Seen(const QString& aSession)
{
    fSeen[aSession] = Now();
}

bool TkvServerSessionMemory::Forget(const QString& aSession)
{
    return fSeen.erase(aSession) > 0;
}

bool TkvServerSessionMemory::OtherLive(const QString& aCaller, const TBound& aBound)
{
    const QDateTime now = Now();
    NoneLaterThan(now);
    for (const auto& [session, seen] : fSeen)
        if (session != aCaller && (aBound(session) || seen.secsTo(now) < LifeSecs))
            return true;
    return false;
}

void TkvServerSessionMemory::NoneLaterThan(const QDateTime& aNow)
{
    // A clock that went back makes a session younger, never older, and
    // live LifeSecs from now at most.
    for (auto& [session, seen] : fSeen)
        seen = std::min(seen, aNow);
}

bool TkvServerSessionMemory::MayMissSessions(QString& aWhy, qint64& aSecsLeft) const
{
    if (fUnreadWhy.isEmpty())
        return false;
    const qint64 msLeft = Now().msecsTo(fUnreadUntil);
    if (msLeft <= 0)
        return false;
    aWhy = fUnreadWhy;
    aSecsLeft = (msLeft + 999) / 1000;
    return true;
}
