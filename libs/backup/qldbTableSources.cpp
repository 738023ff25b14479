#include "qldbTableSources.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "PostgresCopy.h"
#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"

#include <QFile>
#include <QScopeGuard>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUtf8StringView>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

TServerTypes ServerColumnTypes(TBroker* aBroker)
{
    TServerTypes types;
    QSqlQuery q = aBroker->Execute(
        QStringLiteral("SELECT c.relname, a.attname, t.typname FROM pg_attribute a "
                       "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_type t ON t.oid = a.atttypid "
                       "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND a.attnum > 0 "
                       "AND NOT a.attisdropped"));
    while (q.next())
        types[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower(), q.value(2).toString());
    return types;
}

namespace {

// Whether a server column of type aServerType holds values of logical type
// aType in the form the copy below reads (the model's own column types);
// a table with any other column is read through the driver.
bool CopiesAs(const QString& aServerType, TColumnType aType)
{
    auto is = [&aServerType](std::initializer_list<const char*> aNames) {
        for (const char* n : aNames)
            if (aServerType == QLatin1String(n))
                return true;
        return false;
    };
    switch (aType) {
    case TColumnType::Text: return is({"varchar", "text", "bpchar"});
    case TColumnType::Integer: return is({"int2", "int4", "int8"});
    case TColumnType::Float: return is({"float4", "float8"});
    case TColumnType::Money: return is({"numeric"});
    case TColumnType::Boolean: return is({"bool"});
    case TColumnType::DateTime: return is({"timestamp"});
    case TColumnType::Blob: return is({"bytea"});
    }
    return false;
}

// A whole number in the server's text; false for anything else.
bool ParseWhole(QByteArrayView aText, qint64& aValue)
{
    const char* end = aText.data() + aText.size();
    const auto [at, ec] = std::from_chars(aText.data(), end, aValue);
    return ec == std::errc() && at == end && aText.size() > 0;
}

// An amount in NUMERIC's text ("-12.3400") as ten-thousandths; false for a
// text of another form or beyond the Currency range (the long way tells
// those apart).
bool ParseAmount(QByteArrayView aText, qint64& aRaw)
{
    const char* p = aText.data();
    const char* end = p + aText.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // At most nineteen digits in all with the four decimals: no overflow.
    quint64 value = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 15)
            return false;
        value = value * 10 + quint64(*p - '0');
    }
    if (digits == 0)
        return false;
    int decimals = 0;
    if (p < end && *p == '.')
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++decimals > 4)
                return false;
            value = value * 10 + quint64(*p - '0');
        }
    if (p != end)
        return false;
    for (; decimals < 4; ++decimals)
        value *= 10;
    if (value > quint64(Currency::MaxRaw))
        return false;
    aRaw = negative ? -qint64(value) : qint64(value);
    return true;
}

// A TIMESTAMP's ISO text ("2024-02-29 13:45:10.12") in the neutral form,
// to the millisecond ("2024-02-29T13:45:10.120"); false for any other
// form (more digits of a second, years beyond four digits, infinity).
bool NeutralTimestamp(QByteArrayView aText, QByteArray& aOut)
{
    const qsizetype n = aText.size();
    if (n < 19 || n == 20 || n > 23)
        return false;
    const char* p = aText.data();
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i)
        if (kShape[i] == 'd' ? !(p[i] >= '0' && p[i] <= '9') : p[i] != kShape[i])
            return false;
    if (n > 19 && p[19] != '.')
        return false;
    for (qsizetype i = 20; i < n; ++i)
        if (!(p[i] >= '0' && p[i] <= '9'))
            return false;
    aOut.resize(23);
    char* out = aOut.data();
    std::memcpy(out, p, 19);
    out[10] = 'T';
    out[19] = '.';
    for (int i = 20; i < 23; ++i)
        out[i] = i < n ? p[i] : '0';
    return true;
}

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
        PutWhole(aTo, sqlite3_column_int64(aFrom, aColumn), aDigest, aScratch);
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

