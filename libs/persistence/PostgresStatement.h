#pragma once

#include "Broker.h"

#include <QByteArray>

#include <vector>

struct pg_conn;

// A statement that writes rows, straight on the libpq connection under Qt's
// driver: prepared once on the server and run with its values sent apart
// from the SQL text, so that nothing formats or parses them as SQL. It
// returns no rows.
class TPostgresStatement : public TBrokerStatement
{
public:
    // aSql marks its values with "?" and holds no other question mark.
    TPostgresStatement(pg_conn* aConnection, const QString& aSql);

    void Bind(int aIndex, const QVariant& aValue) override;
    bool Execute() override;
    bool Next() override { return false; }
    QVariant Value(int) const override { return {}; }
    int RowsAffected() const override { return fRowsAffected; }
    void Finish() override {}
    QString ErrorText() const override { return fError; }

private:
    pg_conn* fConnection;
    QByteArray fName;
    // By position: the value as libpq sends it, whether it is NULL, and
    // whether it is binary (0 text, 1 binary).
    std::vector<QByteArray> fValues;
    std::vector<char> fNull;
    std::vector<int> fFormats;
    int fRowsAffected = 0;
    QString fError;
};
