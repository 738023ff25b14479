#include "qldbSqliteTableSource.h"

#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace {

// Puts column aColumn of a live SQLite row, in its neutral form, into the
// entry's rows and adds it to the row's checksum: texts, whole numbers and
// bytes as the engine holds them, anything else through its neutral value.
void CopyLiveValue(sqlite3_stmt* aFrom, int aColumn, TColumnType aType, TEntryWriter& aTo, TRowsDigest& aDigest,
                   QByteArray& aScratch)
{
    const int kind = sqlite3_column_type(aFrom, aColumn);
    if (kind == SQLITE_NULL) {
        aTo.Null();
        aDigest.AddValue('N', nullptr, 0);
        return;
    }
    if (aType == TColumnType::Text && kind == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aFrom, aColumn));
        const int bytes = sqlite3_column_bytes(aFrom, aColumn);
        if (QUtf8StringView(text, bytes).isValidUtf8()) {
            aTo.Text(text, bytes);
            aDigest.AddValue('V', text, bytes);
            return;
        }
    } else if (aType == TColumnType::Integer && kind == SQLITE_INTEGER) {
        PutWhole(aTo, sqlite3_column_int64(aFrom, aColumn), aDigest);
        return;
    } else if (aType == TColumnType::Blob && kind == SQLITE_BLOB) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(aFrom, aColumn));
        const int bytes = sqlite3_column_bytes(aFrom, aColumn);
        aTo.Blob(data ? data : "", bytes);
        aDigest.AddValue('B', data, bytes);
        return;
    }
    PutNeutral(aTo, Neutral(ColumnValue(aFrom, aColumn), aType), aDigest, aScratch);
}

// What the progress handler of a table's INSERT ... SELECT reports to.
struct TFillProgress
{
    sqlite3* Database = nullptr;
    qint64 Rows = 0;
    int LastPercent = 0;
    const TItemProgress* Report = nullptr;
    std::exception_ptr Failure;
};

int OnFillProgress(void* aState)
{
    auto* s = static_cast<TFillProgress*>(aState);
    // The table is new and its rowids come from the engine: the last one
    // is the count of rows in.
    const int percent = std::clamp(kvProgressPercent(sqlite3_last_insert_rowid(s->Database), s->Rows), 0, 100);
    if (percent == s->LastPercent)
        return 0;
    s->LastPercent = percent;
    try {
        (*s->Report)(percent);
    } catch (...) {
        s->Failure = std::current_exception();
        return 1;
    }
    return 0;
}

} // namespace

