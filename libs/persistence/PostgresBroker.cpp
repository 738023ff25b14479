#include "PostgresBroker.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "PostgresQuery.h"
#include "PostgresStatement.h"
#include "PostgresValues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cstring>

#include <libpq-fe.h>

namespace {

// The two-number form of the advisory lock, apart from the one-number
// locks that sessions take; the first number reads "QUIL", the second
// "SCHM".
constexpr qint32 kSchemaLockSpace = 0x5155494C;
constexpr qint32 kSchemaLockKey = 0x5343484D;

// A statement that changes tables, after which a kept statement could read
// other columns (which PostgreSQL refuses).
bool IsSchemaChange(const QString& aSql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(ALTER|CREATE|DROP|TRUNCATE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(aSql).hasMatch();
}

// The settings of the session that the broker's statements and its
// reading of values depend on, with the values it keeps them at, whatever
// the server, the database, the role or the connection's options set. The
// server reports each change of a setting marked Reported to the client;
// the others the broker sets again after a statement that may have changed
// them.
struct TSessionSetting
{
    const char* Name;
    const char* Value;
    bool Reported;
};
constexpr TSessionSetting kSessionSettings[] = {
    // The session's user and role, as the session began (Value null): the
    // rights its statements run with, and the schema "$user" names. The
    // user first: putting it back resets the role.
    {"session_authorization", nullptr, true},
    {"role", nullptr, false},
    // Texts go and come as UTF-8.
    {"client_encoding", "UTF8", true},
    // A backslash in a quoted text of the SQL is a backslash.
    {"standard_conforming_strings", "on", true},
    // Dates and date-times are read in ISO form.
    {"DateStyle", "ISO, MDY", true},
    {"IntervalStyle", "postgres", true},
    {"default_transaction_read_only", "off", true},
    // A double is written as the shortest text that reads back as the same
    // double (at 0 or below the server rounds it to 15 digits or fewer).
    {"extra_float_digits", "3", false},
    // Bytes come in hex, the compact form (the connection asks for the
    // escaped one as it opens, for statements typed by hand; both are
    // read).
    {"bytea_output", "hex", false},
    // The schema the tables are found in.
    {"search_path", "\"$user\", public", false},
    // The zone the session began with: the server's clock is read in the
    // zone the server and the database give every station alike, and no
    // stored value's reading depends on it (date-times are kept without a
    // zone).
    {"TimeZone", nullptr, true},
};

// Whether a statement may change a setting the server does not report: it
// names one, calls set_config, or resets every setting.
bool MayChangeUnreportedSetting(const QString& aSql)
{
    static const QRegularExpression change = [] {
        QStringList names;
        for (const TSessionSetting& setting : kSessionSettings)
            if (!setting.Reported)
                names << QString::fromLatin1(setting.Name);
        return QRegularExpression(QStringLiteral("\\b(%1|set_config)\\b|^\\s*(RESET|DISCARD)\\s+ALL\\b")
                                      .arg(names.join(QLatin1Char('|'))),
                                  QRegularExpression::CaseInsensitiveOption);
    }();
    // Most statements name none at all: one look at the whole text.
    if (!change.match(aSql).hasMatch())
        return false;
    return change.match(SqlCodeOnly(aSql, TSqlDialect::PostgreSQL)).hasMatch();
}

// A statement that must come first in its transaction: the session is put
// back after it.
bool MustComeFirst(const QString& aSql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*SET\\s+TRANSACTION\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return first.match(aSql).hasMatch();
}

// A COPY from or to the client ends at once: nothing is sent to it, and
// what it sends is read and dropped. The statement's last result.
TPgResultPtr EndCopy(pg_conn* aConnection, TPgResultPtr aResult)
{
    const ExecStatusType status = aResult ? PQresultStatus(aResult.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COPY_IN && status != PGRES_COPY_OUT && status != PGRES_COPY_BOTH)
        return aResult;
    aResult.reset();
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(aConnection, "a statement typed by hand sends no rows to COPY");
    } else {
        char* row = nullptr;
        while (PQgetCopyData(aConnection, &row, 0) > 0)
            PQfreemem(row);
    }
    TPgResultPtr last;
    PgDrainResults(aConnection, [&](TPgResultPtr& aNext) { last = std::move(aNext); });
    return last;
}

} // namespace

