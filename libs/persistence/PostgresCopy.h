#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct pg_conn;
class TBroker;

// Rows sent to a PostgreSQL table in one COPY ... FROM STDIN, straight on
// the libpq connection under the broker's driver: one statement for any
// number of rows, where an INSERT costs a round trip per statement. The
// rows travel in COPY's text format, a buffer at a time, so that memory
// stays flat however many rows go.
//
//   TPostgresCopyIn copy(broker, "COPY t (a, b) FROM STDIN");
//   copy.AddText(...); copy.AddNull(); copy.EndRow(); ...
//   copy.Finish();
//
// A copy that is not finished is cancelled when it is destroyed: the
// statement fails and so does the transaction around it.
class TPostgresCopyIn
{
public:
    // Raises EPersistenceError when the broker is not on PostgreSQL or the
    // server refuses the statement.
    TPostgresCopyIn(TBroker* aBroker, const QString& aSql);
    ~TPostgresCopyIn();
    TPostgresCopyIn(const TPostgresCopyIn&) = delete;
    TPostgresCopyIn& operator=(const TPostgresCopyIn&) = delete;

    // Whether the broker's connection can copy (PostgreSQL through libpq).
    static bool Available(TBroker* aBroker);

    // The values of a row, in the statement's column order.
    void AddNull();
    // UTF-8 text, escaped as COPY reads it.
    void AddText(const char* aUtf8, qsizetype aSize);
    void AddText(const QByteArray& aUtf8) { AddText(aUtf8.constData(), aUtf8.size()); }
    // Text that needs no escaping (numbers, "t", "f").
    void AddPlain(const char* aText, qsizetype aSize);
    // Bytes for a BYTEA column.
    void AddBytes(const char* aData, qsizetype aSize);
    // A value as the broker's prepared statements bind it (null, text,
    // numbers, booleans, date-times, bytes).
    void AddValue(const QVariant& aValue);
    void EndRow();

    // Sends what is left and ends the COPY; returns the rows the server
    // took. Raises EPersistenceError with the server's message.
    qint64 Finish();

private:
    void Separate();
    void Send();
    [[noreturn]] void Fail(const QString& aWhy);

    pg_conn* fConnection = nullptr;
    QByteArray fBuffer;
    bool fFirstInRow = true;
    bool fOpen = false;
};