// Puts field aField of a row that COPY read from the server, in its
// neutral form, into the entry's rows and adds it to the row's checksum:
// the same value and checksum as the driver's value of it gives through
// Neutral and PutValue.
void CopyServerValue(const TPostgresCopyOut& aRow, int aField, TColumnType aType, TEntryWriter& aTo,
                     TRowsDigest& aDigest, QByteArray& aScratch, QByteArray& aBytes)
{
    if (aRow.IsNull(aField)) {
        aTo.Null();
        aDigest.AddValue('N', nullptr, 0);
        return;
    }
    const QByteArrayView f = aRow.Field(aField);
    switch (aType) {
    case TColumnType::Text:
        if (QUtf8StringView(f.data(), f.size()).isValidUtf8()) {
            aTo.Text(f.data(), f.size());
            aDigest.AddValue('V', f.data(), f.size());
            return;
        }
        break;
    case TColumnType::Integer: {
        qint64 n = 0;
        if (ParseWhole(f, n)) {
            PutWhole(aTo, n, aDigest, aScratch);
            return;
        }
        break;
    }
    case TColumnType::Money: {
        qint64 raw = 0;
        if (ParseAmount(f, raw)) {
            PutWhole(aTo, raw, aDigest, aScratch);
            return;
        }
        break;
    }
    case TColumnType::Boolean:
        if (f.size() == 1 && (f[0] == 't' || f[0] == 'f')) {
            const bool on = f[0] == 't';
            aTo.Integer(on ? 1 : 0);
            aDigest.AddValue('V', on ? "1" : "0", 1);
            return;
        }
        break;
    case TColumnType::DateTime:
        if (NeutralTimestamp(f, aScratch)) {
            aTo.Text(aScratch);
            aDigest.AddValue('V', aScratch);
            return;
        }
        break;
    case TColumnType::Blob:
        if (!TPostgresCopyOut::DecodeBytes(f, aBytes))
            throw EkvBackupError(QStringLiteral("The server sent a binary value that cannot be read"));
        aTo.Blob(aBytes);
        aDigest.AddValue('B', aBytes);
        return;
    case TColumnType::Float: {
        double d = 0;
        const char* end = f.data() + f.size();
        const auto [at, ec] = std::from_chars(f.data(), end, d);
        if (ec == std::errc() && at == end && f.size() > 0 && std::isfinite(d)) {
            aTo.Double(d);
            // The checksum takes Qt's text of the double, as PutValue does.
            aScratch = QVariant(d).toString().toUtf8();
            aDigest.AddValue('V', aScratch);
            return;
        }
        break;
    }
    }
    // Anything else the long way, from the server's text of it (a date-time
    // in ISO form with its "T").
    QString text = QString::fromUtf8(f.data(), f.size());
    if (aType == TColumnType::DateTime && text.size() > 10 && text[10] == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    PutNeutral(aTo, Neutral(QVariant(text), aType), aDigest, aScratch);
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
    if (aKind == SQLITE_NULL)
        return true;
    switch (aType) {
    case TColumnType::Integer:
    case TColumnType::Boolean:
    case TColumnType::Money: return aKind == SQLITE_INTEGER;
    case TColumnType::Float: return aKind == SQLITE_FLOAT;
    case TColumnType::Blob: return aKind == SQLITE_BLOB;
    case TColumnType::Text: return aKind == SQLITE_TEXT;
    case TColumnType::DateTime: {
        if (aKind != SQLITE_TEXT)
            return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aRow, aColumn));
        const int bytes = sqlite3_column_bytes(aRow, aColumn);
        return Neutral(QString::fromUtf8(text, bytes), aType).toString().toUtf8() == QByteArray::fromRawData(text, bytes);
    }
    }
    return false;
}

std::unique_ptr<TEntryFiller> TEntryFiller::Open(const QString& aFile)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(aFile).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return std::unique_ptr<TEntryFiller>(new TEntryFiller(db));
}

TEntryFiller::~TEntryFiller()
{
    sqlite3_close_v2(fDb);
}

std::optional<qint64> TEntryFiller::Fill(const QString& aEntryFile, const QString& aTable, const QStringList& aColumns,
                                         const std::vector<TEntryColumn>& aTypes, qint64 aRows,
                                         const TItemProgress& aProgress)
{
    if (RunSql(fDb, QStringLiteral("ATTACH DATABASE ? AS backup_entry"), aEntryFile) != SQLITE_OK)
        return std::nullopt;
    const auto detach = qScopeGuard([this] { RunSql(fDb, QStringLiteral("DETACH DATABASE backup_entry")); });
    if (RunSql(fDb, QStringLiteral("PRAGMA backup_entry.journal_mode=OFF")) != SQLITE_OK
        || RunSql(fDb, QStringLiteral("PRAGMA backup_entry.synchronous=OFF")) != SQLITE_OK)
        return std::nullopt;
    QStringList values;
    for (qsizetype c = 0; c < aColumns.size(); ++c)
        values << NeutralSql(aColumns[c], aTypes[size_t(c)].Type);
    const int rc = RunFill(fDb,
                           QStringLiteral("INSERT INTO backup_entry.data SELECT %1 FROM main.%2")
                               .arg(values.join(QLatin1Char(',')), aTable),
                           aRows, aProgress);
    if (rc != SQLITE_OK)
        return std::nullopt;
    return sqlite3_changes64(fDb);
}

