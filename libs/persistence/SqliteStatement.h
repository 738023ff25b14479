#pragma once

#include "Broker.h"

struct sqlite3;
struct sqlite3_stmt;

// A statement straight on the SQLite connection under Qt's driver: the
// broker's reads and writes bind and read values without Qt's per-value
// bookkeeping.
class TSqliteStatement : public TBrokerStatement
{
public:
    TSqliteStatement(sqlite3* aDatabase, const QString& aSql);
    ~TSqliteStatement() override;

    void Bind(int aIndex, const QVariant& aValue) override;
    bool Execute() override;
    bool Next() override;
    QVariant Value(int aColumn) const override;
    int RowsAffected() const override { return fRowsAffected; }
    void Finish() override;
    QString ErrorText() const override { return fError; }

private:
    void Fail(int aCode);

    sqlite3* fDatabase;
    sqlite3_stmt* fStatement = nullptr;
    bool fPendingRow = false; // Execute stepped onto a row that Next has not taken
    bool fDone = true;
    int fRowsAffected = 0;
    QString fError;
};
