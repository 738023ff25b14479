#include "qldbBackupEntry.h"

#include "qldbBackupArchive.h"

#include <QFile>
#include <QUtf8StringView>
#include <QVariant>

#include <botan/hash.h>

#include <charconv>
#include <cstring>

const char* TypeName(TColumnType aType)
{
    switch (aType) {
    case TColumnType::Text: return "TEXT";
    case TColumnType::Integer: return "INTEGER";
    case TColumnType::Float: return "FLOAT";
    case TColumnType::Money: return "MONEY";
    case TColumnType::Boolean: return "BOOLEAN";
    case TColumnType::DateTime: return "DATETIME";
    case TColumnType::Blob: return "BLOB";
    }
    return "TEXT";
}

bool TypeFromName(const QString& aName, TColumnType& aType)
{
    for (TColumnType t : {TColumnType::Text, TColumnType::Integer, TColumnType::Float, TColumnType::Money,
                          TColumnType::Boolean, TColumnType::DateTime, TColumnType::Blob})
        if (aName == QLatin1String(TypeName(t))) {
            aType = t;
            return true;
        }
    return false;
}

// The hash is made for the first row: a backup makes several digests for
// every table, most never given a row, and making one costs more than
// hashing a row.
TRowsDigest::TRowsDigest() = default;
TRowsDigest::~TRowsDigest() = default;
TRowsDigest::TRowsDigest(TRowsDigest&&) noexcept = default;
TRowsDigest& TRowsDigest::operator=(TRowsDigest&&) noexcept = default;

void TRowsDigest::EndRow()
{
    uint8_t digest[32];
    if (!fHash)
        fHash = Botan::HashFunction::create_or_throw("SHA-256");
    fHash->update(reinterpret_cast<const uint8_t*>(fRow.data()), fRow.size());
    fHash->final(digest);
    quint64 words[4];
    for (int word = 0; word < 4; ++word) {
        words[word] = 0;
        for (int b = 0; b < 8; ++b)
            words[word] |= quint64(digest[word * 8 + b]) << (8 * b);
    }
    AddWords(words);
}

void TRowsDigest::AddWhole(qint64 aValue)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), aValue);
    AddValue('V', digits, end.ptr - digits);
}

QString TRowsDigest::Hex() const
{
    QByteArray bytes;
    for (int word = 3; word >= 0; --word)
        for (int b = 7; b >= 0; --b)
            bytes.append(char((fSum[word] >> (8 * b)) & 0xff));
    return QString::fromLatin1(bytes.toHex());
}

void TRowsDigest::AddWords(const quint64 (&aWords)[4])
{
    quint64 carry = 0;
    for (int word = 0; word < 4; ++word) {
        const quint64 sum = fSum[word] + aWords[word];
        const quint64 next = (sum < aWords[word] ? 1 : 0);
        fSum[word] = sum + carry;
        carry = next + (fSum[word] < sum ? 1 : 0);
    }
}

