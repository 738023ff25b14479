#pragma once

#include "Broker.h"

// A broker on an SQLite file (created when missing).
class TSqliteBroker : public TBroker
{
public:
    explicit TSqliteBroker(const QString& aFileName, TPersistentModel* aModel = nullptr);

    QString FileName() const { return fFileName; }
    QString EngineName() const override { return QStringLiteral("SQLite"); }
    QString DateTimeType() const override { return QStringLiteral("DATETIME"); }
    QString BinaryType() const override { return QStringLiteral("BLOB"); }
    QString QuoteIdentifier(const QString& aName) const override;
    QStringList IndexNames(const QString& aTable) const override;
    QVariant BindBoolean(bool aValue) const override { return aValue ? 1 : 0; }
    // Amounts below 2^39 only: a double holds them to the ten-thousandth.
    bool KeepsAmount(qint64 aRaw) const override;
    Currency LargestKeptAmount() const override;
    // Amounts are REAL (or INTEGER) in SQLite whatever is bound: a double
    // spares the text.
    QVariant BindCurrency(qint64 aRaw) const override;
    // Each term is split into its whole part and its fraction, each of
    // which a double gives exactly, and summed as integers.
    QString MoneySum(const QString& aExpression) const override;
    std::unique_ptr<TBrokerStatement> Prepare(const QString& aSql) override;
    TSqlDialect Dialect() const override { return TSqlDialect::SQLite; }
    std::unique_ptr<TBroker> NewConnection() const override;
    std::function<void()> Interrupter() const override;
    // A statement runs alone here, and none both ends a transaction and
    // begins one: every open transaction has the same mark.
    QString DatabaseTransactionMark() override;
    // SQLite keeps no record of a transaction once it has ended.
    std::optional<bool> DatabaseTransactionCommitted(const QString&) override { return std::nullopt; }

protected:
    QSqlDatabase AddDatabase(const QString& aConnectionName) override;
    void AfterOpen() override;
    void BeginDatabaseTransaction() override;
    // Straight on the SQLite connection: what follows the first statement
    // is looked at before it runs.
    TStatementResult RunStatement(const QString& aSql, qsizetype aRowsKept) override;

private:
    QString fFileName;
};
