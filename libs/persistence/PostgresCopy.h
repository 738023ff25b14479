#pragma once

#include "PostgresConnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

struct pg_conn;
class TBroker;

// Rows sent to a PostgreSQL table in one COPY ... FROM STDIN, straight on
// the broker's libpq connection: one statement for any
// number of rows, where an INSERT costs a round trip per statement. The
// rows travel in COPY's text format, a buffer at a time, so that memory
// stays flat however many rows go.
//
//   TPostgresCopyIn copy(broker, "COPY t (a, b) FROM STDIN");
//   copy.AddText(...); copy.AddNull(); copy.EndRow(); ...
//   copy.Finish();
//
// A copy that is not finished is cancelled when it is destroyed: the
// statement fails and so does the transaction around it. Until then it
// holds the connection: other statements on it are refused (EConnectionBusy).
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
    // The text a double goes as: the shortest that reads back as the same
    // double, or NaN, Infinity, -Infinity.
    static QByteArray DoubleText(double aValue);
    void EndRow();

    // Sends what is left and ends the COPY; returns the rows the server
    // took. Raises EPersistenceError with the server's message.
    qint64 Finish();

private:
    void Separate();
    void Send();
    [[noreturn]] void Fail(const QString& aWhy);

    // Taken first: the connection is claimed as the copy begins.
    TPgHold fHold;
    pg_conn* fConnection = nullptr;
    std::string fBuffer;
    bool fFirstInRow = true;
    bool fOpen = false;
};

// The rows of a query read in one COPY (<select>) TO STDOUT, straight on the
// broker's libpq connection: the server sends the rows as one stream in
// COPY's text format, with none of the per-value work of a query's result. A
// row at a time is held, so that memory stays flat however many rows come.
//
//   TPostgresCopyOut copy(broker, "SELECT a, b FROM t");
//   while (copy.Next())
//       use(copy.IsNull(0), copy.Field(0), ...);
//
// Fields are the server's text of each value (UTF-8), their COPY escapes
// undone: "t"/"f" for booleans, digits for numbers, ISO dates; a BYTEA
// value is its text form, which DecodeBytes turns into its bytes.
//
// A copy that is not read to its end is read out when it is destroyed, so
// that the connection serves the next statement (and a transaction around
// the copy goes on). Until its end it holds the connection: other
// statements on it are refused (EConnectionBusy).
class TPostgresCopyOut
{
public:
    // Runs COPY (aSelect) TO STDOUT. Raises EPersistenceError when the broker
    // is not on PostgreSQL or the server refuses the statement.
    TPostgresCopyOut(TBroker* aBroker, const QString& aSelect);
    ~TPostgresCopyOut();
    TPostgresCopyOut(const TPostgresCopyOut&) = delete;
    TPostgresCopyOut& operator=(const TPostgresCopyOut&) = delete;

    // Whether the broker's connection can copy (PostgreSQL through libpq).
    static bool Available(TBroker* aBroker) { return TPostgresCopyIn::Available(aBroker); }

    // Moves to the next row; false after the last one. Raises
    // EPersistenceError with the server's message when the statement fails
    // on the way (the rows read before it stay read).
    bool Next();
    // The current row's fields; their bytes stay valid until Next.
    int FieldCount() const { return int(fFields.size()); }
    bool IsNull(int aField) const { return fFields[size_t(aField)].Null; }
    // An empty view for NULL; IsNull tells it from an empty text.
    QByteArrayView Field(int aField) const
    {
        const TField& f = fFields[size_t(aField)];
        return QByteArrayView(f.Data, f.Size);
    }
    // The rows read so far.
    qint64 Rows() const { return fRows; }

    // The bytes of a BYTEA value's text, in either of the server's output
    // forms (hex "\x..." or escaped); false when the text is neither.
    static bool DecodeBytes(QByteArrayView aText, QByteArray& aBytes);

private:
    struct TField
    {
        const char* Data = nullptr;
        qsizetype Size = 0;
        bool Null = false;
    };
    void Split(char* aLine, qsizetype aSize);
    void Release();
    // Reads the statement's results once the data ended; raises with the
    // server's message when it failed.
    void End();
    [[noreturn]] void Fail(const QString& aWhy);

    // Taken first: the connection is claimed as the copy begins.
    TPgHold fHold;
    pg_conn* fConnection = nullptr;
    QString fSelect;
    char* fLine = nullptr;
    std::vector<TField> fFields;
    qint64 fRows = 0;
    bool fOpen = false;
};
