#include "qldbRestoreTargets.h"

#include "Broker.h"
#include "PostgresCopy.h"
#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <cstring>

namespace {

// Rows into a live SQLite database: one prepared INSERT on the engine's own
// connection, run once per row inside the restore's transaction, its values
// bound straight from the entry's row. The one-statement fill of a new file
// copies the values that Put binds directly (CopiesAsBound says which):
// the two change together.
class TSqliteSink : public TRowSink
{
public:
    TSqliteSink(TBroker* aBroker, sqlite3* aDatabase, const QString& aTable, const QString& aSql)
        : TRowSink(aBroker, aTable), fDatabase(aDatabase)
    {
        const QByteArray sql = aSql.toUtf8();
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v2(fDatabase, sql.constData(), int(sql.size()), &s, nullptr);
        fInsert.reset(s);
        if (rc != SQLITE_OK)
            Fail();
    }
    void Put(int aIndex, sqlite3_stmt* aRow, int aColumn, TColumnType aType) override
    {
        sqlite3_stmt* to = fInsert.get();
        const int i = aIndex + 1;
        const int kind = sqlite3_column_type(aRow, aColumn);
        // The entry's row is not stepped before this row is inserted: its
        // texts and bytes are bound without a copy.
        switch (kind) {
        case SQLITE_NULL:
            sqlite3_bind_null(to, i);
            return;
        case SQLITE_TEXT:
            if (aType == TColumnType::Text) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aRow, aColumn));
                const int bytes = sqlite3_column_bytes(aRow, aColumn);
                if (IsPlainText(text, bytes)) {
                    sqlite3_bind_text64(to, i, text, sqlite3_uint64(bytes), SQLITE_STATIC, SQLITE_UTF8);
                    return;
                }
            }
            break;
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_column_int64(aRow, aColumn);
            switch (aType) {
            case TColumnType::Integer: sqlite3_bind_int64(to, i, n); return;
            case TColumnType::Boolean: sqlite3_bind_int(to, i, n != 0 ? 1 : 0); return;
            case TColumnType::Money:
                if (fBroker->KeepsAmount(n)) {
                    sqlite3_bind_double(to, i, double(n) / double(Currency::Scale));
                    return;
                }
                break;
            default: break;
            }
            break;
        }
        case SQLITE_FLOAT:
            if (aType == TColumnType::Float) {
                sqlite3_bind_double(to, i, sqlite3_column_double(aRow, aColumn));
                return;
            }
            break;
        case SQLITE_BLOB:
            if (aType == TColumnType::Blob) {
                const void* data = sqlite3_column_blob(aRow, aColumn);
                sqlite3_bind_blob64(to, i, data ? data : "", sqlite3_uint64(sqlite3_column_bytes(aRow, aColumn)),
                                    SQLITE_STATIC);
                return;
            }
            break;
        default: break;
        }
        BindVariant(to, i, Generic(aRow, aColumn, aType));
    }
    void EndRow() override
    {
        const int rc = sqlite3_step(fInsert.get());
        sqlite3_reset(fInsert.get());
        if (rc != SQLITE_DONE)
            Fail();
    }

