#pragma once

#include "Broker.h"
#include "PostgresValues.h"

#include <functional>

class TPostgresKeptStatements;

// A statement straight on the broker's libpq connection, run
// with its values sent apart from the SQL text, so that nothing formats or
// parses them as SQL. Its server statement is the broker's: kept prepared
// by its text (the same text shares one), prepared again when it was
// given up. The rows of a run are read from its result.
class TPostgresStatement : public TBrokerStatement
{
public:
    // aSql marks its values with "?" outside texts, names and comments;
    // raises EPersistenceError when the server refuses it. aStatements
    // (the broker's) outlive the statement. aBeforeRun, when given, runs
    // before each run with the mark the set gave the statement (the broker
    // checks its connection and keeps its session's settings).
    TPostgresStatement(TPostgresKeptStatements& aStatements, const QString& aSql,
                       std::function<void(bool aMarked)> aBeforeRun = {});
    ~TPostgresStatement() override;
    TPostgresStatement(const TPostgresStatement&) = delete;
    TPostgresStatement& operator=(const TPostgresStatement&) = delete;

    void Bind(int aIndex, const QVariant& aValue) override { fValues.Set(aIndex, aValue); }
    void BindChecked(int aIndex, const QVariant& aValue) override { fValues.Set(aIndex, aValue, false); }
    bool Execute() override;
    bool Next() override;
    QVariant Value(int aColumn) const override;
    int RowsAffected() const override { return fRowsAffected; }
    void Finish() override;
    QString ErrorText() const override { return fError; }

private:
    TPostgresKeptStatements& fStatements;
    QString fSql;
    std::function<void(bool)> fBeforeRun;
    bool fMarked = false;
    TPgValues fValues;
    TPgResultPtr fResult;
    int fRow = -1;
    int fRowsAffected = 0;
    QString fError;
};
