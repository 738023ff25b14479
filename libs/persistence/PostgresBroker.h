#pragma once

#include "Broker.h"

// A broker on a PostgreSQL database.
class TPostgresBroker : public TBroker
{
public:
    TPostgresBroker(const QString& aHost, int aPort, const QString& aDatabaseName, const QString& aUser,
                    const QString& aPassword = QString(), TPersistentModel* aModel = nullptr);

    QString EngineName() const override { return QStringLiteral("PostgreSQL"); }
    QString DateTimeType() const override { return QStringLiteral("TIMESTAMP"); }
    QString BinaryType() const override { return QStringLiteral("BYTEA"); }
    QString QuoteIdentifier(const QString& aName) const override;
    QStringList IndexNames(const QString& aTable) const override;
    QVariant BindBoolean(bool aValue) const override { return aValue; }
    // A transaction-level advisory lock: it ends with the transaction, by
    // commit or roll-back, and with the connection.
    void LockSchema() override;
    // NUMERIC sums exactly; the count of ten-thousandths is a BIGINT.
    QString MoneySum(const QString& aExpression) const override;
    // Straight on libpq: the values travel apart from the SQL text.
    std::unique_ptr<TBrokerStatement> PrepareWrite(const QString& aSql) override;
    // The transaction's id (which the mark gives it, when it had none).
    QString DatabaseTransactionMark() override;
    // The server's record of the id, while it keeps one.
    std::optional<bool> DatabaseTransactionCommitted(const QString& aMark) override;
    TSqlDialect Dialect() const override { return TSqlDialect::PostgreSQL; }

protected:
    // Every statement is a round trip to the server.
    bool ReadsPartsAhead() const override { return true; }
    QString LockRowsClause() const override { return QStringLiteral(" FOR UPDATE"); }
    QSqlDatabase AddDatabase(const QString& aConnectionName) override;
    void AfterOpen() override;
    // A statement with values is kept prepared on the connection, by its
    // text: run again, it is one round trip (EXECUTE) where Qt's driver
    // prepares, runs and deallocates it each time.
    QSqlQuery RunWithValues(const QString& aSql, const QVariantList& aValues, bool aForwardOnly) override;
    // Straight on libpq through the extended query protocol, in which the
    // server refuses a text of several statements (Qt's driver sends a
    // statement without values, or its PREPARE, as a simple query, in
    // which the server runs every statement of the text).
    TStatementResult RunStatement(const QString& aSql) override;

public:
    // Options of the connection in the driver's form ("key=value;..."),
    // taken by the connections opened after.
    void SetConnectOptions(const QString& aOptions) { fConnectOptions = aOptions; }

    // The names of the statements kept prepared on the connection.
    QStringList KeptStatementNames() const;

private:
    struct TKept
    {
        QString Name;
        quint64 LastUse = 0;
    };
    QString KeptStatement(const QString& aSql);
    void ForgetKeptStatements();

    QString fConnectOptions;
    QString fHost;
    int fPort;
    QString fDatabaseName;
    QString fUser;
    QString fPassword;
    QHash<QString, TKept> fKept;
    // The connection the statements were prepared on.
    void* fKeptConnection = nullptr;
    quint64 fKeptUses = 0;
    int fKeptSerial = 0;
};
