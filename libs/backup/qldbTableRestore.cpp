#include "qldbTableRestore.h"

#include "qldbBackupEntry.h"
#include "qldbBackupValues.h"
#include "qldbRestoreTargets.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "kvCurrency.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlQuery>

#include <atomic>
#include <algorithm>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The most workers that check the parts of one entry's rows.
constexpr qint64 kReadParts = 3;

using TValueCheck = std::function<bool(sqlite3_stmt* aRow, int aColumn, TColumnType aType, int aKind)>;

// The rows of an entry counted, summed and checked (the columns aChecked,
// by aCheck) while the restore puts them in, on connections of their own:
// a long entry in parts by rowid, of at least aPartRows rows each, that
// sum to the whole. The readers are stopped and waited for on every way
// out.
class TEntryReaders
{
public:
    TEntryReaders(const QString& aFile, const std::vector<TEntryColumn>& aColumns, const std::vector<int>& aChecked,
                  const TValueCheck& aCheck, qint64 aRows, qint64 aPartRows)
        : fFile(aFile), fColumns(aColumns), fChecked(aChecked), fCheck(aCheck)
    {
        const int parts = int(std::clamp<qint64>(aRows / std::max<qint64>(aPartRows, 1), 1, kReadParts));
        for (int p = 0; p < parts; ++p) {
            // The first part and the last are open-ended.
            const qint64 first = p == 0 ? std::numeric_limits<qint64>::min() : 1 + aRows * p / parts;
            const qint64 last = p == parts - 1 ? std::numeric_limits<qint64>::max() : aRows * (p + 1) / parts;
            fReaders.push_back(std::async(std::launch::async, [this, first, last] {
                return ReadEntryRows(fFile, fColumns, fChecked, fCheck, fStop, first, last);
            }));
        }
    }
    ~TEntryReaders()
    {
        fStop = true;
        for (auto& reader : fReaders)
            if (reader.valid())
                reader.wait();
    }
    TEntryReaders(const TEntryReaders&) = delete;
    TEntryReaders& operator=(const TEntryReaders&) = delete;

    // What the readers found, once they are done.
    TEntryRows Rows()
    {
        TEntryRows rows;
        for (auto& reader : fReaders)
            rows.Add(reader.get());
        return rows;
    }

private:
    const QString fFile;
    const std::vector<TEntryColumn> fColumns;
    const std::vector<int> fChecked;
    const TValueCheck fCheck;
    std::atomic<bool> fStop{false};
    std::vector<std::future<TEntryRows>> fReaders;
};

// The columns an entry describes, in their order; raises
// EkvBackupArchiveError for an entry that cannot be read or names a column
// wrongly.
std::vector<TEntryColumn> ReadEntryColumns(TEntryFile& aEntry, const QString& aArchive, const QString& aTable)
{
    std::vector<TEntryColumn> columns;
    try {
        auto q = aEntry.Prepare(QStringLiteral("SELECT name, type FROM columns ORDER BY position"));
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            TEntryColumn c{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0))),
                           TColumnType::Text};
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)));
            if (!IsBackupTableName(c.Name) || !TypeFromName(type, c.Type))
                NotABackup(aArchive, QStringLiteral("the table %1 has a column it cannot name").arg(aTable));
            columns.push_back(c);
        }
        if (rc != SQLITE_DONE)
            aEntry.Fail();
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable));
    }
    return columns;
}

// A table the model does not know (kept by an older program) is made as
// the entry describes it.
void MakeMissingTable(TLiveTables& aTables, const QString& aTable, const std::vector<TEntryColumn>& aColumns)
{
    if (aTables.Has(aTable))
        return;
    TBroker* broker = aTables.Broker();
    QStringList defs;
    QStringList names;
    for (const TEntryColumn& c : aColumns) {
        QString type;
        switch (c.Type) {
        case TColumnType::Text: type = broker->TextType(); break;
        case TColumnType::Integer: type = QStringLiteral("BIGINT"); break;
        case TColumnType::Float: type = QStringLiteral("DOUBLE PRECISION"); break;
        case TColumnType::Money: type = QStringLiteral("NUMERIC(19,4)"); break;
        case TColumnType::Boolean: type = QStringLiteral("BOOLEAN"); break;
        case TColumnType::DateTime: type = broker->DateTimeType(); break;
        case TColumnType::Blob: type = broker->BinaryType(); break;
        }
        defs << broker->Identifier(c.Name) + QLatin1Char(' ') + type;
        names << c.Name;
    }
    broker->Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(broker->Identifier(aTable), defs.join(QStringLiteral(", "))));
    aTables.Added(aTable, names);
}

// The entry's columns that the live table has (by position in the entry),
// and their names as SQL writes them.
struct TKeptColumns
{
    std::vector<int> Positions;
    QStringList Names;
};

TKeptColumns KeptColumns(const TLiveTables& aTables, const QString& aTable, const std::vector<TEntryColumn>& aColumns)
{
    TBroker* broker = aTables.Broker();
    const QStringList live = aTables.Columns(aTable);
    TKeptColumns kept;
    for (int c = 0; c < int(aColumns.size()); ++c)
        if (live.contains(aColumns[size_t(c)].Name, Qt::CaseInsensitive)) {
            kept.Names << broker->Identifier(aColumns[size_t(c)].Name);
            kept.Positions.push_back(c);
        }
    return kept;
}