// Makes a table's entry afresh: its name, its columns with their logical
// types and an empty data table.
void MakeEntry(const TTableToBackUp& aTable)
{
    QFile::remove(aTable.EntryFile);
    TEntryFile entry(aTable.EntryFile, true);
    entry.Execute("PRAGMA journal_mode=OFF");
    entry.Execute("PRAGMA synchronous=OFF");
    entry.Execute("CREATE TABLE info (name TEXT PRIMARY KEY, value TEXT)");
    {
        auto info = entry.Prepare(QStringLiteral("INSERT INTO info VALUES ('table', ?)"));
        TEntryFile::BindText(info.get(), 1, aTable.Name.toUtf8());
        entry.Step(info.get());
    }
    entry.Execute("CREATE TABLE columns (position INTEGER PRIMARY KEY, name TEXT, type TEXT)");
    QStringList defs;
    auto column = entry.Prepare(QStringLiteral("INSERT INTO columns VALUES (?,?,?)"));
    for (int c = 0; c < int(aTable.EntryColumns.size()); ++c) {
        sqlite3_bind_int64(column.get(), 1, c);
        TEntryFile::BindText(column.get(), 2, aTable.EntryColumns[size_t(c)].Name.toUtf8());
        TEntryFile::BindText(column.get(), 3, QByteArray(TypeName(aTable.EntryColumns[size_t(c)].Type)));
        entry.Step(column.get());
        defs << QStringLiteral("c%1").arg(c);
    }
    entry.Execute(QStringLiteral("CREATE TABLE data (%1)").arg(defs.join(QLatin1Char(','))).toUtf8().constData());
}

