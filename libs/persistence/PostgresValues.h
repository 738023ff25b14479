#pragma once

// Values between Qt and libpq: a statement's values as libpq sends them,
// apart from the statement's text (so that no setting of the session can
// read one as SQL), and the values of a result as Qt's driver types them.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

// Clears a result of libpq.
struct TPgResultClear
{
    void operator()(pg_result* aResult) const;
};
// A result of libpq, cleared when its holder goes.
using TPgResultPtr = std::unique_ptr<pg_result, TPgResultClear>;

// Reads every result aConnection has left, so that it is free for the next
// statement: aEach, when given, sees each in turn and may keep it; the
// others are cleared.
void PgDrainResults(pg_conn* aConnection, const std::function<void(TPgResultPtr&)>& aEach = {});

// The values of one run of a statement, by position.
class TPgValues
{
public:
    explicit TPgValues(int aCount = 0) { Resize(aCount); }
    explicit TPgValues(const QVariantList& aValues);

    // Every value NULL again.
    void Resize(int aCount);
    int Count() const { return int(fValues.size()); }
    // Texts go as UTF-8, byte arrays as binary, numbers, truth values and
    // dates as the server reads them whatever its settings. Raises
    // EPersistenceError for a text holding a NUL (libpq would send it only
    // up to the NUL), unless aCheck is false and the value is a text the
    // caller checked already (TBroker::CheckText).
    void Set(int aIndex, const QVariant& aValue, bool aCheck = true);

    // For PQexecParams and PQexecPrepared, valid until the next Set.
    const char* const* Values();
    const int* Lengths() const { return fLengths.data(); }
    const int* Formats() const { return fFormats.data(); }

private:
    std::vector<QByteArray> fValues;
    std::vector<char> fNull;
    std::vector<int> fFormats;
    std::vector<int> fLengths;
    std::vector<const char*> fPointers;
};

// aSql with each "?" outside texts, names and comments numbered as
// PostgreSQL numbers values ($1, $2, ...), as UTF-8; aCount gets how many.
// Raises EPersistenceError when aSql holds a NUL character, which libpq
// would take for the text's end.
QByteArray PgNumberedSql(const QString& aSql, int* aCount = nullptr);
// A text libpq takes up to its first NUL (a statement, a name, an option),
// as UTF-8; raises EPersistenceError naming aWhat when it holds a NUL.
QByteArray PgText(const QString& aText, const QString& aWhat);

// A value of a result as Qt's driver gives it: integers (object and
// transaction numbers unsigned), truth values, bytes, dates and times as
// such; exact numbers (NUMERIC) as the server's text when aExactNumbers,
// else as doubles; every other value as text. A date or time Qt cannot hold
// as it is ('infinity', a year before Christ, 24:00) comes as the server's
// text, which names it. Doubles read back to the last bit and dates in ISO
// form under the settings the PostgreSQL broker keeps its session at.
QVariant PgResultValue(const pg_result* aResult, int aRow, int aColumn, bool aExactNumbers = true);
// A value of a row of a statement typed by hand: as PgResultValue, but a
// date or time as the server's text when the session writes them in
// another style than ISO's (aIsoDates false).
QVariant PgShownValue(const pg_result* aResult, int aRow, int aColumn, bool aIsoDates);
// The type PgResultValue gives for a column.
QMetaType PgColumnType(const pg_result* aResult, int aColumn, bool aExactNumbers = true);

// What the server says about a result that failed (or the connection, when
// there is no result): the one reader of libpq's errors.
QString PgErrorText(pg_conn* aConnection, const pg_result* aResult);