private:
    // A value bound as the broker's own SQLite statements bind it.
    static void BindVariant(sqlite3_stmt* aStatement, int aIndex, const QVariant& aValue)
    {
        if (aValue.isNull()) {
            sqlite3_bind_null(aStatement, aIndex);
            return;
        }
        switch (aValue.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Bool:
            sqlite3_bind_int(aStatement, aIndex, aValue.toInt());
            return;
        case QMetaType::LongLong:
            sqlite3_bind_int64(aStatement, aIndex, aValue.toLongLong());
            return;
        case QMetaType::Double:
            sqlite3_bind_double(aStatement, aIndex, aValue.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = aValue.toByteArray();
            sqlite3_bind_blob64(aStatement, aIndex, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            const QString s = aValue.toDateTime().toString(Qt::ISODateWithMs);
            sqlite3_bind_text16(aStatement, aIndex, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QString s = aValue.toString();
            sqlite3_bind_text16(aStatement, aIndex, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
        }
    }
    [[noreturn]] void Fail() const
    {
        throw EkvBackupError(QStringLiteral("Cannot restore the table %1: %2")
                             .arg(fTable, QString::fromUtf8(sqlite3_errmsg(fDatabase))));
    }

    sqlite3* fDatabase;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> fInsert{nullptr, &sqlite3_finalize};
};

// Rows into a PostgreSQL database: one COPY per table.
class TCopySink : public TRowSink
{
public:
    TCopySink(TBroker* aBroker, const QString& aTable, const QString& aSql)
        : TRowSink(aBroker, aTable), fCopy(aBroker, aSql)
    {
    }
    void Put(int, sqlite3_stmt* aRow, int aColumn, TColumnType aType) override
    {
        switch (sqlite3_column_type(aRow, aColumn)) {
        case SQLITE_NULL:
            fCopy.AddNull();
            return;
        case SQLITE_TEXT:
            if (aType == TColumnType::Text) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aRow, aColumn));
                const int bytes = sqlite3_column_bytes(aRow, aColumn);
                if (IsPlainText(text, bytes)) {
                    fCopy.AddText(text, bytes);
                    return;
                }
            }
            break;
        case SQLITE_INTEGER:
            if (aType == TColumnType::Integer) {
                fScratch.setNum(qlonglong(sqlite3_column_int64(aRow, aColumn)));
                fCopy.AddPlain(fScratch.constData(), fScratch.size());
                return;
            }
            if (aType == TColumnType::Boolean) {
                fCopy.AddPlain(sqlite3_column_int64(aRow, aColumn) != 0 ? "t" : "f", 1);
                return;
            }
            if (aType == TColumnType::Money) {
                // The amount as the broker binds it.
                const qint64 n = sqlite3_column_int64(aRow, aColumn);
                if (fBroker->KeepsAmount(n)) {
                    const QByteArray& text =
                        fAmounts.Of(quint64(n), [&] { return fBroker->BindCurrency(n).toString().toUtf8(); });
                    fCopy.AddText(text.constData(), text.size());
                    return;
                }
            }
            break;
        case SQLITE_FLOAT:
            if (aType == TColumnType::Float) {
                const double d = sqlite3_column_double(aRow, aColumn);
                quint64 bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                const QByteArray& text = fDoubles.Of(bits, [d] { return TPostgresCopyIn::DoubleText(d); });
                fCopy.AddPlain(text.constData(), text.size());
                return;
            }
            break;
        case SQLITE_BLOB:
            if (aType == TColumnType::Blob) {
                fCopy.AddBytes(static_cast<const char*>(sqlite3_column_blob(aRow, aColumn)),
                               sqlite3_column_bytes(aRow, aColumn));
                return;
            }
            break;
        default: break;
        }
        fCopy.AddValue(Generic(aRow, aColumn, aType));
    }
    void EndRow() override { fCopy.EndRow(); }
    void Finish() override
    {
        try {
            fCopy.Finish();
        } catch (const EPersistenceError& e) {
            throw EkvBackupError(QStringLiteral("Cannot restore the table %1: %2").arg(fTable, e.Message()));
        }
    }

private:
    TPostgresCopyIn fCopy;
    QByteArray fScratch;
    TRecentTexts fAmounts;
    TRecentTexts fDoubles;
};

// Rows through the broker's own prepared statements, one INSERT per row:
// for a connection that offers neither of the above.
class TStatementSink : public TRowSink
{
public:
    TStatementSink(TBroker* aBroker, const QString& aTable, const QString& aSql)
        : TRowSink(aBroker, aTable), fInsert(aBroker->PrepareWrite(aSql))
    {
    }
    void Put(int aIndex, sqlite3_stmt* aRow, int aColumn, TColumnType aType) override
    {
        fInsert->Bind(aIndex, Generic(aRow, aColumn, aType));
    }
    void EndRow() override
    {
        if (!fInsert->Execute())
            throw EkvBackupError(QStringLiteral("Cannot restore the table %1: %2").arg(fTable, fInsert->ErrorText()));
        fInsert->Finish();
    }

private:
    std::unique_ptr<TBrokerStatement> fInsert;
};

} // namespace

std::unique_ptr<TRowSink> MakeSqliteSink(TBroker* aBroker, sqlite3* aDatabase, const QString& aTable,
                                         const QStringList& aColumns)
{
    return std::make_unique<TSqliteSink>(aBroker, aDatabase, aTable, InsertSql(aBroker, aTable, aColumns));
}

std::unique_ptr<TRowSink> MakeLiveSink(TBroker* aBroker, const QString& aTable, const QStringList& aColumns)
{
    if (sqlite3* db = LiveSqlite(aBroker))
        return MakeSqliteSink(aBroker, db, aTable, aColumns);
    if (TPostgresCopyIn::Available(aBroker))
        return std::make_unique<TCopySink>(
            aBroker, aTable,
            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(aBroker->Identifier(aTable), aColumns.join(QLatin1Char(','))));
    return std::make_unique<TStatementSink>(aBroker, aTable, InsertSql(aBroker, aTable, aColumns));
}

