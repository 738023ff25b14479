#include "PostgresBroker.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "PostgresStatement.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// The two-number form of the advisory lock, apart from the one-number
// locks that sessions take; the first number reads "QUIL", the second
// "SCHM".
constexpr qint32 kSchemaLockSpace = 0x5155494C;
constexpr qint32 kSchemaLockKey = 0x5343484D;

// The statements a connection keeps prepared at most; the one used least
// recently makes room.
constexpr int kMaxKeptStatements = 200;

// aSql with its "?" numbered as PostgreSQL numbers values ($1, $2, ...).
QString NumberedPlaceholders(const QString& aSql)
{
    QString sql;
    sql.reserve(aSql.size() + 16);
    qsizetype copied = 0;
    int n = 0;
    TBroker::ForEachSqlCharacter(aSql, [&](qsizetype i) {
        if (aSql.at(i) != QLatin1Char('?'))
            return;
        sql += QStringView(aSql).mid(copied, i - copied);
        sql += QStringLiteral("$%1").arg(++n);
        copied = i + 1;
    });
    sql += QStringView(aSql).mid(copied);
    return sql;
}

// A statement that changes tables, after which a kept statement could read
// other columns (which PostgreSQL refuses).
bool IsSchemaChange(const QString& aSql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(ALTER|CREATE|DROP|TRUNCATE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(aSql).hasMatch();
}

// As Qt's driver tells a NULL from a value when it writes one.
bool IsNullValue(const QVariant& aValue)
{
    if (aValue.isNull())
        return true;
    switch (aValue.typeId()) {
    case QMetaType::QString:
        return aValue.toString().isNull();
    case QMetaType::QByteArray:
        return aValue.toByteArray().isNull();
    case QMetaType::QDate:
        return aValue.toDate().isNull();
    case QMetaType::QTime:
        return aValue.toTime().isNull();
    case QMetaType::QDateTime:
        return aValue.toDateTime().isNull();
    default:
        return false;
    }
}

// The types whose values a statement typed by hand gives as more than
// text (the server's fixed type numbers).
enum : Oid {
    kBoolType = 16,
    kByteaType = 17,
    kInt8Type = 20,
    kInt2Type = 21,
    kInt4Type = 23,
    kOidType = 26,
    kDateType = 1082,
    kTimestampType = 1114,
    kTimestampTzType = 1184,
};

// A value of a row that a statement typed by hand gives: integers, truth
// values, bytes, dates and times as such, every other value (exact
// numbers among them) as the server's text.
QVariant PgColumnValue(const PGresult* aResult, int aRow, int aColumn)
{
    if (PQgetisnull(aResult, aRow, aColumn))
        return QVariant();
    const char* value = PQgetvalue(aResult, aRow, aColumn);
    const QString text = QString::fromUtf8(value, PQgetlength(aResult, aRow, aColumn));
    switch (PQftype(aResult, aColumn)) {
    case kBoolType:
        return text == QLatin1String("t");
    case kInt2Type:
    case kInt4Type:
    case kInt8Type:
    case kOidType:
        return text.toLongLong();
    case kByteaType: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return data;
    }
    case kDateType:
        if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid())
            return date;
        return text;
    case kTimestampType:
    case kTimestampTzType: {
        QString iso = text;
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        if (const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs); when.isValid())
            return when;
        return text;
    }
    default:
        return text;
    }
}

// What the server says about a result that failed.
QString PgResultMessage(pg_conn* aConnection, const PGresult* aResult)
{
    return QString::fromUtf8(aResult ? PQresultErrorMessage(aResult) : PQerrorMessage(aConnection)).trimmed();
}

