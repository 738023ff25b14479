#pragma once

#include "Broker.h"

#include <QByteArray>

#include <vector>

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
    void BindText(int aIndex, const QString& aText);

    sqlite3* fDatabase;
    sqlite3_stmt* fStatement = nullptr;
    bool fPendingRow = false; // Execute stepped onto a row that Next has not taken
    bool fDone = true;
    int fRowsAffected = 0;
    QString fError;
    // The UTF-8 of the texts bound, by parameter, which SQLite reads in place.
    std::vector<QByteArray> fTexts;
};