// Writes the rows of a live table into its (empty) entry one at a time,
// summing their checksum on the way: through COPY from a server whose
// columns are of the model's types, straight from the engine on a
// single-user file, else through the broker (on a server, through a
// cursor).
TRowsWritten WriteRowByRow(TBroker* aBroker, const TTableToBackUp& aTable, const TServerTypes& aServerTypes,
                           const TItemProgress& aProgress)
{
    TRowsWritten written;
    TRowsDigest digest;
    TEntryFile entry(aTable.EntryFile, true);
    entry.Execute("PRAGMA journal_mode=OFF");
    entry.Execute("PRAGMA synchronous=OFF");
    entry.Execute("BEGIN");
    QStringList marks;
    for (qsizetype c = 0; c < aTable.Columns.size(); ++c)
        marks << QStringLiteral("?");
    auto insert = entry.Prepare(QStringLiteral("INSERT INTO data VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    QStringList select;
    for (const QString& c : aTable.Columns)
        select << aBroker->Identifier(c);
    std::vector<QVariant> values(aTable.EntryColumns.size());
    QByteArray scratch;
    const QString selectSql = QStringLiteral("SELECT %1 FROM %2")
                                  .arg(select.join(QLatin1Char(',')), aBroker->Identifier(aTable.Name));
    bool copy = aServerTypes.contains(aTable.LiveName.toLower());
    if (copy) {
        const QHash<QString, QString>& live = aServerTypes[aTable.LiveName.toLower()];
        for (int c = 0; c < int(aTable.EntryColumns.size()) && copy; ++c)
            copy = CopiesAs(live.value(aTable.Columns[c].toLower()), aTable.EntryColumns[size_t(c)].Type);
    }
    // Else the server's driver reads a whole result into memory: there the
    // rows come through a cursor, a batch at a time.
    const bool cursor = !copy && aBroker->EngineName() == QLatin1String("PostgreSQL");
    auto finishRow = [&] {
        digest.EndRow();
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            const QString why = entry.ErrorText();
            sqlite3_reset(insert.get());
            throw EkvBackupError(QStringLiteral("Cannot write the backup of %1: %2").arg(aTable.Name, why));
        }
        sqlite3_reset(insert.get());
        ++written.Rows;
        if (written.Rows % 500 == 0)
            aProgress(kvProgressPercent(written.Rows, aTable.Rows));
    };
    auto writeRow = [&] {
        digest.BeginRow();
        for (int c = 0; c < int(aTable.EntryColumns.size()); ++c)
            PutValue(insert.get(), c + 1, values[size_t(c)], digest, scratch);
        finishRow();
    };
    if (copy) {
        try {
            TPostgresCopyOut read(aBroker, selectSql);
            TEntryWriter writer(entry, insert.get(), int(aTable.EntryColumns.size()), aTable.Name);
            QByteArray bytes;
            while (read.Next()) {
                if (read.FieldCount() != int(aTable.EntryColumns.size()))
                    throw EPersistenceError(QStringLiteral("%1 values in a row of %2 columns")
                                                .arg(read.FieldCount())
                                                .arg(aTable.EntryColumns.size()));
                digest.BeginRow();
                for (int c = 0; c < int(aTable.EntryColumns.size()); ++c)
                    CopyServerValue(read, c, aTable.EntryColumns[size_t(c)].Type, writer, digest, scratch, bytes);
                digest.EndRow();
                writer.EndRow();
                ++written.Rows;
                if (written.Rows % 500 == 0)
                    aProgress(kvProgressPercent(written.Rows, aTable.Rows));
            }
            writer.Finish();
        } catch (const EPersistenceError& e) {
            throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2").arg(aTable.Name, e.Message()));
        }
    } else if (sqlite3* live = cursor ? nullptr : LiveSqlite(aBroker)) {
        // SQLite: one statement on the engine's own connection (in the read
        // transaction), its values copied as the engine holds them and
        // inserted into the entry by the writer thread.
        const QByteArray sql = selectSql.toUtf8();
        sqlite3_stmt* raw = nullptr;
        const int prepared = sqlite3_prepare_v2(live, sql.constData(), int(sql.size()), &raw, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> read(raw, &sqlite3_finalize);
        if (prepared != SQLITE_OK)
            throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2")
                                 .arg(aTable.Name, QString::fromUtf8(sqlite3_errmsg(live))));
        TEntryWriter writer(entry, insert.get(), int(aTable.EntryColumns.size()), aTable.Name);
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            digest.BeginRow();
            for (int c = 0; c < int(aTable.EntryColumns.size()); ++c)
                CopyLiveValue(read.get(), c, aTable.EntryColumns[size_t(c)].Type, writer, digest, scratch);
            digest.EndRow();
            writer.EndRow();
            ++written.Rows;
            if (written.Rows % 500 == 0)
                aProgress(kvProgressPercent(written.Rows, aTable.Rows));
        }
        if (rc != SQLITE_DONE)
            throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2")
                                 .arg(aTable.Name, QString::fromUtf8(sqlite3_errmsg(live))));
        writer.Finish();
    } else if (!cursor) {
        auto read = aBroker->Prepare(selectSql);
        if (!read->Execute())
            throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2").arg(aTable.Name, read->ErrorText()));
        while (read->Next()) {
            for (int c = 0; c < int(aTable.EntryColumns.size()); ++c)
                values[size_t(c)] = Neutral(read->Value(c), aTable.EntryColumns[size_t(c)].Type);
            writeRow();
        }
        read->Finish();
    } else {
        aBroker->Execute(QStringLiteral("DECLARE quillary_backup NO SCROLL CURSOR FOR ") + selectSql);
    }
    for (bool more = cursor; more;) {
        QSqlQuery q(aBroker->Database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("FETCH FORWARD 2000 FROM quillary_backup")))
            throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2")
                                 .arg(aTable.Name, q.lastError().text()));
        more = false;
        while (q.next()) {
            more = true;
            for (int c = 0; c < int(aTable.EntryColumns.size()); ++c)
                values[size_t(c)] = Neutral(q.value(c), aTable.EntryColumns[size_t(c)].Type);
            writeRow();
        }
    }
    if (cursor)
        aBroker->Execute(QStringLiteral("CLOSE quillary_backup"));
    insert.reset();
    entry.Execute("COMMIT");
    written.Digest = digest.Hex();
    return written;
}