// A COPY from or to the client ends at once: nothing is sent to it, and
// what it sends is read and dropped. The statement's last result.
PGresult* EndCopy(pg_conn* aConnection, PGresult* aResult)
{
    const ExecStatusType status = aResult ? PQresultStatus(aResult) : PGRES_FATAL_ERROR;
    if (status != PGRES_COPY_IN && status != PGRES_COPY_OUT && status != PGRES_COPY_BOTH)
        return aResult;
    PQclear(aResult);
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(aConnection, "a statement typed by hand sends no rows to COPY");
    } else {
        char* row = nullptr;
        while (PQgetCopyData(aConnection, &row, 0) > 0)
            PQfreemem(row);
    }
    PGresult* last = nullptr;
    while (PGresult* next = PQgetResult(aConnection)) {
        PQclear(last);
        last = next;
    }
    return last;
}

} // namespace

TPostgresBroker::TPostgresBroker(const QString& aHost, int aPort, const QString& aDatabaseName,
                                 const QString& aUser, const QString& aPassword, TPersistentModel* aModel)
    : TBroker(aModel), fHost(aHost), fPort(aPort), fDatabaseName(aDatabaseName), fUser(aUser), fPassword(aPassword)
{
}

QSqlDatabase TPostgresBroker::AddDatabase(const QString& aConnectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), aConnectionName);
    db.setHostName(fHost);
    db.setPort(fPort);
    db.setDatabaseName(fDatabaseName);
    db.setUserName(fUser);
    db.setPassword(fPassword);
    db.setConnectOptions(fConnectOptions);
    return db;
}

void TPostgresBroker::AfterOpen()
{
    // A new session holds none of the statements an old one kept.
    fKept.clear();
    fKeptConnection = DriverHandle("pg_conn*");
    // Our statements read a shop's lists and figures: a page of documents
    // sorts a few thousand rows in milliseconds, and the workers of a
    // parallel plan take longer than that to start. They are left to
    // statements many times heavier (the server's default weighs a start as
    // a tenth of this).
    Execute(QStringLiteral("SET parallel_setup_cost = 10000"));
}

QSqlQuery TPostgresBroker::RunWithValues(const QString& aSql, const QVariantList& aValues, bool aForwardOnly)
{
    void* connection = DriverHandle("pg_conn*");
    if (connection != fKeptConnection) {
        // A new connection holds none of the old one's statements.
        fKept.clear();
        fKeptConnection = connection;
    }
    if (aValues.isEmpty() || !connection) {
        if (IsSchemaChange(aSql))
            ForgetKeptStatements();
        return TBroker::RunWithValues(aSql, aValues, aForwardOnly);
    }
    const QString name = KeptStatement(aSql);
    // The values as Qt's driver writes them into its own EXECUTE.
    const QSqlDriver* driver = Database().driver();
    QStringList values;
    for (const QVariant& v : aValues) {
        QSqlField field(QString(), v.metaType());
        if (!IsNullValue(v))
            field.setValue(v);
        values << driver->formatValue(field);
    }
    QSqlQuery q(Database());
    q.setForwardOnly(aForwardOnly);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("EXECUTE %1 (%2)").arg(name, values.join(QStringLiteral(", ")))))
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
    return q;
}

TBroker::TStatementResult TPostgresBroker::RunStatement(const QString& aSql)
{
    auto* connection = static_cast<pg_conn*>(DriverHandle("pg_conn*"));
    if (!connection)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    // The statement may change the tables whose rows the kept statements
    // read.
    ForgetKeptStatements();
    const QByteArray sql = aSql.toUtf8();
    PGresult* result = EndCopy(connection, PQexecParams(connection, sql.constData(), 0, nullptr, nullptr, nullptr,
                                                        nullptr, 0));
    const auto clear = qScopeGuard([&] { PQclear(result); });
    TStatementResult done;
    switch (result ? PQresultStatus(result) : PGRES_FATAL_ERROR) {
    case PGRES_TUPLES_OK: {
        done.HasRows = true;
        const int columns = PQnfields(result);
        for (int c = 0; c < columns; ++c)
            done.Columns << QString::fromUtf8(PQfname(result, c));
        const int rows = PQntuples(result);
        done.Rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << PgColumnValue(result, r, c);
            done.Rows << row;
        }
        done.RowsAffected = QByteArray(PQcmdTuples(result)).toInt();
        return done;
    }
    case PGRES_COMMAND_OK:
        done.RowsAffected = QByteArray(PQcmdTuples(result)).toInt();
        return done;
    case PGRES_EMPTY_QUERY:
        return done;
    default:
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(PgResultMessage(connection, result), aSql));
    }
}

