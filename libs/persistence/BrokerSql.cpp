// TBroker's dialect and its ad-hoc SQL: names, column types, bound dates
// and amounts, the catalogue, and commands run with values.

#include "Broker.h"
#include "BrokerText.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "kvCurrency.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace {

// Turns names, column types, dates and amounts into what the database takes, and runs SQL handed
// in as text. Execute, ExecuteStatement and ExecuteNamed share one order: refuse a NUL in the SQL,
// then write the queued rows so that the command sees them. The two that take values check those
// next and end in RunWithValues, which itself neither flushes nor checks. The catalogue methods go
// around the write queue and claim the connection first. Failures reach the caller as exceptions,
// except in CatalogueNames, which turns an EPersistenceError of its query into an empty list.
const char* const kReservedWords[] = {
    "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "BETWEEN", "BOTH", "BY",
    "CASE", "CAST", "CHECK", "COLLATE", "COLUMN", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE",
    "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DELETE",
    "DESC", "DISTINCT", "DO", "DROP", "ELSE", "END", "EXCEPT", "EXISTS", "FALSE", "FETCH", "FOR", "FOREIGN",
    "FROM", "FULL", "GRANT", "GROUP", "HAVING", "IN", "INDEX", "INITIALLY", "INNER", "INSERT", "INTERSECT",
    "INTO", "IS", "ISNULL", "JOIN", "KEY", "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME",
    "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER",
    "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT", "SELECT", "SESSION_USER", "SET",
    "SIMILAR", "SOME", "SYMMETRIC", "TABLE", "THEN", "TO", "TRAILING", "TRUE", "UNION", "UNIQUE", "UPDATE",
    "USER", "USING", "VALUES", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH",
};

} // namespace

bool TBroker::IsReservedWord(const QString& aName)
{
    // Built on the first call and shared by all brokers afterwards; C++ makes the initialisation
    // of a local static safe between threads.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : kReservedWords)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    // The list is in upper case, so "order" and "Order" both match "ORDER".
    return words.contains(aName.toUpper());
}

QString TBroker::Identifier(const QString& aName) const
{
    // Only reserved words are quoted. PostgreSQL folds an unquoted name to lower case but keeps
    // the case of a quoted one, so quoting more names would make them different names there.
    return IsReservedWord(aName) ? QuoteIdentifier(aName) : aName;
}

QVariant TBroker::BindDateTime(const QDateTime& aValue) const
{
    // An invalid date is bound as a null of text type, so the column gets NULL.
    if (!aValue.isValid())
        return QVariant(QMetaType::fromType<QString>());
    const QDate d = aValue.date();
    const QTime t = aValue.time();
    char text[32];
    // Fixed width with leading zeros, so texts sort in time order: 5 March 2024, 7:08:09 and 12 ms
    // gives "2024-03-05T07:08:09.012". The time zone of the value is not written.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text);
}

QString TBroker::ColumnType(const TAttributeMetadata& a) const
{
    switch (a.Kind()) {
    case TAttributeKind::String:
        // An attribute without a size gets 255, the same limit that ColumnValue checks before a
        // store.
        return QStringLiteral("VARCHAR(%1)").arg(BrokerStringSize(a));
    case TAttributeKind::Integer:
        return QStringLiteral("INTEGER");
    case TAttributeKind::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case TAttributeKind::Currency:
        // Four decimals match the ten-thousandths a Currency counts, and 19 digits are as many as
        // the largest 64-bit count has.
        return QStringLiteral("NUMERIC(19,4)");
    case TAttributeKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case TAttributeKind::DateTime:
        return DateTimeType();
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return BinaryType();
    default:
        return QStringLiteral("TEXT");
    }
}