TLiveTables::TLiveTables(TBroker* aBroker) : fBroker(aBroker)
{
    for (const QString& table : aBroker->TableNames())
        fTables.insert(table.toLower());
    if (aBroker->EngineName() != QLatin1String("PostgreSQL"))
        return;
    // The columns of the tables the schema's search finds first, as the
    // driver reads one table's.
    QSqlQuery q = aBroker->Execute(QStringLiteral(
        "SELECT c.relname, a.attname FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND pg_table_is_visible(c.oid) "
        "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY c.relname, a.attnum"));
    while (q.next())
        fColumns[q.value(0).toString().toLower()] << q.value(1).toString();
    fAllColumns = true;
}

bool TLiveTables::Has(const QString& aTable) const
{
    return fTables.contains(aTable.toLower());
}

QStringList TLiveTables::Columns(const QString& aTable) const
{
    const auto found = fColumns.constFind(aTable.toLower());
    if (found != fColumns.constEnd())
        return *found;
    return fAllColumns ? QStringList() : fBroker->ColumnNames(aTable);
}

void TLiveTables::Added(const QString& aTable, const QStringList& aColumns)
{
    fTables.insert(aTable.toLower());
    fColumns.insert(aTable.toLower(), aColumns);
}

QString InsertSql(TBroker* aBroker, const QString& aTable, const QStringList& aColumns)
{
    QStringList marks;
    for (qsizetype c = 0; c < aColumns.size(); ++c)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(aBroker->Identifier(aTable), aColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

std::vector<TSecondaryIndex> SecondaryIndexes(TBroker* aBroker, const QStringList& aTables)
{
    // Each index with whether it keeps whole columns unique (no expression,
    // no condition), then the columns of each such index in its order.
    const bool postgres = aBroker->EngineName() == QLatin1String("PostgreSQL");
    const QString sql = postgres
        ? QStringLiteral("SELECT c.relname, pg_get_indexdef(c.oid), t.relname, "
                         "x.indisunique AND x.indpred IS NULL AND x.indexprs IS NULL, c.oid FROM pg_index x "
                         "JOIN pg_class c ON c.oid = x.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "JOIN pg_class t ON t.oid = x.indrelid "
                         "WHERE n.nspname = current_schema() "
                         "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid)")
        : QStringLiteral("SELECT m.name, m.sql, m.tbl_name, l.\"unique\" AND NOT l.partial, m.name "
                         "FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
                         "WHERE m.type = 'index' AND m.sql IS NOT NULL");
    const QString columnsSql = postgres
        ? QStringLiteral("SELECT a.attname FROM pg_index x "
                         "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
                         "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
                         "WHERE x.indexrelid = ? AND k.n <= x.indnkeyatts ORDER BY k.n")
        : QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
    std::vector<TSecondaryIndex> indexes;
    // What finds the columns of a unique index; null for another index.
    std::vector<QVariant> columnsOf;
    QSqlQuery q = aBroker->Execute(sql);
    while (q.next())
        if (aTables.contains(q.value(2).toString(), Qt::CaseInsensitive)) {
            indexes.push_back({q.value(2).toString(), q.value(0).toString(), q.value(1).toString(), {}});
            columnsOf.push_back(q.value(3).toBool() ? q.value(4) : QVariant());
        }
    q = QSqlQuery();
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (!columnsOf[i].isValid())
            continue;
        QSqlQuery c = aBroker->Execute(columnsSql, {columnsOf[i]});
        QStringList columns;
        bool whole = true;
        while (c.next()) {
            whole = whole && !c.value(0).isNull();
            columns << c.value(0).toString();
        }
        if (whole)
            indexes[i].UniqueColumns = columns;
    }
    return indexes;
}

std::vector<TTableKey> LaterKeys(TBroker* aBroker, const QStringList& aTables)
{
    std::vector<TTableKey> keys;
    if (aBroker->EngineName() != QLatin1String("PostgreSQL"))
        return keys;
    for (const QString& table : aTables) {
        QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                                                      "WHERE conrelid = to_regclass(?) AND contype = 'p'"),
                                       {aBroker->Identifier(table)});
        while (q.next())
            keys.push_back({table, q.value(0).toString(), q.value(1).toString()});
    }
    return keys;
}

sqlite3* LiveSqlite(TBroker* aBroker)
{
    if (aBroker->EngineName() != QLatin1String("SQLite") || !aBroker->Database().driver())
        return nullptr;
    const QVariant handle = aBroker->Database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