// Runs one statement on an engine connection (with a text as its one
// value, when given); SQLITE_OK or the engine's error code.
int RunSql(sqlite3* aDatabase, const QString& aSql, const QString& aValue)
{
    const QByteArray sql = aSql.toUtf8();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(aDatabase, sql.constData(), int(sql.size()), &s, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(s, &sqlite3_finalize);
    if (rc != SQLITE_OK)
        return rc;
    const QByteArray value = aValue.toUtf8();
    if (!aValue.isNull())
        sqlite3_bind_text64(s, 1, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs an INSERT ... SELECT into a new table on an engine connection,
// reporting its progress against aRows as it goes; SQLITE_OK or the
// engine's error code. Raises what the progress raised (a cancel stops
// the statement).
int RunFill(sqlite3* aDatabase, const QString& aSql, qint64 aRows, const TItemProgress& aProgress)
{
    TFillProgress progress;
    progress.Database = aDatabase;
    progress.Rows = aRows;
    progress.Report = &aProgress;
    sqlite3_set_last_insert_rowid(aDatabase, 0);
    sqlite3_progress_handler(aDatabase, 4000, &OnFillProgress, &progress);
    const int rc = RunSql(aDatabase, aSql);
    sqlite3_progress_handler(aDatabase, 0, nullptr, nullptr);
    if (progress.Failure)
        std::rethrow_exception(progress.Failure);
    return rc;
}

namespace {

// The SQL that gives a live SQLite value of logical type aType in the
// neutral form the row-by-row backup writes for it (CopyLiveValue), for
// the kinds of value whose neutral form the engine computes exactly; any
// other value comes out as it is, of a kind IsNeutralValue refuses.
// - Booleans: a whole number n is true only when it is 1 (the text "1").
// - Floats: a whole number becomes the double C++ makes of it.
// - Money: a whole number n of units is n * 10000 ten-thousandths; a double
//   is the count n whose n / 10000 it is exactly, as the broker binds n.
//   Below 2^39 units adjacent counts never give the same double and the
//   double lies within a third of a count of n * 10000, so reading it as
//   an amount gives n again.
QString NeutralSql(const QString& aColumn, TColumnType aType)
{
    switch (aType) {
    case TColumnType::Boolean:
        return QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN (%1 = 1) ELSE %1 END").arg(aColumn);
    case TColumnType::Float:
        return QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN CAST(%1 AS REAL) ELSE %1 END").arg(aColumn);
    case TColumnType::Money:
        return QStringLiteral("CASE typeof(%1) "
                              "WHEN 'integer' THEN CASE WHEN %1 > -%2 AND %1 < %2 THEN %1 * %3 ELSE CAST(%1 AS REAL) END "
                              "WHEN 'real' THEN CASE WHEN %1 > -%2 AND %1 < %2 "
                              "AND CAST(round(%1 * %3) AS INTEGER) / %3.0 = %1 "
                              "THEN CAST(round(%1 * %3) AS INTEGER) ELSE %1 END "
                              "ELSE %1 END")
            .arg(aColumn)
            .arg(qint64(1) << 39)
            .arg(Currency::Scale);
    case TColumnType::Text:
    case TColumnType::Integer:
    case TColumnType::DateTime:
    case TColumnType::Blob: break;
    }
    return aColumn;
}

} // namespace

// Whether a value of an entry that NeutralSql filled, of kind aKind (as
// DigestEntryValue gives it), is the one the row-by-row backup writes for
// the live value it came from: a value kept as it was must be in its
// neutral form already (a text of valid UTF-8, a date-time as Neutral
// writes it), and one of the kinds NeutralSql turns came from a value it
// turns exactly.
bool IsNeutralValue(sqlite3_stmt* aRow, int aColumn, TColumnType aType, int aKind)
{
    if (aType != TColumnType::DateTime || aKind != SQLITE_TEXT)
        return IsNeutralKind(aType, aKind, nullptr, 0);
    return IsNeutralKind(aType, aKind, reinterpret_cast<const char*>(sqlite3_column_text(aRow, aColumn)),
                         sqlite3_column_bytes(aRow, aColumn));
}

bool IsNeutralKind(TColumnType aType, int aKind, const char* aText, qsizetype aBytes)
{
    if (aKind == SQLITE_NULL)
        return true;
    switch (aType) {
    case TColumnType::Integer:
    case TColumnType::Boolean:
    case TColumnType::Money: return aKind == SQLITE_INTEGER;
    case TColumnType::Float: return aKind == SQLITE_FLOAT;
    case TColumnType::Blob: return aKind == SQLITE_BLOB;
    case TColumnType::Text: return aKind == SQLITE_TEXT;
    case TColumnType::DateTime:
        return aKind == SQLITE_TEXT
            && Neutral(QString::fromUtf8(aText, aBytes), aType).toString().toUtf8()
            == QByteArray::fromRawData(aText, aBytes);
    }
    return false;
}

namespace {

// The journal mode of a connection's main database, in lower case.
QByteArray JournalMode(sqlite3* aDatabase)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(aDatabase, "PRAGMA journal_mode", -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> pragma(raw, &sqlite3_finalize);
    if (!raw || sqlite3_step(raw) != SQLITE_ROW)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))).toLower();
}

// Puts column aColumn of aRead's current row into an entry's rows as the
// engine holds it.
void PutAsRead(TEntryWriter& aTo, sqlite3_stmt* aRead, int aColumn)
{
    switch (sqlite3_column_type(aRead, aColumn)) {
    case SQLITE_INTEGER: aTo.Integer(sqlite3_column_int64(aRead, aColumn)); break;
    case SQLITE_FLOAT: aTo.Double(sqlite3_column_double(aRead, aColumn)); break;
    case SQLITE_TEXT:
        aTo.Text(reinterpret_cast<const char*>(sqlite3_column_text(aRead, aColumn)),
                 sqlite3_column_bytes(aRead, aColumn));
        break;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(aRead, aColumn));
        aTo.Blob(bytes ? bytes : "", sqlite3_column_bytes(aRead, aColumn));
        break;
    }
    default: aTo.Null(); break;
    }
}

} // namespace