TEntryFile::TEntryFile(const QString& aFile, bool aWrite)
{
    const int flags = aWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(QFile::encodeName(aFile).constData(), &fDb, flags | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        Fail();
}

void TEntryFile::Execute(const char* aSql)
{
    if (sqlite3_exec(fDb, aSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail();
}

std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> TEntryFile::Prepare(const QString& aSql)
{
    const QByteArray sql = aSql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fDb, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        Fail();
    }
    return {s, &sqlite3_finalize};
}

void TEntryFile::Step(sqlite3_stmt* aStatement)
{
    const int rc = sqlite3_step(aStatement);
    sqlite3_reset(aStatement);
    if (rc != SQLITE_DONE)
        Fail();
}

void TEntryFile::BindText(sqlite3_stmt* aStatement, int aIndex, const QByteArray& aUtf8)
{
    // Never a null pointer: that would bind NULL, not empty text.
    sqlite3_bind_text64(aStatement, aIndex, aUtf8.isNull() ? "" : aUtf8.constData(), sqlite3_uint64(aUtf8.size()),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

[[noreturn]] void TEntryFile::Fail() const
{
    throw EPersistenceError(ErrorText());
}

QString TEntryFile::ErrorText() const
{
    return QString::fromUtf8(fDb ? sqlite3_errmsg(fDb) : "out of memory");
}

TEntryFile::~TEntryFile()
{
    sqlite3_close_v2(fDb);
}

const QByteArray& TValueTexts::OfDouble(double aValue)
{
    quint64 bits = 0;
    std::memcpy(&bits, &aValue, sizeof bits);
    return fDoubles.Of(bits, [aValue] { return QVariant(aValue).toString().toUtf8(); });
}

TEntryWriter::TEntryWriter(TEntryFile& aEntry, sqlite3_stmt* aInsert, int aColumns, const QString& aTable)
    : fEntry(aEntry), fInsert(aInsert), fColumns(aColumns), fTable(aTable)
{
}

TEntryWriter::~TEntryWriter()
{
    if (!fThread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        fStop = true;
    }
    fChanged.notify_all();
    fThread.join();
}

void TEntryWriter::Finish()
{
    if (!fThread.joinable()) {
        // Rows that fit in one batch go in on this thread: most tables are
        // small, and a thread of their own would cost them more.
        if (fSummed)
            Sum(fBatch);
        if (!Insert(fBatch)) {
            fError = fEntry.ErrorText();
            Fail();
        }
        fBatch.clear();
        return;
    }
    if (!fBatch.empty())
        Hand();
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        fDone = true;
    }
    fChanged.notify_all();
    fThread.join();
    if (!fError.isEmpty())
        Fail();
}

void TEntryWriter::SumInto(const std::vector<TEntryColumn>& aColumns, TValueCheck aCheck, TEntryRows& aRows)
{
    const std::lock_guard<std::mutex> lock(fMutex);
    fSumColumns = &aColumns;
    fCheck = aCheck;
    fSummed = &aRows;
}

void TEntryWriter::Fail() const
{
    throw EkvBackupError(QStringLiteral("Cannot write the backup of %1: %2").arg(fTable, fError));
}

void TEntryWriter::Hand()
{
    // The thread starts with the first full batch.
    if (!fThread.joinable())
        fThread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(fMutex);
    fChanged.wait(lock, [this] { return fQueue.size() < kWaiting || !fError.isEmpty(); });
    if (!fError.isEmpty())
        Fail();
    fQueue.push_back(std::move(fBatch));
    lock.unlock();
    fChanged.notify_all();
    fBatch = std::string();
    fBatch.reserve(kBatchBytes + 4096);
}

void TEntryWriter::Run()
{
    for (;;) {
        std::string batch;
        {
            std::unique_lock<std::mutex> lock(fMutex);
            fChanged.wait(lock, [this] { return fStop || fDone || !fQueue.empty(); });
            if (fStop || fQueue.empty())
                return;
            batch = std::move(fQueue.front());
            fQueue.pop_front();
        }
        fChanged.notify_all();
        if (fSummed)
            Sum(batch);
        if (!Insert(batch)) {
            {
                const std::lock_guard<std::mutex> lock(fMutex);
                fError = fEntry.ErrorText();
            }
            fChanged.notify_all();
            return;
        }
    }
}

namespace {

// The value of type T at p in a batch; p moves past it.
template <typename T>
T Take(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// A value of a batch as its row put it.
struct TBatchValue
{
    char Tag = 'N';
    qint64 Integer = 0;
    double Double = 0;
    // A text's or bytes' own; never null, even for none.
    const char* Bytes = nullptr;
    qsizetype Size = 0;
};

// The value at p in a batch; p moves past it.
TBatchValue NextValue(const char*& p)
{
    TBatchValue v;
    v.Tag = *p++;
    switch (v.Tag) {
    case 'N': break;
    case 'I': v.Integer = Take<qint64>(p); break;
    case 'D': v.Double = Take<double>(p); break;
    default:
        v.Size = qsizetype(Take<quint64>(p));
        v.Bytes = p;
        p += v.Size;
    }
    return v;
}

} // namespace

bool TEntryWriter::Insert(const std::string& aBatch)
{
    const char* p = aBatch.data();
    const char* const end = p + aBatch.size();
    int column = 0;
    while (p < end) {
        const TBatchValue v = NextValue(p);
        const int i = column + 1;
        switch (v.Tag) {
        case 'N': sqlite3_bind_null(fInsert, i); break;
        case 'I': sqlite3_bind_int64(fInsert, i, v.Integer); break;
        case 'D': sqlite3_bind_double(fInsert, i, v.Double); break;
        // Bytes that point into the batch even for none: never the null
        // pointer that would bind NULL.
        case 'T': sqlite3_bind_text64(fInsert, i, v.Bytes, sqlite3_uint64(v.Size), SQLITE_STATIC, SQLITE_UTF8); break;
        default: sqlite3_bind_blob64(fInsert, i, v.Bytes, sqlite3_uint64(v.Size), SQLITE_STATIC);
        }
        if (++column == fColumns) {
            column = 0;
            const int rc = sqlite3_step(fInsert);
            sqlite3_reset(fInsert);
            if (rc != SQLITE_DONE)
                return false;
        }
    }
    return true;
}

void TEntryWriter::Sum(const std::string& aBatch)
{
    TEntryRows& rows = *fSummed;
    const char* p = aBatch.data();
    const char* const end = p + aBatch.size();
    int column = 0;
    while (p < end) {
        if (column == 0)
            rows.Digest.BeginRow();
        const TBatchValue v = NextValue(p);
        int kind = SQLITE_NULL;
        switch (v.Tag) {
        case 'N': rows.Digest.AddValue('N', nullptr, 0); break;
        case 'I':
            rows.Digest.AddWhole(v.Integer);
            kind = SQLITE_INTEGER;
            break;
        case 'D':
            rows.Digest.AddValue('V', fTexts.OfDouble(v.Double));
            kind = SQLITE_FLOAT;
            break;
        case 'T':
            // A text that is not UTF-8 fails every column's check, and its
            // table goes again row by row: its sum here counts for nothing.
            rows.Digest.AddValue('V', v.Bytes, v.Size);
            kind = QUtf8StringView(v.Bytes, v.Size).isValidUtf8() ? SQLITE_TEXT : kNotUtf8;
            break;
        default:
            rows.Digest.AddValue('B', v.Bytes, v.Size);
            kind = SQLITE_BLOB;
        }
        if (rows.Passed && !fCheck((*fSumColumns)[size_t(column)].Type, kind, v.Bytes, v.Size))
            rows.Passed = false;
        if (++column == fColumns) {
            column = 0;
            rows.Digest.EndRow();
            ++rows.Rows;
        }
    }
}

int DigestEntryValue(sqlite3_stmt* aStatement, int aColumn, TRowsDigest& aDigest, TValueTexts& aTexts)
{
    QByteArray& scratch = aTexts.Scratch;
    switch (sqlite3_column_type(aStatement, aColumn)) {
    case SQLITE_INTEGER:
        aDigest.AddWhole(sqlite3_column_int64(aStatement, aColumn));
        return SQLITE_INTEGER;
    case SQLITE_FLOAT:
        aDigest.AddValue('V', aTexts.OfDouble(sqlite3_column_double(aStatement, aColumn)));
        return SQLITE_FLOAT;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aStatement, aColumn));
        const int bytes = sqlite3_column_bytes(aStatement, aColumn);
        if (QUtf8StringView(text, bytes).isValidUtf8()) {
            aDigest.AddValue('V', text, bytes);
            return SQLITE_TEXT;
        }
        // Bytes that are not UTF-8 count as the text the engine reads
        // them as.
        const auto* wide = static_cast<const char16_t*>(sqlite3_column_text16(aStatement, aColumn));
        scratch = QString::fromUtf16(wide, sqlite3_column_bytes16(aStatement, aColumn) / int(sizeof(char16_t))).toUtf8();
        aDigest.AddValue('V', scratch);
        return kNotUtf8;
    }
    case SQLITE_BLOB:
        aDigest.AddValue('B', static_cast<const char*>(sqlite3_column_blob(aStatement, aColumn)),
                         sqlite3_column_bytes(aStatement, aColumn));
        return SQLITE_BLOB;
    default:
        aDigest.AddValue('N', nullptr, 0);
        return SQLITE_NULL;
    }
}
