#include "kvDatabaseFileCheck.h"

#include "kvReadOnlySqliteVfs.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <sqlite3.h>

namespace {

const QString kLogSuffix = QStringLiteral("-wal");

// The tables of a file named here; more are counted.
constexpr qsizetype kTablesNamed = 5;

// The tables and views of an SQLite file, sorted, read where the file lies
// with nothing written beside it (no lock, no journal, no "-shm" index).
// aWithLog: what the write-ahead log beside it holds is read too (into the
// engine's own memory), else the file is read as it is. aCode: the engine's
// code of a failure.
bool ReadTables(const QString& aFile, bool aWithLog, QStringList& aTables, QString& aError, int& aCode)
{
    QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(aFile).absoluteFilePath(), "/");
    if (!aWithLog)
        uri += "?immutable=1";
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, kvReadOnlySqliteVfs());
    const auto close = qScopeGuard([&db] { sqlite3_close(db); });
    const auto failed = [&](int aFailure) {
        aCode = aFailure;
        aError = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(aFailure));
        return false;
    };
    if (opened != SQLITE_OK)
        return failed(opened);
    // The log is read into memory only by a connection that holds the file
    // alone (its locks are not taken, see kvReadOnlySqliteVfs); no
    // checkpoint when it closes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const int exclusive = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    if (exclusive != SQLITE_OK)
        return failed(exclusive);
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(db,
                                            "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                            "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'",
                                            -1, &statement, nullptr);
    if (prepared != SQLITE_OK)
        return failed(prepared);
    const auto finalize = qScopeGuard([&statement] { sqlite3_finalize(statement); });
    aTables.clear();
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            return failed(step);
        aTables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    aTables.sort(Qt::CaseInsensitive);
    return true;
}

// The check of a file that is no link.
TkvDatabaseFileCheck CheckFile(const QString& aFile, const TkvHoldsDatabase& aHoldsDatabase)
{
    TkvDatabaseFileCheck check;
    const QFileInfo file(aFile);
    check.File = QDir::toNativeSeparators(file.absoluteFilePath());
    check.FileExists = file.exists();
    const QFileInfo log(aFile + kLogSuffix);
    check.LogBytes = log.isFile() ? log.size() : 0;
    if (!check.FileExists || (file.isFile() && file.size() == 0)) {
        // The engine would throw such a log away on opening: its bytes are
        // the user's to recover.
        if (check.LogBytes > 0)
            check.Kind = TkvDatabaseFileKind::EmptyWithLog;
        else
            check.Kind = check.FileExists ? TkvDatabaseFileKind::Empty : TkvDatabaseFileKind::None;
        return check;
    }
    if (!file.isFile()) {
        check.Kind = TkvDatabaseFileKind::NotADatabase;
        return check;
    }
    // Read through the engine, never opened and closed beside it: closing
    // a file of the process drops the engine's locks on it.
    int code = SQLITE_OK;
    bool read = ReadTables(aFile, false, check.Tables, check.Error, code);
    if (code == SQLITE_NOTADB) {
        check.Kind = TkvDatabaseFileKind::NotADatabase;
        return check;
    }
    // Tables the file lacks may be in its log still (a program that ended
    // before it saved them in the file).
    if (!(read && aHoldsDatabase(check.Tables)) && check.LogBytes > 0) {
        check.Error.clear();
        read = ReadTables(aFile, true, check.Tables, check.Error, code);
    }
    if (!read)
        check.Kind = TkvDatabaseFileKind::Unreadable;
    else if (aHoldsDatabase(check.Tables))
        check.Kind = TkvDatabaseFileKind::Database;
    else
        check.Kind = check.Tables.isEmpty() ? TkvDatabaseFileKind::NoTables : TkvDatabaseFileKind::OtherTables;
    return check;
}

} // namespace