namespace {

// A connection of the backup's own to the live file; null when it cannot
// be opened.
sqlite3* OpenLive(const QString& aFile)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(aFile).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Begins a read transaction: its first read fixes the moment it sees, for
// every table of the file, until it ends.
bool BeginRead(sqlite3* aDatabase)
{
    return RunSql(aDatabase, QStringLiteral("BEGIN")) == SQLITE_OK
        && RunSql(aDatabase, QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) == SQLITE_OK;
}

} // namespace

std::vector<std::unique_ptr<TEntryFiller>> TEntryFiller::OpenAtOneMoment(const QString& aFile, int aHelpers)
{
    std::vector<std::unique_ptr<TEntryFiller>> fillers;
    sqlite3* db = OpenLive(aFile);
    if (!db)
        return fillers;
    fillers.emplace_back(new TEntryFiller(db));
    // The journal mode is the file's own, set by the broker.
    if (JournalMode(db) != "wal")
        return fillers;
    // Every read begins while a connection of the backup's holds the write
    // lock, so that no store comes between them; the lock goes as soon as
    // they have begun. Without the lock, one reads alone.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> gate(aHelpers > 0 ? OpenLive(aFile) : nullptr,
                                                           &sqlite3_close_v2);
    const bool locked = gate && RunSql(gate.get(), QStringLiteral("BEGIN IMMEDIATE")) == SQLITE_OK;
    for (int i = 0; locked && i < aHelpers; ++i)
        if (sqlite3* helper = OpenLive(aFile))
            fillers.emplace_back(new TEntryFiller(helper));
    if (!BeginRead(db))
        fillers.clear();
    for (size_t i = fillers.size(); i > 1; --i)
        if (!BeginRead(fillers[i - 1]->fDb))
            fillers.erase(fillers.begin() + qsizetype(i - 1));
    for (const std::unique_ptr<TEntryFiller>& f : fillers)
        f->fReading = true;
    if (locked)
        RunSql(gate.get(), QStringLiteral("ROLLBACK"));
    return fillers;
}

TEntryFiller::~TEntryFiller()
{
    // Closing ends the read transaction.
    sqlite3_close_v2(fDb);
}

std::optional<TFilledRows> TEntryFiller::Fill(const TTableToBackUp& aTable, const QString& aLiveTable,
                                              const QStringList& aColumns, const TItemProgress& aProgress)
{
    if (fFailed)
        return std::nullopt;
    QStringList values;
    for (qsizetype c = 0; c < aColumns.size(); ++c)
        values << NeutralSql(aColumns[c], aTable.EntryColumns[size_t(c)].Type);
    const QString select = QStringLiteral("SELECT %1 FROM main.%2").arg(values.join(QLatin1Char(',')), aLiveTable);
    std::optional<TFilledRows> filled;
    if (fReading) {
        filled = FillByValue(aTable, select, aProgress);
    } else if (const std::optional<qint64> rows = FillAttached(aTable, select, aProgress)) {
        filled.emplace();
        filled->Rows = *rows;
    }
    fFailed = !filled;
    return filled;
}

