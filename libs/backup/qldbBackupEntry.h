#pragma once

// A table's entry in a backup archive: a small SQLite file of its own, with
// its name (table info), its columns and their logical types (table
// columns) and its rows (table data, columns c0, c1, ...), and the
// checksum of those rows that the archive's manifest carries.

#include "PersistenceError.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Botan {
class HashFunction;
}

// The logical type of a column, as the table entries name it.
enum class TColumnType { Text, Integer, Float, Money, Boolean, DateTime, Blob };

// Its name in an entry's columns table, and back.
const char* TypeName(TColumnType aType);
bool TypeFromName(const QString& aName, TColumnType& aType);

// One column of a table entry.
struct TEntryColumn
{
    QString Name;
    TColumnType Type;
};

// The checksum of a table's rows whatever their order: the sum, modulo
// 2^256, of the SHA-256 of each row (each value with its kind and length),
// taken as the rows are written or read, so that no pass sorts them. The
// same rows give the same sum, from either engine.
class TRowsDigest
{
public:
    TRowsDigest();
    ~TRowsDigest();
    TRowsDigest(TRowsDigest&&) noexcept;
    TRowsDigest& operator=(TRowsDigest&&) noexcept;

    // A row is its values in column order, each as the length of its kind's
    // letter and bytes, the letter ('N' null, 'B' bytes, 'V' any other
    // value as UTF-8 text) and the bytes, hashed as one buffer.
    // The row's buffer keeps its room from row to row.
    void BeginRow() { fRow.clear(); }
    void AddValue(char aKind, const char* aBytes, qsizetype aSize)
    {
        const qint64 size = qint64(aSize) + 1;
        fRow.append(reinterpret_cast<const char*>(&size), sizeof size);
        fRow.push_back(aKind);
        if (aSize > 0)
            fRow.append(aBytes, size_t(aSize));
    }
    void AddValue(char aKind, const QByteArray& aBytes) { AddValue(aKind, aBytes.constData(), aBytes.size()); }
    // A whole number counts as its decimal digits.
    void AddWhole(qint64 aValue);
    void EndRow();
    // Adds the rows that another digest summed: rows summed in parts give
    // the sum of the whole.
    void Add(const TRowsDigest& aOther) { AddWords(aOther.fSum); }
    QString Hex() const;

private:
    void AddWords(const quint64 (&aWords)[4]);

    quint64 fSum[4] = {0, 0, 0, 0};
    std::unique_ptr<Botan::HashFunction> fHash;
    std::string fRow;
};

// A table entry's own SQLite file, opened through the engine's C API: its
// rows are written and read as UTF-8 bytes, the form the checksum takes,
// without a detour through Qt's values.
class TEntryFile
{
public:
    TEntryFile(const QString& aFile, bool aWrite);
    ~TEntryFile();
    TEntryFile(const TEntryFile&) = delete;
    TEntryFile& operator=(const TEntryFile&) = delete;

    // Raises EPersistenceError with the engine's last message.
    [[noreturn]] void Fail() const;
    QString ErrorText() const;
    void Execute(const char* aSql);
    // A statement, finalised by its holder.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> Prepare(const QString& aSql);
    // Runs a statement that gives no rows, then makes it ready for the next.
    void Step(sqlite3_stmt* aStatement);
    static void BindText(sqlite3_stmt* aStatement, int aIndex, const QByteArray& aUtf8);

private:
    sqlite3* fDb = nullptr;
};

// The texts of values lately seen, by their bits: a table's quantities,
// prices and rates repeat, and the text of a double or an amount is costly
// to make.
class TRecentTexts
{
public:
    template <typename TMake>
    const QByteArray& Of(quint64 aBits, const TMake& aMake)
    {
        TSeen& seen = fSeen[size_t((aBits * 0x9E3779B97F4A7C15ull) >> 58)];
        if (!seen.Used || seen.Bits != aBits) {
            seen.Text = aMake();
            seen.Bits = aBits;
            seen.Used = true;
        }
        return seen.Text;
    }

private:
    struct TSeen
    {
        quint64 Bits = 0;
        bool Used = false;
        QByteArray Text;
    };
    std::array<TSeen, 64> fSeen;
};

// What the checksum of an entry's values keeps from value to value: room
// for a value's text, and the texts of the doubles lately seen (the
// shortest text of a double is costly to make, and a table's quantities,
// prices and rates repeat).
class TValueTexts
{
public:
    QByteArray Scratch;

    // The text a double's value counts as.
    const QByteArray& OfDouble(double aValue);

private:
    TRecentTexts fDoubles;
};

// The kind of a text value whose bytes are not UTF-8.
constexpr int kNotUtf8 = 0;

// Whether a value of kind aKind (as DigestEntryValue gives it; aText and
// aBytes the text of a text value) passes the check of a column of type
// aType.
using TValueCheck = bool (*)(TColumnType aType, int aKind, const char* aText, qsizetype aBytes);

// Adds column aColumn of an entry's current row to the row's checksum;
// gives the value's kind as the engine holds it, kNotUtf8 for a text that
// is not UTF-8.
int DigestEntryValue(sqlite3_stmt* aStatement, int aColumn, TRowsDigest& aDigest, TValueTexts& aTexts);

// What a read of an entry's rows on a connection of its own found.
struct TEntryRows
{
    bool Readable = true;
    qint64 Rows = 0;
    TRowsDigest Digest;
    // Every value checked passed the check.
    bool Passed = true;

    // Adds what a read of other rows of the same entry found.
    void Add(const TEntryRows& aOther)
    {
        Readable = Readable && aOther.Readable;
        Passed = Passed && aOther.Passed;
        Rows += aOther.Rows;
        Digest.Add(aOther.Digest);
    }
};