// An entry opened and its columns read, with the target table made when
// missing and the columns it keeps.
struct TOpenedEntry
{
    std::optional<TEntryFile> File;
    std::vector<TEntryColumn> Columns;
    TKeptColumns Kept;

    TOpenedEntry(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
                 TLiveTables& aTarget)
    {
        try {
            File.emplace(aEntryFile, false);
        } catch (const EPersistenceError&) {
            NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
        }
        Columns = ReadEntryColumns(*File, aArchive, aTable.Name);
        MakeMissingTable(aTarget, aTable.Name, Columns);
        Kept = KeptColumns(aTarget, aTable.Name, Columns);
    }
};

// Whether the value in column aColumn of an entry's row goes into a live
// SQLite table unchanged by one INSERT ... SELECT (with a boolean made 0 or
// 1 and an amount divided by the scale in SQL) exactly as the row-by-row
// insert would bind it: the direct cases of TSqliteSink::Put, and
// date-times already in the form the broker binds them in.
bool CopiesAsBound(sqlite3_stmt* aRow, int aColumn, TColumnType aType, const TBroker* aBroker)
{
    switch (sqlite3_column_type(aRow, aColumn)) {
    case SQLITE_NULL: return true;
    case SQLITE_TEXT: {
        if (aType != TColumnType::Text && aType != TColumnType::DateTime)
            return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aRow, aColumn));
        const int bytes = sqlite3_column_bytes(aRow, aColumn);
        if (!IsPlainText(text, bytes))
            return false;
        if (aType == TColumnType::Text)
            return true;
        const QVariant bound = Bound(aBroker, QString::fromUtf8(text, bytes), TColumnType::DateTime);
        return !bound.isNull() && bound.typeId() == QMetaType::QString
            && bound.toString().toUtf8() == QByteArray::fromRawData(text, bytes);
    }
    case SQLITE_INTEGER:
        return aType == TColumnType::Integer || aType == TColumnType::Boolean
            || (aType == TColumnType::Money && aBroker->KeepsAmount(sqlite3_column_int64(aRow, aColumn)));
    case SQLITE_FLOAT: return aType == TColumnType::Float;
    case SQLITE_BLOB: return aType == TColumnType::Blob;
    default: return false;
    }
}

// Raises when a table's rows do not match what the manifest says of them.
void CheckRows(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aDigest, qint64 aRows)
{
    if (aDigest != aTable.ContentSha256)
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 is damaged: the rows of the table %2 do not "
                                                   "match their checksum.")
                                        .arg(QDir::toNativeSeparators(aArchive), aTable.Name));
    if (aRows != aTable.Rows)
        NotABackup(aArchive, QStringLiteral("the table %1 holds %2 rows, not %3").arg(aTable.Name).arg(aRows).arg(aTable.Rows));
}

