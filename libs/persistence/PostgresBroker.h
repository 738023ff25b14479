#pragma once

#include "Broker.h"
#include "PostgresConnection.h"
#include "PostgresKeptStatements.h"

#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

// A broker on a PostgreSQL database. It owns its libpq connection and runs
// every statement on it itself: its transactions, its catalogue reads,
// statements with values kept prepared, statements typed by hand, COPY.
class TPostgresBroker : public TBroker
{
public:
    TPostgresBroker(const QString& aHost, int aPort, const QString& aDatabaseName, const QString& aUser,
                    const QString& aPassword = QString(), TPersistentModel* aModel = nullptr);
    ~TPostgresBroker() override;

    // The connection, for what runs on it beside the broker (COPY).
    TPgConnection& Connection() { return fConnection; }

    QString EngineName() const override { return QStringLiteral("PostgreSQL"); }
    QString DateTimeType() const override { return QStringLiteral("TIMESTAMP"); }
    QString BinaryType() const override { return QStringLiteral("BYTEA"); }
    QString QuoteIdentifier(const QString& aName) const override;
    QStringList TableNames() const override;
    QStringList ColumnNames(const QString& aTable) const override;
    QStringList IndexNames(const QString& aTable) const override;
    QVariant BindBoolean(bool aValue) const override { return aValue; }
    // A transaction-level advisory lock: it ends with the transaction, by
    // commit or roll-back, and with the connection.
    void LockSchema() override;
    // NUMERIC sums exactly; the count of ten-thousandths is a BIGINT.
    QString MoneySum(const QString& aExpression) const override;
    // Straight on libpq: the values travel apart from the SQL text.
    std::unique_ptr<TBrokerStatement> Prepare(const QString& aSql) override;
    // The transaction's id (which the mark gives it, when it had none).
    QString DatabaseTransactionMark() override;
    // The server's record of the id, while it keeps one.
    std::optional<bool> DatabaseTransactionCommitted(const QString& aMark) override;
    TSqlDialect Dialect() const override { return TSqlDialect::PostgreSQL; }

    std::unique_ptr<TBroker> NewConnection() const override;
    // A broker that keeps no session of its own: what a statement sets
    // holds for the statements after it.
    std::unique_ptr<TBroker> NewConnectionAsTyped() const override;
    // Asks the server to cancel what the connection runs.
    std::function<void()> Interrupter() const override;
    // As the server last reported standard_conforming_strings.
    TSqlBackslash SqlBackslash() const override;
    bool ConnectionLost() const override;
    QString ConnectionHolder() const override;

    // Puts back the settings of the session that the broker's statements
    // and its reading of values depend on (the encoding of texts, how dates,
    // doubles and bytes are written, the schema searched, the user and its
    // rights, ...) when a statement run before changed one; called before
    // each statement, and costs a round trip only then. Nothing on a broker
    // for statements typed by hand (NewConnectionAsTyped).
    void KeepSession();

protected:
    // Every statement is a round trip to the server.
    bool ReadsPartsAhead() const override { return true; }
    QString LockRowsClause() const override { return QStringLiteral(" FOR UPDATE"); }
    void OpenConnection() override;
    void CloseConnection() override;
    bool ConnectionOpen() const override { return fConnection.IsOpen(); }
    void DropConnection() override;
    void AfterOpen() override;
    // A transaction begins in the broker's session (not read-only, say).
    void BeginDatabaseTransaction() override;
    QString CommitDatabaseTransaction() override;
    void RollbackDatabaseTransaction() override;
    // The values apart from the text: a statement with values is kept
    // prepared on the connection, by its text, so that run again it is one
    // round trip. The rows come whole.
    QSqlQuery RunWithValues(const QString& aSql, const QVariantList& aValues, bool aForwardOnly) override;
    // Through the extended query protocol, in which the server refuses a
    // text of several statements.
    TStatementResult RunStatement(const QString& aSql, qsizetype aRowsKept) override;

public:
    // More options of the connection ("key=value;...", as
    // TPgConnectOptions::Options), taken by the connections opened after.
    void SetConnectOptions(const QString& aOptions);

    // The names of the statements kept prepared on the connection.
    QStringList KeptStatementNames() const;

private:
    // Another connection to the database, keeping its session or not.
    std::unique_ptr<TBroker> Aside(bool aKeepsSession) const;
    // Puts the session's settings back when a statement before changed one
    // (KeepSession), on the connection claimed already; not before aNext,
    // the statement about to run, when it must come first in its
    // transaction (they are put back after it). Whether the session is now
    // as the broker keeps it.
    bool KeepSession(pg_conn* aConnection, const QString& aNext = QString());
    // Runs aSql (with "?" for each value) and returns its result; raises
    // EPersistenceError when it failed.
    static TPgResultPtr Run(pg_conn* aConnection, const QString& aSql, const QVariantList& aValues);
    static TPgResultPtr Checked(pg_conn* aConnection, TPgResultPtr aResult, const QString& aSql);

    TPgConnectOptions fOptions;
    TPgConnection fConnection;
    // The statements kept prepared on the connection: those run with
    // values and those of Prepare, each marked when it may change a
    // setting the server does not report.
    TPostgresKeptStatements fKept;
    // The settings the broker keeps its session at (name, value); those the
    // server reports each change of, compared before each statement; and
    // whether a statement may have changed one that the server does not
    // report.
    std::vector<std::pair<QByteArray, QByteArray>> fSettings;
    std::vector<std::pair<QByteArray, QByteArray>> fReportedSettings;
    bool fSessionTouched = false;
    bool fKeepsSession = true;
    // The claim of the connection under which the broker's BEGIN ran on a
    // session as the broker keeps it: the statement of the claim after it
    // finds the session so, with nothing to compare (0: none).
    quint64 fSessionKeptAtBegin = 0;
};