TPostgresBroker::TPostgresBroker(const QString& aHost, int aPort, const QString& aDatabaseName,
                                 const QString& aUser, const QString& aPassword, TPersistentModel* aModel)
    : TBroker(aModel), fOptions{aHost, aPort, aDatabaseName, aUser, aPassword, QString()},
      fKept(&MayChangeUnreportedSetting)
{
    // libpq reads the connection's options as C strings: a NUL would cut
    // one short and connect elsewhere, or as someone else.
    PgText(aHost, QStringLiteral("The server's address"));
    PgText(aDatabaseName, QStringLiteral("The database's name"));
    PgText(aUser, QStringLiteral("The user's name"));
    PgText(aPassword, QStringLiteral("The password"));
}

TPostgresBroker::~TPostgresBroker() = default;

void TPostgresBroker::SetConnectOptions(const QString& aOptions)
{
    PgText(aOptions, QStringLiteral("The connection's options"));
    fOptions.Options = aOptions;
}

std::unique_ptr<TBroker> TPostgresBroker::NewConnection() const
{
    return Aside(true);
}

std::unique_ptr<TBroker> TPostgresBroker::NewConnectionAsTyped() const
{
    return Aside(false);
}

std::function<void()> TPostgresBroker::Interrupter() const
{
    pg_conn* connection = fConnection.IsOpen() ? fConnection.Claim() : nullptr;
    std::shared_ptr<PGcancel> cancel(connection ? PQgetCancel(connection) : nullptr, PQfreeCancel);
    if (!cancel)
        return {};
    return [cancel] {
        char error[256];
        PQcancel(cancel.get(), error, sizeof error);
    };
}

std::unique_ptr<TBroker> TPostgresBroker::Aside(bool aKeepsSession) const
{
    auto broker = std::make_unique<TPostgresBroker>(fOptions.Host, fOptions.Port, fOptions.Database, fOptions.User,
                                                    fOptions.Password);
    broker->SetConnectOptions(fOptions.Options);
    broker->fKeepsSession = aKeepsSession;
    ConnectAside(*broker);
    return broker;
}

TSqlBackslash TPostgresBroker::SqlBackslash() const
{
    pg_conn* connection = fConnection.Handle();
    const char* standard = connection ? PQparameterStatus(connection, "standard_conforming_strings") : nullptr;
    return standard && qstrcmp(standard, "off") == 0 ? TSqlBackslash::Escapes : TSqlBackslash::Plain;
}

void TPostgresBroker::OpenConnection()
{
    fConnection.Open(fOptions);
    // Dates come in ISO form and bytes escaped whatever the server's
    // defaults, as they always came to a statement typed by hand (a broker
    // that keeps its session sets its own before its first statement).
    const TPgResultPtr set(PQexec(fConnection.Handle(), "SET DateStyle TO 'ISO'; SET bytea_output TO escape"));
    if (!set || PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
        const QString why = PgErrorText(fConnection.Handle(), set.get());
        fConnection.Close();
        throw EPersistenceError(QStringLiteral("Cannot open the database: %1").arg(why));
    }
}

void TPostgresBroker::CloseConnection()
{
    fConnection.Close();
    fKept.SetConnection(nullptr, true);
}

void TPostgresBroker::DropConnection()
{
    CloseConnection();
}

void TPostgresBroker::AfterOpen()
{
    // A new session holds none of the statements an old one kept.
    pg_conn* connection = fConnection.Claim();
    fKept.SetConnection(connection, true);
    // The session's settings are the broker's own, whatever the server,
    // the database or the role set by default (a broker for statements
    // typed by hand keeps none).
    fSettings.clear();
    fReportedSettings.clear();
    if (fKeepsSession) {
        for (const TSessionSetting& setting : kSessionSettings) {
            QByteArray value;
            if (setting.Value) {
                value = setting.Value;
            } else if (setting.Reported) {
                // As the session began.
                const char* began = PQparameterStatus(connection, setting.Name);
                if (!began)
                    continue;
                value = began;
            } else {
                const TPgResultPtr began =
                    Run(connection, QStringLiteral("SELECT current_setting(?)"), {QString::fromLatin1(setting.Name)});
                value = PQgetvalue(began.get(), 0, 0);
            }
            fSettings.emplace_back(QByteArray(setting.Name), value);
            if (setting.Reported)
                fReportedSettings.emplace_back(QByteArray(setting.Name), value);
        }
    }
    fSessionTouched = true;
    // Our statements read a shop's lists and figures: a page of documents
    // sorts a few thousand rows in milliseconds, and the workers of a
    // parallel plan take longer than that to start. They are left to
    // statements many times heavier (the server's default weighs a start as
    // a tenth of this).
    if (fKeepsSession)
        Execute(QStringLiteral("SET parallel_setup_cost = 10000"));
}