// The rows of a table entry inserted by a thread of their own, while the
// reader goes on with the next rows: each row's neutral values go into a
// batch, and full batches are handed over, a few at most waiting, so that
// memory stays flat. Rows that fit in one batch go in when they are
// finished, on the reader's thread. Until Finish or its end, the entry and
// its insert belong to the writer.
class TEntryWriter
{
public:
    TEntryWriter(TEntryFile& aEntry, sqlite3_stmt* aInsert, int aColumns, const QString& aTable);
    ~TEntryWriter();
    TEntryWriter(const TEntryWriter&) = delete;
    TEntryWriter& operator=(const TEntryWriter&) = delete;

    // The values of a row in column order, as PutNeutral gives them.
    void Null() { fBatch.push_back('N'); }
    void Integer(qint64 aValue) { Put('I', &aValue, sizeof aValue); }
    void Double(double aValue) { Put('D', &aValue, sizeof aValue); }
    void Text(const char* aUtf8, qsizetype aSize) { Sized('T', aUtf8, aSize); }
    void Text(const QByteArray& aUtf8) { Text(aUtf8.constData(), aUtf8.size()); }
    void Blob(const char* aBytes, qsizetype aSize) { Sized('B', aBytes, aSize); }
    void Blob(const QByteArray& aBytes) { Blob(aBytes.constData(), aBytes.size()); }
    void EndRow()
    {
        if (qsizetype(fBatch.size()) >= kBatchBytes)
            Hand();
    }
    // Has the writer's thread sum each row as it is inserted, as
    // DigestEntryRow sums it read back from the entry, and check its values
    // with aCheck, into aRows (theirs from Finish on); before the first row.
    void SumInto(const std::vector<TEntryColumn>& aColumns, TValueCheck aCheck, TEntryRows& aRows);
    // Waits for every row to be inserted; raises the writer's error.
    void Finish();

private:
    static constexpr qsizetype kBatchBytes = 1 << 20;
    static constexpr size_t kWaiting = 4;

    [[noreturn]] void Fail() const;
    void Put(char aTag, const void* aData, size_t aSize)
    {
        fBatch.push_back(aTag);
        fBatch.append(static_cast<const char*>(aData), aSize);
    }
    void Sized(char aTag, const char* aData, qsizetype aSize)
    {
        const quint64 size = quint64(aSize);
        Put(aTag, &size, sizeof size);
        if (aSize > 0)
            fBatch.append(aData, size_t(aSize));
    }
    void Hand();
    void Run();
    // Inserts the rows of a batch; false when the engine fails.
    bool Insert(const std::string& aBatch);
    // Sums and checks the rows of a batch.
    void Sum(const std::string& aBatch);

    TEntryFile& fEntry;
    sqlite3_stmt* fInsert;
    const int fColumns;
    const QString fTable;
    std::string fBatch;
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::deque<std::string> fQueue;
    bool fDone = false;
    bool fStop = false;
    QString fError;
    const std::vector<TEntryColumn>* fSumColumns = nullptr;
    TValueCheck fCheck = nullptr;
    TEntryRows* fSummed = nullptr;
    TValueTexts fTexts;
    std::thread fThread;
};

// Sums aRow, a row as an entry holds it, into aRows' checksum and counts it
// failed when a value of a column marked in aChecked does not pass aCheck
// (row, column, logical type, kind as DigestEntryValue gives it).
template <typename TCheck>
void DigestEntryRow(sqlite3_stmt* aRow, const std::vector<TEntryColumn>& aColumns, const std::vector<char>& aChecked,
                    const TCheck& aCheck, TEntryRows& aRows, TValueTexts& aTexts)
{
    aRows.Digest.BeginRow();
    for (int c = 0; c < int(aColumns.size()); ++c) {
        const int kind = DigestEntryValue(aRow, c, aRows.Digest, aTexts);
        if (aRows.Passed && aChecked[size_t(c)] && !aCheck(aRow, c, aColumns[size_t(c)].Type, kind))
            aRows.Passed = false;
    }
    aRows.Digest.EndRow();
}

// Reads the rows of an entry (those whose rowid lies from aFirst to aLast,
// or all): counts them, sums their checksum and checks the values of the
// columns aChecked, each passing when aCheck(row, column, logical type,
// kind as DigestEntryValue gives it) says so. Runs on a thread of its own
// (beside the restore's insert of the same rows, or the backup's filling
// of the next entry); gives up early once aStop is set.
template <typename TCheck>
TEntryRows ReadEntryRows(const QString& aFile, const std::vector<TEntryColumn>& aColumns,
                         const std::vector<int>& aChecked, const TCheck& aCheck, const std::atomic<bool>& aStop,
                         qint64 aFirst = std::numeric_limits<qint64>::min(),
                         qint64 aLast = std::numeric_limits<qint64>::max())
{
    TEntryRows result;
    try {
        TEntryFile entry(aFile, false);
        auto rows = entry.Prepare(QStringLiteral("SELECT * FROM data WHERE rowid BETWEEN ? AND ?"));
        sqlite3_bind_int64(rows.get(), 1, aFirst);
        sqlite3_bind_int64(rows.get(), 2, aLast);
        if (sqlite3_column_count(rows.get()) < int(aColumns.size())) {
            result.Readable = false;
            return result;
        }
        TValueTexts texts;
        std::vector<char> checked(aColumns.size(), 0);
        for (const int c : aChecked)
            checked[size_t(c)] = 1;
        int rc;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            DigestEntryRow(rows.get(), aColumns, checked, aCheck, result, texts);
            if (++result.Rows % 4096 == 0 && aStop.load(std::memory_order_relaxed))
                return result;
        }
        result.Readable = rc == SQLITE_DONE;
    } catch (const EPersistenceError&) {
        result.Readable = false;
    }
    return result;
}