std::optional<qint64> TEntryFiller::FillAttached(const TTableToBackUp& aTable, const QString& aSelect,
                                                 const TItemProgress& aProgress)
{
    try {
        MakeEntry(aTable);
    } catch (const EPersistenceError&) {
        return std::nullopt;
    }
    if (RunSql(fDb, QStringLiteral("ATTACH DATABASE ? AS backup_entry"), aTable.EntryFile) != SQLITE_OK)
        return std::nullopt;
    const auto detach = qScopeGuard([this] { RunSql(fDb, QStringLiteral("DETACH DATABASE backup_entry")); });
    if (RunSql(fDb, QStringLiteral("PRAGMA backup_entry.journal_mode=OFF")) != SQLITE_OK
        || RunSql(fDb, QStringLiteral("PRAGMA backup_entry.synchronous=OFF")) != SQLITE_OK)
        return std::nullopt;
    if (RunFill(fDb, QStringLiteral("INSERT INTO backup_entry.data ") + aSelect, aTable.Rows, aProgress) != SQLITE_OK)
        return std::nullopt;
    return sqlite3_changes64(fDb);
}

std::optional<TFilledRows> TEntryFiller::FillByValue(const TTableToBackUp& aTable, const QString& aSelect,
                                                     const TItemProgress& aProgress)
{
    // No database can be attached within the read transaction: the entry
    // is a connection of its own, made and filled in one transaction, and
    // the values go across unchanged.
    const QByteArray sql = aSelect.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(fDb, sql.constData(), int(sql.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> read(raw, &sqlite3_finalize);
    if (prepared != SQLITE_OK)
        return std::nullopt;
    const std::vector<TEntryColumn>& types = aTable.EntryColumns;
    const int columns = int(types.size());
    try {
        QFile::remove(aTable.EntryFile);
        TEntryFile entry(aTable.EntryFile, true);
        StartEntry(entry, aTable);
        auto insert = PrepareDataInsert(entry, columns);
        TFilledRows filled;
        TEntryRows& checked = filled.Checked.emplace();
        qint64 rows = 0;
        int lastPercent = 0;
        int rc;
        {
            // Inserted, summed and checked by a thread of its own while this
            // one reads on.
            TEntryWriter writer(entry, insert.get(), columns, aTable.Name);
            writer.SumInto(types, IsNeutralKind, checked);
            while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    PutAsRead(writer, read.get(), c);
                writer.EndRow();
                if (++rows % 4096 == 0) {
                    const int percent = std::clamp(kvProgressPercent(rows, aTable.Rows), 0, 100);
                    if (percent != lastPercent)
                        aProgress(lastPercent = percent);
                }
            }
            if (rc != SQLITE_DONE)
                return std::nullopt;
            writer.Finish();
        }
        insert.reset();
        entry.Execute("COMMIT");
        filled.Rows = checked.Rows;
        return filled;
    } catch (const EPersistenceError&) {
        return std::nullopt;
    } catch (const EkvBackupError&) {
        // The entry's writer failed.
        return std::nullopt;
    }
}

void ReadFromEngine(sqlite3* aLive, const QString& aSelect, TEntryRowsOut& aOut)
{
    const QByteArray sql = aSelect.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(aLive, sql.constData(), int(sql.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> read(raw, &sqlite3_finalize);
    if (prepared != SQLITE_OK)
        throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2")
                                 .arg(aOut.Table().Name, QString::fromUtf8(sqlite3_errmsg(aLive))));
    // Inserted into the entry by the writer's thread.
    TEntryWriter writer(aOut.Entry(), aOut.Insert(), aOut.ColumnCount(), aOut.Table().Name);
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        aOut.Digest().BeginRow();
        for (int c = 0; c < aOut.ColumnCount(); ++c)
            CopyLiveValue(read.get(), c, aOut.Type(c), writer, aOut.Digest(), aOut.Scratch());
        aOut.Digest().EndRow();
        writer.EndRow();
        aOut.Counted();
    }
    if (rc != SQLITE_DONE)
        throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2")
                                 .arg(aOut.Table().Name, QString::fromUtf8(sqlite3_errmsg(aLive))));
    writer.Finish();
}