void TPostgresBroker::BeginDatabaseTransaction()
{
    pg_conn* connection = fConnection.Claim(QStringLiteral("BEGIN"));
    const bool kept = KeepSession(connection);
    fSessionKeptAtBegin = 0;
    const TPgResultPtr begun(PQexec(connection, "BEGIN"));
    if (!begun || PQresultStatus(begun.get()) != PGRES_COMMAND_OK)
        throw EPersistenceError(
            QStringLiteral("Cannot start a transaction: %1").arg(PgErrorText(connection, begun.get())));
    // A BEGIN changes no setting.
    if (kept)
        fSessionKeptAtBegin = fConnection.Claims();
}

QString TPostgresBroker::CommitDatabaseTransaction()
{
    pg_conn* connection = fConnection.Claim(QStringLiteral("COMMIT"));
    const TPgResultPtr done(PQexec(connection, "COMMIT"));
    if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK)
        return PgErrorText(connection, done.get());
    // The server ends a transaction in which a statement failed with a
    // roll-back, whatever it was asked.
    if (std::strcmp(PQcmdStatus(done.get()), "ROLLBACK") == 0)
        return QStringLiteral("a statement in it failed, and the server rolled it back");
    return QString();
}

void TPostgresBroker::RollbackDatabaseTransaction()
{
    // Never refused: the transaction ends, and so does what it had going
    // (libpq ends a COPY still running before it sends the ROLLBACK).
    fConnection.ForgetHolds();
    if (pg_conn* connection = fConnection.Handle())
        TPgResultPtr(PQexec(connection, "ROLLBACK"));
}

void TPostgresBroker::KeepSession()
{
    if (fKeepsSession)
        KeepSession(fConnection.Claim());
}