// An entry's rows, one at a time, into aSink (when there is one) and
// their checksum; then the check of both against the manifest. A long
// table's checksum is summed meanwhile by readers of their own, in parts
// of at least aPartRows rows.
void CopyRows(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
              TOpenedEntry& aEntry, TRowSink* aSink, qint64 aPartRows, const TItemProgress& aProgress)
{
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(nullptr, &sqlite3_finalize);
    try {
        rows = aEntry.File->Prepare(QStringLiteral("SELECT * FROM data"));
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    }
    const std::vector<TEntryColumn>& columns = aEntry.Columns;
    const std::vector<int>& kept = aEntry.Kept.Positions;
    if (sqlite3_column_count(rows.get()) < int(columns.size()))
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    std::optional<TEntryReaders> readers;
    if (aSink && aTable.Rows >= aPartRows)
        readers.emplace(aEntryFile, columns, std::vector<int>(), TValueCheck(), aTable.Rows, aPartRows);
    qint64 restored = 0;
    TRowsDigest digest;
    TValueTexts texts;
    for (;;) {
        const int rc = sqlite3_step(rows.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
        if (!readers) {
            digest.BeginRow();
            for (int c = 0; c < int(columns.size()); ++c)
                DigestEntryValue(rows.get(), c, digest, texts);
            digest.EndRow();
        }
        if (aSink) {
            for (int k = 0; k < int(kept.size()); ++k)
                aSink->Put(k, rows.get(), kept[size_t(k)], columns[size_t(kept[size_t(k)])].Type);
            aSink->EndRow();
        }
        if (++restored % 500 == 0)
            aProgress(kvProgressPercent(restored, aTable.Rows));
    }
    if (aSink)
        aSink->Finish();
    if (!readers) {
        CheckRows(aArchive, aTable, digest.Hex(), restored);
        return;
    }
    const TEntryRows read = readers->Rows();
    if (!read.Readable)
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    CheckRows(aArchive, aTable, read.Digest.Hex(), read.Rows);
}

// Whether the entry's columns have the names the backup gives them, so
// that one statement copies its rows.
bool FillsInOneStatement(const QString& aArchive, const TBackupTableInfo& aTable, TOpenedEntry& aEntry)
{
    bool named = !aEntry.Kept.Positions.empty();
    try {
        auto rows = aEntry.File->Prepare(QStringLiteral("SELECT * FROM data"));
        for (int c = 0; c < int(aEntry.Columns.size()) && named; ++c)
            named = c < sqlite3_column_count(rows.get())
                && qstrcmp(sqlite3_column_name(rows.get(), c), "c" + QByteArray::number(c)) == 0;
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    }
    return named;
}

// The INSERT ... SELECT of the kept columns from the attached entry, with
// booleans made 0 or 1 and amounts their value as a double, as TSqliteSink
// binds them.
QString FillSql(const QString& aTable, const TOpenedEntry& aEntry)
{
    QStringList values;
    for (const int c : aEntry.Kept.Positions) {
        const QString value = QStringLiteral("c%1").arg(c);
        switch (aEntry.Columns[size_t(c)].Type) {
        case TColumnType::Boolean: values << QStringLiteral("(%1 <> 0)").arg(value); break;
        case TColumnType::Money: values << QStringLiteral("(%1 / %2.0)").arg(value).arg(Currency::Scale); break;
        default: values << value; break;
        }
    }
    return QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM restore_entry.data")
        .arg(aTable, aEntry.Kept.Names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// Runs the fill with the entry attached; the engine's message, or empty.
QString RunAttachedFill(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
                        sqlite3* aDatabase, const QString& aSql, const TItemProgress& aProgress)
{
    if (RunSql(aDatabase, QStringLiteral("ATTACH DATABASE ? AS restore_entry"), aEntryFile) != SQLITE_OK)
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    const auto detach = qScopeGuard([aDatabase] { RunSql(aDatabase, QStringLiteral("DETACH DATABASE restore_entry")); });
    if (RunFill(aDatabase, aSql, aTable.Rows, aProgress) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(aDatabase));
    return QString();
}

} // namespace

void RestoreTableInPlace(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
                         TLiveTables& aTables, qint64 aPartRows, const TItemProgress& aProgress)
{
    TBroker* broker = aTables.Broker();
    TOpenedEntry entry(aArchive, aTable, aEntryFile, aTables);
    // The rows go in through the engine's fastest way in: one INSERT run
    // per row on SQLite's own connection, one COPY on PostgreSQL.
    std::unique_ptr<TRowSink> sink;
    if (!entry.Kept.Positions.empty())
        sink = MakeLiveSink(broker, aTable.Name, entry.Kept.Names);
    CopyRows(aArchive, aTable, aEntryFile, entry, sink.get(), aPartRows, aProgress);
}

void FillNewTable(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
                  TLiveTables& aTables, sqlite3* aDatabase, qint64 aPartRows, const TItemProgress& aProgress)
{
    TBroker* target = aTables.Broker();
    TOpenedEntry entry(aArchive, aTable, aEntryFile, aTables);
    auto rowByRow = [&] {
        std::unique_ptr<TRowSink> sink;
        if (!entry.Kept.Positions.empty())
            sink = MakeSqliteSink(target, aDatabase, aTable.Name, entry.Kept.Names);
        CopyRows(aArchive, aTable, aEntryFile, entry, sink.get(), aPartRows, aProgress);
    };
    // A table the manifest says is empty (most of a shop's are) costs no
    // attach and no reader of its own: its entry is read row by row, which
    // still refuses any row it holds.
    if (aTable.Rows == 0 || !FillsInOneStatement(aArchive, aTable, entry)) {
        rowByRow();
        return;
    }
    // The rows' checksum and the check of their values are read meanwhile.
    TEntryReaders readers(aEntryFile, entry.Columns, entry.Kept.Positions,
                          [target](sqlite3_stmt* aRow, int aColumn, TColumnType aType, int) {
                              return CopiesAsBound(aRow, aColumn, aType, target);
                          },
                          aTable.Rows, aPartRows);
    const QString table = target->Identifier(aTable.Name);
    const QString failure =
        RunAttachedFill(aArchive, aTable, aEntryFile, aDatabase, FillSql(table, entry), aProgress);
    const TEntryRows rows = readers.Rows();
    if (!rows.Readable)
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    if (!rows.Passed) {
        // A value the statement does not give as the row-by-row insert
        // binds it (or refuses it): the rows go in again that way.
        if (RunSql(aDatabase, QStringLiteral("DELETE FROM main.%1").arg(table)) != SQLITE_OK)
            throw EkvBackupError(QStringLiteral("Cannot restore the table %1: %2")
                                     .arg(aTable.Name, QString::fromUtf8(sqlite3_errmsg(aDatabase))));
        rowByRow();
        return;
    }
    if (!failure.isEmpty())
        throw EkvBackupError(QStringLiteral("Cannot restore the table %1: %2").arg(aTable.Name, failure));
    CheckRows(aArchive, aTable, rows.Digest.Hex(), rows.Rows);
}
