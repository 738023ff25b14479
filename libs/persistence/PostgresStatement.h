#pragma once

#include "Broker.h"
#include "PostgresValues.h"

#include <QByteArray>

#include <functional>

struct pg_conn;
struct pg_result;

// A statement straight on the libpq connection under Qt's driver: prepared
// once on the server and run with its values sent apart from the SQL text,
// so that nothing formats or parses them as SQL. The rows of a run are read
// from its result.
class TPostgresStatement : public TBrokerStatement
{
public:
    // aSql marks its values with "?" outside texts, names and comments.
    // aBeforeRun, when given, runs before each run (the broker keeps its
    // session's settings).
    TPostgresStatement(pg_conn* aConnection, const QString& aSql, std::function<void()> aBeforeRun = {});
    ~TPostgresStatement() override;
    TPostgresStatement(const TPostgresStatement&) = delete;
    TPostgresStatement& operator=(const TPostgresStatement&) = delete;

    void Bind(int aIndex, const QVariant& aValue) override { fValues.Set(aIndex, aValue); }
    bool Execute() override;
    bool Next() override;
    QVariant Value(int aColumn) const override;
    int RowsAffected() const override { return fRowsAffected; }
    void Finish() override;
    QString ErrorText() const override { return fError; }

private:
    pg_conn* fConnection;
    std::function<void()> fBeforeRun;
    QByteArray fName;
    TPgValues fValues;
    pg_result* fResult = nullptr;
    int fRow = -1;
    int fRowsAffected = 0;
    QString fError;
};