bool TPostgresBroker::KeepSession(pg_conn* aConnection, const QString& aNext)
{
    if (!fKeepsSession)
        return false;
    pg_conn* connection = aConnection;
    bool changed = fSessionTouched;
    // Nothing ran since the broker's BEGIN but the statement now claimed:
    // the session is as the BEGIN found it.
    if (!changed && fSessionKeptAtBegin != 0 && fConnection.Claims() == fSessionKeptAtBegin + 1)
        return true;
    // What the server reported last: no round trip.
    for (auto it = fReportedSettings.cbegin(); !changed && it != fReportedSettings.cend(); ++it) {
        const char* now = PQparameterStatus(connection, it->first.constData());
        changed = now && std::strcmp(it->second.constData(), now) != 0;
    }
    if (!changed)
        return true;
    // Looked at only now: most statements find the session as it was.
    if (MustComeFirst(aNext))
        return false;
    // Not in a transaction that failed: the next statement fails there
    // anyway, and the settings are put back after it.
    if (PQtransactionStatus(connection) != PQTRANS_IDLE && PQtransactionStatus(connection) != PQTRANS_INTRANS)
        return false;
    QStringList calls;
    QVariantList values;
    for (const auto& [name, value] : fSettings) {
        calls << QStringLiteral("set_config(?, ?, false)");
        values << QString::fromLatin1(name) << QString::fromUtf8(value);
    }
    fSessionTouched = false;
    Run(connection, QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")), values);
    return true;
}

TPgResultPtr TPostgresBroker::Run(pg_conn* aConnection, const QString& aSql, const QVariantList& aValues)
{
    const QByteArray sql = PgNumberedSql(aSql);
    TPgValues values(aValues);
    return Checked(aConnection,
                   TPgResultPtr(PQexecParams(aConnection, sql.constData(), values.Count(), nullptr, values.Values(),
                                             values.Lengths(), values.Formats(), 0)),
                   aSql);
}

TPgResultPtr TPostgresBroker::Checked(pg_conn* aConnection, TPgResultPtr aResult, const QString& aSql)
{
    const ExecStatusType status = aResult ? PQresultStatus(aResult.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return aResult;
    throw EPersistenceError(QStringLiteral("%1\n%2").arg(PgErrorText(aConnection, aResult.get()), aSql));
}

QSqlQuery TPostgresBroker::RunWithValues(const QString& aSql, const QVariantList& aValues, bool)
{
    pg_conn* connection = fConnection.Claim();
    KeepSession(connection, aSql);
    TPgResultPtr result;
    if (aValues.isEmpty()) {
        fSessionTouched = fSessionTouched || MayChangeUnreportedSetting(aSql);
        // Without values (DDL among them, which PostgreSQL cannot prepare).
        if (IsSchemaChange(aSql))
            fKept.ForgetAll();
        else if (TPostgresKeptStatements::MayDropStatements(aSql))
            fKept.Doubt();
        const QByteArray sql = PgText(aSql, QStringLiteral("The statement"));
        result = Checked(connection, EndCopy(connection, TPgResultPtr(PQexec(connection, sql.constData()))), aSql);
    } else {
        TPgValues values(aValues);
        bool changesSettings = false;
        result = fKept.Run(aSql, values, &changesSettings);
        fSessionTouched = fSessionTouched || changesSettings;
        result = Checked(connection, std::move(result), aSql);
    }
    return PgQuery(std::move(result), aSql);
}

TBroker::TStatementResult TPostgresBroker::RunStatement(const QString& aSql, qsizetype aRowsKept)
{
    pg_conn* connection = fConnection.Claim();
    const QByteArray sql = PgText(aSql, QStringLiteral("The statement"));
    KeepSession(connection, aSql);
    // The statement may change the tables whose rows the kept statements
    // read, or deallocate them, and the session's settings.
    fKept.ForgetAll();
    fSessionTouched = fSessionTouched || MayChangeUnreportedSetting(aSql);
    // Texts travel as UTF-8 both ways: once a statement changed the
    // session's encoding, its rows and the statements after it would be
    // misread (the broker that keeps its session puts it back first).
    const auto checkEncoding = [&](const char* aWhen) {
        if (const int encoding = PQclientEncoding(connection);
            !fKeepsSession && encoding != pg_char_to_encoding("UTF8"))
            throw EPersistenceError(QStringLiteral("client_encoding is %1 %2: statements typed by hand travel to and "
                                                   "from the server in UTF8 only\n%3")
                                        .arg(QString::fromUtf8(pg_encoding_to_char(encoding)),
                                             QLatin1String(aWhen), aSql));
    };
    checkEncoding("since a statement before, and the statement was not sent");
    if (!PQsendQueryParams(connection, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(PgErrorText(connection, nullptr), aSql));
    // The rows come one at a time: only those kept are held, however many
    // the statement gives.
    PQsetSingleRowMode(connection);
    // Dates and times the session writes in another style than ISO's are
    // shown as it writes them.
    const char* dateStyle = PQparameterStatus(connection, "DateStyle");
    const bool isoDates = !dateStyle || qstrncmp(dateStyle, "ISO", 3) == 0;
    TStatementResult done;
    QString error;
    const auto takeRows = [&](const PGresult* aRows) {
        const int columns = PQnfields(aRows);
        if (!done.HasRows) {
            done.HasRows = true;
            for (int c = 0; c < columns; ++c)
                done.Columns << QString::fromUtf8(PQfname(aRows, c));
        }
        for (int r = 0, rows = PQntuples(aRows); r < rows; ++r, ++done.RowCount) {
            if (aRowsKept >= 0 && done.RowCount >= aRowsKept)
                continue;
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << PgShownValue(aRows, r, c, isoDates);
            done.Rows << row;
        }
    };
    // Every result up to the last is read, whatever happens on the way, so
    // that the connection is free for the next statement.
    PgDrainResults(connection, [&](TPgResultPtr& aNext) {
        const TPgResultPtr result = EndCopy(connection, std::move(aNext));
        switch (result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR) {
        case PGRES_SINGLE_TUPLE:
            takeRows(result.get());
            break;
        case PGRES_TUPLES_OK:
            takeRows(result.get());
            done.RowsAffected = QByteArray(PQcmdTuples(result.get())).toInt();
            break;
        case PGRES_COMMAND_OK:
            done.RowsAffected = QByteArray(PQcmdTuples(result.get())).toInt();
            break;
        case PGRES_EMPTY_QUERY:
            break;
        default:
            if (error.isEmpty())
                error = PgErrorText(connection, result.get());
            break;
        }
    });
    if (!error.isEmpty())
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(error, aSql));
    if (done.HasRows)
        checkEncoding("since the statement, whose rows it wrote so");
    return done;
}

bool TPostgresBroker::ConnectionLost() const
{
    // Read while a holder holds it too.
    return !IsConnected() || fConnection.Lost();
}

QString TPostgresBroker::ConnectionHolder() const
{
    return fConnection.Holder();
}

QStringList TPostgresBroker::KeptStatementNames() const
{
    return fKept.Names();
}

// Unquoted names fold to lower case in PostgreSQL, so a quoted name is
// written in lower case to meet them.
QString TPostgresBroker::QuoteIdentifier(const QString& aName) const
{
    return DoubleQuoted(aName.toLower());
}

QStringList TPostgresBroker::TableNames() const
{
    // The catalogue's own tables and those of the information schema are
    // no database's.
    return CatalogueNames(
        QStringLiteral("SELECT CASE WHEN n.nspname = 'public' THEN c.relname ELSE n.nspname || '.' || c.relname END "
                       "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind IN ('r', 'p') AND c.relname !~ '^pg_' "
                       "AND n.nspname <> 'information_schema' ORDER BY 1"),
        {});
}

QStringList TPostgresBroker::ColumnNames(const QString& aTable) const
{
    // "schema.name" in that schema; a plain name as the schemas searched
    // find it. Unquoted names are kept in lower case.
    const qsizetype dot = aTable.indexOf(QLatin1Char('.'));
    const QString schema = dot < 0 ? QString() : aTable.left(dot);
    const QString table = dot < 0 ? aTable : aTable.mid(dot + 1);
    const QString sql = QStringLiteral(
        "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relname = ? "
        "AND (CASE WHEN ? = '' THEN pg_catalog.pg_table_is_visible(c.oid) ELSE n.nspname = ? END) "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    QStringList names = CatalogueNames(sql, {table, schema, schema});
    if (names.isEmpty() && table != table.toLower())
        names = CatalogueNames(sql, {table.toLower(), schema, schema});
    return names;
}

QStringList TPostgresBroker::IndexNames(const QString& aTable) const
{
    return CatalogueNames(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                         "AND tablename = lower(?)"),
                          {aTable});
}

std::unique_ptr<TBrokerStatement> TPostgresBroker::Prepare(const QString& aSql)
{
    KeepSession(fConnection.Claim());
    return std::make_unique<TPostgresStatement>(fKept, aSql, [this](bool aChangesSettings) {
        KeepSession(fConnection.Claim());
        fSessionTouched = fSessionTouched || aChangesSettings;
    });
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
    pg_conn* connection = fConnection.Claim();
    switch (PQtransactionStatus(connection)) {
    case PQTRANS_IDLE:
        return QString();
    case PQTRANS_INTRANS: {
        // Named in full: the schemas searched may be a typed statement's.
        QSqlQuery q = Execute(QStringLiteral("SELECT CAST(pg_catalog.pg_current_xact_id() AS pg_catalog.text)"));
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
    QSqlQuery q = Execute(QStringLiteral("SELECT pg_catalog.pg_xact_status(CAST(? AS pg_catalog.xid8))"), {aMark});
    if (!q.next())
        return std::nullopt;
    const QString status = q.value(0).toString();
    if (status == QLatin1String("committed"))
        return true;
    if (status == QLatin1String("aborted"))
        return false;
    return std::nullopt;
}