TkvDatabaseFileCheck kvCheckDatabaseFile(const QString& aFile, const TkvHoldsDatabase& aHoldsDatabase)
{
    const QFileInfo entry(aFile);
    if (!entry.isSymLink())
        return CheckFile(aFile, aHoldsDatabase);
    // The engine follows a link and keeps the log beside what it leads to:
    // a database of ours there is opened through it, but none is built
    // through it (outside the folder, or in another program's file).
    if (entry.exists()) {
        TkvDatabaseFileCheck target = CheckFile(entry.canonicalFilePath(), aHoldsDatabase);
        if (target.Kind == TkvDatabaseFileKind::Database) {
            target.File = QDir::toNativeSeparators(entry.absoluteFilePath());
            return target;
        }
    }
    TkvDatabaseFileCheck check;
    check.Kind = TkvDatabaseFileKind::Link;
    check.File = QDir::toNativeSeparators(entry.absoluteFilePath());
    check.FileExists = entry.exists();
    check.LinkTarget = QDir::toNativeSeparators(entry.symLinkTarget());
    return check;
}

bool TkvDatabaseFileCheck::MayAskToBuild() const
{
    return Kind == TkvDatabaseFileKind::Empty || Kind == TkvDatabaseFileKind::NoTables
        || Kind == TkvDatabaseFileKind::OtherTables;
}

QString TkvDatabaseFileCheck::Description() const
{
    switch (Kind) {
    case TkvDatabaseFileKind::None:
    case TkvDatabaseFileKind::Database:
        return QString();
    case TkvDatabaseFileKind::Empty:
        return QStringLiteral("The database file %1 is empty.").arg(File);
    case TkvDatabaseFileKind::EmptyWithLog:
        return QStringLiteral("The database file %1 is %2, but its write-ahead log holds %3 bytes: the program that "
                              "wrote them ended before it saved them in the database file.")
            .arg(File, FileExists ? QStringLiteral("empty") : QStringLiteral("missing"), QString::number(LogBytes));
    case TkvDatabaseFileKind::NoTables:
        return QStringLiteral("The database file %1 holds no tables.").arg(File);
    case TkvDatabaseFileKind::OtherTables: {
        QStringList named = Tables.mid(0, kTablesNamed);
        if (Tables.size() > kTablesNamed)
            named << QStringLiteral("%1 more").arg(Tables.size() - kTablesNamed);
        return QStringLiteral("The database file %1 is not a Quillary database: it holds other tables (%2).")
            .arg(File, named.join(QStringLiteral(", ")));
    }
    case TkvDatabaseFileKind::NotADatabase:
        return QStringLiteral("The file %1 is not a database.").arg(File);
    case TkvDatabaseFileKind::Unreadable:
        return QStringLiteral("The tables of the database file %1 cannot be read: %2.").arg(File, Error);
    case TkvDatabaseFileKind::Link:
        return (FileExists ? QStringLiteral("The database file %1 is a link to %2, which holds no Quillary database.")
                           : QStringLiteral("The database file %1 is a link to %2, which cannot be found."))
            .arg(File, LinkTarget);
    }
    return QString();
}

QString TkvDatabaseFileCheck::BuildQuestion() const
{
    return Description()
        + QStringLiteral("  Click OK to create a new database in it or Cancel if you believe this to be an error.");
}

QString TkvDatabaseFileCheck::Refusal() const
{
    if (MayAskToBuild())
        return Description()
            + QStringLiteral("  A new database is created in it only when you agree: connect to the folder with "
                             "\"Connect To Local Folder\" to be asked.");
    if (Kind == TkvDatabaseFileKind::EmptyWithLog)
        return Description()
            + QStringLiteral("  Quillary leaves both files as they are: restore a backup, or ask for help to recover "
                             "the data.");
    if (Kind == TkvDatabaseFileKind::NotADatabase)
        return Description()
            + QStringLiteral("  Quillary leaves it as it is: move it out of the folder, or choose another folder.");
    if (Kind == TkvDatabaseFileKind::Unreadable)
        return Description()
            + QStringLiteral("  Quillary leaves it as it is: restore a backup, or ask for help to recover the data.");
    if (Kind == TkvDatabaseFileKind::Link)
        return Description()
            + (FileExists ? QStringLiteral("  Quillary builds no database through a link: point the link to your "
                                           "database, or remove it to have a new database made in the folder.")
                          : QStringLiteral("  Quillary builds no database through a link: restore the file it points "
                                           "to, or remove the link to have a new database made in the folder."));
    return QString();
}