QString TBroker::DoubleQuoted(const QString& aName)
{
    QString n = aName;
    // A quote inside the name is doubled, so that it does not end the identifier: a"b becomes
    // "a""b".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList TBroker::CatalogueNames(const QString& aSql, const QVariantList& aValues) const
{
    QStringList names;
    // A busy connection is no empty catalogue.
    ClaimConnection();
    try {
        // The engine's own run: the value travels apart from the text.
        QSqlQuery q = const_cast<TBroker*>(this)->RunWithValues(aSql, aValues, true);
        while (q.next())
            names << q.value(0).toString();
    } catch (const EPersistenceError&) {
        // The caller cannot tell a query that was refused from one that found nothing.
        names.clear();
    }
    return names;
}

void TBroker::CheckKeptAmount(qint64 aRaw) const
{
    if (!KeepsAmount(aRaw))
        throw EPersistenceError(QStringLiteral("The amount %1 is beyond the largest amount this database keeps exactly, %2")
                                    .arg(Currency::FromRaw(aRaw).ToString(), LargestKeptAmount().ToString()));
}

QVariant TBroker::BindCurrency(qint64 aRaw) const
{
    CheckKeptAmount(aRaw);
    // Bound as decimal text, not as a double, so that no digit is lost on the way: a raw 123456
    // goes out as the amount 12.3456.
    return Currency::FromRaw(aRaw).ToString();
}

// Reads a sum that the SQL made over raw counts, so 123456 means 12.3456. ReadMoney takes the same
// whole number as 123456 units; the two must not be swapped.
Currency TBroker::ReadMoneySum(const QVariant& aValue)
{
    // SQL gives NULL for a sum over no rows.
    if (aValue.isNull())
        return Currency();
    if (aValue.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // Only a whole number within 64 bits passes; "12.5" clears ok and is refused.
        const qint64 raw = aValue.toString().toLongLong(&ok);
        if (!ok)
            throw EPersistenceError(QStringLiteral("The sum %1 is not a count of ten-thousandths").arg(aValue.toString()));
        return Currency::FromRaw(raw);
    }
    // A double cannot hold every whole number above 2^53, so a sum in one may already be off and
    // is refused rather than rounded.
    if (aValue.metaType().id() == QMetaType::Double || aValue.metaType().id() == QMetaType::Float)
        throw EPersistenceError(QStringLiteral("The sum %1 is not a count of ten-thousandths").arg(aValue.toString()));
    return Currency::FromRaw(aValue.toLongLong());
}

Currency TBroker::ReadMoney(const QVariant& aValue)
{
    if (aValue.isNull())
        return Currency();
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        // A stored text that is no amount is refused, never read as 0.
        return aValue.toString().isEmpty() ? Currency() : Currency::Parse(aValue.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // A whole number counts units here: 5 is 5.0000, not 0.0005.
        return Currency::FromUnits(aValue.toLongLong());
    default:
        return Currency::FromDouble(aValue.toDouble());
    }
}

QStringList TBroker::TableNames() const
{
    ClaimConnection();
    return Database().tables(QSql::Tables);
}

bool TBroker::HasTable(const QString& aTable) const
{
    // Case is ignored because PostgreSQL lists a table created as Customer without quotes as
    // customer.
    return TableNames().contains(aTable, Qt::CaseInsensitive);
}

// The names come back in the case the database keeps. A table found under neither spelling gives
// an empty list, not an error.
QStringList TBroker::ColumnNames(const QString& aTable) const
{
    ClaimConnection();
    QStringList names;
    QSqlRecord r = Database().record(aTable);
    if (r.isEmpty()) // PostgreSQL keeps unquoted names in lower case
        r = Database().record(aTable.toLower());
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i);
    return names;
}

void TBroker::CheckText(const QVariant& aValue, const QString& aWhat)
{
    const QString fault = BrokerValueFault(aValue);
    if (fault.isEmpty())
        return;
    // The cast holds because BrokerValueFault finds a fault only in a QString. This call throws
    // for a NUL, so the throw after it is reached only for half a surrogate pair.
    BrokerCheckNul(*static_cast<const QString*>(aValue.constData()), aWhat);
    throw EPersistenceError(QStringLiteral("%1 %2, which cannot be stored").arg(aWhat, fault));
}

void TBroker::CheckSqlText(const QString& aSql)
{
    BrokerCheckNul(aSql, QStringLiteral("The SQL"));
}

QSqlQuery TBroker::Execute(const QString& aSql, const QVariantList& aParams)
{
    CheckSqlText(aSql);
    FlushWrites();
    // Values are checked after the flush, so a refused one stops the command but not the queued
    // rows. The message counts from 1.
    for (int i = 0; i < aParams.size(); ++i)
        CheckText(aParams[i], QStringLiteral("The value %1 of the command").arg(i + 1));
    return RunWithValues(aSql, aParams, true);
}