QString TPostgresBroker::KeptStatement(const QString& aSql)
{
    const auto found = fKept.find(aSql);
    if (found != fKept.end()) {
        found->LastUse = ++fKeptUses;
        return found->Name;
    }
    if (fKept.size() >= kMaxKeptStatements) {
        auto oldest = fKept.begin();
        for (auto it = fKept.begin(); it != fKept.end(); ++it)
            if (it->LastUse < oldest->LastUse)
                oldest = it;
        QSqlQuery(Database()).exec(QStringLiteral("DEALLOCATE ") + oldest->Name);
        fKept.erase(oldest);
    }
    const QString name = QStringLiteral("quillary_kept_%1").arg(++fKeptSerial);
    QSqlQuery prepare(Database());
    if (!prepare.exec(QStringLiteral("PREPARE %1 AS %2").arg(name, NumberedPlaceholders(aSql))))
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(prepare.lastError().text(), aSql));
    fKept.insert(aSql, TKept{name, ++fKeptUses});
    return name;
}

void TPostgresBroker::ForgetKeptStatements()
{
    if (fKept.isEmpty())
        return;
    QStringList deallocate;
    for (const TKept& kept : std::as_const(fKept))
        deallocate << QStringLiteral("DEALLOCATE ") + kept.Name;
    fKept.clear();
    QSqlQuery(Database()).exec(deallocate.join(QStringLiteral("; ")));
}

QStringList TPostgresBroker::KeptStatementNames() const
{
    QStringList names;
    for (const TKept& kept : fKept)
        names << kept.Name;
    return names;
}

// Unquoted names fold to lower case in PostgreSQL, so a quoted name is
// written in lower case to meet them.
QString TPostgresBroker::QuoteIdentifier(const QString& aName) const
{
    return DoubleQuoted(aName.toLower());
}

QStringList TPostgresBroker::IndexNames(const QString& aTable) const
{
    return CatalogueNames(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                         "AND tablename = lower(?)"),
                          aTable);
}

std::unique_ptr<TBrokerStatement> TPostgresBroker::PrepareWrite(const QString& aSql)
{
    auto* connection = static_cast<pg_conn*>(DriverHandle("pg_conn*"));
    if (!connection)
        return TBroker::PrepareWrite(aSql);
    return std::make_unique<TPostgresStatement>(connection, aSql);
}

void TPostgresBroker::LockSchema()
{
    TBroker::LockSchema();
    Execute(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kSchemaLockSpace, kSchemaLockKey});
}

QString TPostgresBroker::MoneySum(const QString& aExpression) const
{
    return QStringLiteral("CAST(SUM(%1) * 10000 AS BIGINT)").arg(aExpression);
}

QString TPostgresBroker::DatabaseTransactionMark()
{
    auto* connection = static_cast<pg_conn*>(DriverHandle("pg_conn*"));
    if (!connection)
        throw EPersistenceError(QStringLiteral("The state of the transaction cannot be read"));
    switch (PQtransactionStatus(connection)) {
    case PQTRANS_IDLE:
        return QString();
    case PQTRANS_INTRANS: {
        QSqlQuery q = Execute(QStringLiteral("SELECT pg_current_xact_id()::text"));
        return q.next() ? q.value(0).toString() : QString();
    }
    default:
        // A transaction that failed cannot be asked its id: a mark no id
        // has.
        return QStringLiteral("failed");
    }
}

std::optional<bool> TPostgresBroker::DatabaseTransactionCommitted(const QString& aMark)
{
    bool number = false;
    aMark.toULongLong(&number);
    if (!number)
        return std::nullopt;
    QSqlQuery q = Execute(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))"), {aMark});
    if (!q.next())
        return std::nullopt;
    const QString status = q.value(0).toString();
    if (status == QLatin1String("committed"))
        return true;
    if (status == QLatin1String("aborted"))
        return false;
    return std::nullopt;
}