TBroker::TStatementResult TBroker::ExecuteStatement(const QString& aSql, qsizetype aRowsKept)
{
    CheckSqlText(aSql);
    FlushWrites();
    return RunStatement(aSql, aRowsKept);
}

QSqlQuery TBroker::ExecuteNamed(const QString& aSql, const QVariantMap& aParams, bool aForwardOnly)
{
    CheckSqlText(aSql);
    FlushWrites();
    // Every value in the map is checked, even one whose name the SQL does not use.
    for (auto it = aParams.cbegin(); it != aParams.cend(); ++it)
        CheckText(it.value(), QStringLiteral("The value %1 of the query").arg(it.key()));
    QVariantList values;
    const QString sql = PositionalSql(aSql, Dialect(), aParams, values);
    return RunWithValues(sql, values, aForwardOnly);
}

QSqlQuery TBroker::RunWithValues(const QString& aSql, const QVariantList& aValues, bool aForwardOnly)
{
    QSqlQuery q(Database());
    // Forward-only has to be set before the query runs; the caller can then read the rows only
    // once, from first to last.
    q.setForwardOnly(aForwardOnly);
    // Amounts come as the database's text, not as a double that holds only
    // fifteen of their digits.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (aValues.isEmpty()) {
        // Without values (DDL among them, which PostgreSQL cannot prepare).
        if (!q.exec(aSql))
            throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
        return q;
    }
    if (!q.prepare(aSql))
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
    // Positions count from 0 in the order of the placeholders, the order in which PositionalSql
    // appends its values.
    for (int i = 0; i < aValues.size(); ++i)
        q.bindValue(i, aValues[i]);
    if (!q.exec())
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
    return q;
}

// Replaces each ":Name" by "?" and lists the values in the order of use. "a = :X OR b = :X"
// becomes "a = ? OR b = ?" with the value of X appended twice.
QString TBroker::PositionalSql(const QString& aSql, TSqlDialect aDialect, const QVariantMap& aParams,
                               QVariantList& aValues)
{
    const auto startsName = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    const auto inName = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    QString sql;
    sql.reserve(aSql.size());
    // Everything in aSql before this position is already in sql or replaced; positions inside a
    // name just handled are skipped by it.
    qsizetype copied = 0;
    ForEachSqlCode(aSql, aDialect, [&](qsizetype i) {
        // ":Name", not a cast ("::type").
        if (i < copied || aSql.at(i) != QLatin1Char(':') || i + 1 >= aSql.size() || !startsName(aSql.at(i + 1)) ||
            (i > 0 && aSql.at(i - 1) == QLatin1Char(':')))
            return;
        qsizetype end = i + 1;
        while (end < aSql.size() && inName(aSql.at(end)))
            ++end;
        const QString name = aSql.mid(i, end - i);
        sql += QStringView(aSql).mid(copied, i - copied);
        sql += QLatin1Char('?');
        const auto it = aParams.constFind(name);
        // The map may hold its keys with or without the colon; the one with it wins. A name found
        // in neither form gets an empty QVariant instead of an error.
        aValues.append(it != aParams.cend() ? it.value() : aParams.value(name.mid(1)));
        copied = end;
    });
    // The rest after the last name, or the whole text when there was none.
    sql += QStringView(aSql).mid(copied);
    return sql;
}

void* TBroker::DriverHandle(const char* aTypeName) const
{
    const QVariant handle = Database().driver()->handle();
    // Another driver's handle is answered with nullptr, before the claim, so asking for the wrong
    // type does not throw for a busy connection.
    if (!handle.isValid() || qstrcmp(handle.typeName(), aTypeName) != 0)
        return nullptr;
    // The variant holds the connection pointer itself, so its data is the address of that pointer.
    void* connection = *static_cast<void* const*>(handle.constData());
    if (!connection)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    ClaimConnection();
    return connection;
}

// Only a check: it throws while ConnectionHolder names someone and marks nothing as taken, so
// there is nothing to release.
void TBroker::ClaimConnection() const
{
    const QString holder = ConnectionHolder();
    if (!holder.isEmpty())
        throw EConnectionBusy(holder);
}
