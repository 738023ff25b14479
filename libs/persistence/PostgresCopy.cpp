#include "PostgresCopy.h"

#include "Broker.h"
#include "BrokerText.h"
#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresValues.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include <libpq-fe.h>

namespace {

// Bytes gathered before they go to the server.
constexpr qsizetype kSendBytes = 1 << 20;

// The broker's connection, when it is PostgreSQL's and open.
TPgConnection* Connection(TBroker* aBroker)
{
    auto* postgres = dynamic_cast<TPostgresBroker*>(aBroker);
    return postgres && postgres->IsConnected() ? &postgres->Connection() : nullptr;
}

// The connection claimed for aSql and held while the copy lasts, with the
// broker's session as its statements expect it.
pg_conn* Hold(TBroker* aBroker, const QString& aSql, TPgHold& aHold, const QString& aWhat)
{
    TPgConnection* owner = Connection(aBroker);
    if (!owner)
        throw EPersistenceError(QStringLiteral("COPY needs an open PostgreSQL connection"));
    const QByteArray sql = PgText(aSql, QStringLiteral("The statement"));
    pg_conn* connection = owner->Claim(aSql);
    static_cast<TPostgresBroker*>(aBroker)->KeepSession();
    aHold.Take(*owner, aWhat);
    return connection;
}

} // namespace

bool TPostgresCopyIn::Available(TBroker* aBroker)
{
    return Connection(aBroker) != nullptr;
}

TPostgresCopyIn::TPostgresCopyIn(TBroker* aBroker, const QString& aSql)
    : fConnection(Hold(aBroker, aSql, fHold, QStringLiteral("the COPY \"%1\"").arg(aSql)))
{
    const QByteArray sql = PgText(aSql, QStringLiteral("The statement"));
    const TPgResultPtr r(PQexec(fConnection, sql.constData()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN)
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(PgErrorText(fConnection, r.get()), aSql));
    fOpen = true;
    fBuffer.reserve(size_t(kSendBytes) + 4096);
}

TPostgresCopyIn::~TPostgresCopyIn()
{
    // A connection closed or rolled back meanwhile ended the COPY already.
    if (!fOpen || !fHold.Intact())
        return;
    // Ends the COPY with an error, so that nothing of it is kept.
    PQputCopyEnd(fConnection, "cancelled");
    PgDrainResults(fConnection);
}

void TPostgresCopyIn::Separate()
{
    if (!fFirstInRow)
        fBuffer.push_back('\t');
    fFirstInRow = false;
}

void TPostgresCopyIn::AddNull()
{
    Separate();
    fBuffer.append("\\N", 2);
}

void TPostgresCopyIn::AddPlain(const char* aText, qsizetype aSize)
{
    Separate();
    fBuffer.append(aText, size_t(aSize));
}

void TPostgresCopyIn::AddText(const char* aUtf8, qsizetype aSize)
{
    // The server would refuse the whole COPY for it, without saying where.
    BrokerCheckNul(QByteArrayView(aUtf8, aSize), QStringLiteral("A text to copy"));
    Separate();
    const char* run = aUtf8;
    const char* end = aUtf8 + aSize;
    for (const char* p = aUtf8; p < end; ++p) {
        const char c = *p;
        const char* escape = nullptr;
        switch (c) {
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default: continue;
        }
        fBuffer.append(run, size_t(p - run));
        fBuffer.append(escape, 2);
        run = p + 1;
    }
    fBuffer.append(run, size_t(end - run));
}

void TPostgresCopyIn::AddBytes(const char* aData, qsizetype aSize)
{
    Separate();
    static const char digits[] = "0123456789abcdef";
    // BYTEA's hex input, its backslash doubled for COPY.
    fBuffer.append("\\\\x", 3);
    const size_t at = fBuffer.size();
    fBuffer.resize(at + 2 * size_t(aSize));
    char* out = fBuffer.data() + at;
    for (qsizetype i = 0; i < aSize; ++i) {
        const auto b = static_cast<unsigned char>(aData[i]);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
    }
}

void TPostgresCopyIn::AddValue(const QVariant& aValue)
{
    if (aValue.isNull()) {
        AddNull();
        return;
    }
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        AddText(static_cast<const QString*>(aValue.constData())->toUtf8());
        return;
    case QMetaType::Bool:
        AddPlain(aValue.toBool() ? "t" : "f", 1);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const QByteArray n = QByteArray::number(aValue.toLongLong());
        AddPlain(n.constData(), n.size());
        return;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const QByteArray n = QByteArray::number(aValue.toULongLong());
        AddPlain(n.constData(), n.size());
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const QByteArray n = DoubleText(aValue.toDouble());
        AddPlain(n.constData(), n.size());
        return;
    }
    case QMetaType::QByteArray: {
        const auto& b = *static_cast<const QByteArray*>(aValue.constData());
        AddBytes(b.constData(), b.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = aValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
        AddPlain(t.constData(), t.size());
        return;
    }
    default:
        AddText(aValue.toString().toUtf8());
    }
}

QByteArray TPostgresCopyIn::DoubleText(double aValue)
{
    if (std::isnan(aValue))
        return QByteArrayLiteral("NaN");
    if (std::isinf(aValue))
        return aValue > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QString::number(aValue, 'g', QLocale::FloatingPointShortest).toLatin1();
}

void TPostgresCopyIn::EndRow()
{
    fBuffer.push_back('\n');
    fFirstInRow = true;
    if (fBuffer.size() >= size_t(kSendBytes))
        Send();
}

void TPostgresCopyIn::Send()
{
    if (fBuffer.empty())
        return;
    if (PQputCopyData(fConnection, fBuffer.data(), int(fBuffer.size())) != 1)
        Fail(PgErrorText(fConnection, nullptr));
    fBuffer.clear();
}

void TPostgresCopyIn::Fail(const QString& aWhy)
{
    throw EPersistenceError(QStringLiteral("Cannot copy the rows: %1").arg(aWhy));
}

qint64 TPostgresCopyIn::Finish()
{
    if (!fFirstInRow)
        EndRow();
    Send();
    fOpen = false;
    if (PQputCopyEnd(fConnection, nullptr) != 1)
        Fail(PgErrorText(fConnection, nullptr));
    qint64 rows = 0;
    QString why;
    PgDrainResults(fConnection, [&](TPgResultPtr& aResult) {
        if (PQresultStatus(aResult.get()) == PGRES_COMMAND_OK)
            rows = QByteArray(PQcmdTuples(aResult.get())).toLongLong();
        else if (why.isEmpty())
            why = PgErrorText(fConnection, aResult.get());
    });
    fHold.Release();
    if (!why.isEmpty())
        Fail(why);
    return rows;
}

TPostgresCopyOut::TPostgresCopyOut(TBroker* aBroker, const QString& aSelect)
    : fConnection(Hold(aBroker, aSelect, fHold, QStringLiteral("the COPY of the rows of \"%1\"").arg(aSelect))),
      fSelect(aSelect)
{
    const QByteArray sql =
        QByteArrayLiteral("COPY (") + PgText(aSelect, QStringLiteral("The statement")) + QByteArrayLiteral(") TO STDOUT");
    const TPgResultPtr r(PQexec(fConnection, sql.constData()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_OUT) {
        const QString why = PgErrorText(fConnection, r.get());
        // A statement refused before it ran leaves nothing behind to read.
        PgDrainResults(fConnection);
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(why, aSelect));
    }
    fOpen = true;
}

TPostgresCopyOut::~TPostgresCopyOut()
{
    Release();
    // A connection closed or rolled back meanwhile ended the COPY already.
    if (!fOpen || !fHold.Intact())
        return;
    // The protocol has no way to stop a COPY TO from this side but a
    // cancel request, which could reach a later statement: the rest of the
    // rows are read and dropped.
    char* line = nullptr;
    while (PQgetCopyData(fConnection, &line, 0) > 0) {
        PQfreemem(line);
        line = nullptr;
    }
    PgDrainResults(fConnection);
}

void TPostgresCopyOut::Release()
{
    if (fLine)
        PQfreemem(fLine);
    fLine = nullptr;
    fFields.clear();
}

bool TPostgresCopyOut::Next()
{
    Release();
    if (!fOpen)
        return false;
    char* line = nullptr;
    const int n = PQgetCopyData(fConnection, &line, 0);
    if (n > 0) {
        fLine = line;
        Split(line, n);
        ++fRows;
        return true;
    }
    if (n == -1) {
        End();
        return false;
    }
    fOpen = false;
    const QString why = PgErrorText(fConnection, nullptr);
    PgDrainResults(fConnection);
    fHold.Release();
    Fail(why);
}

void TPostgresCopyOut::End()
{
    fOpen = false;
    QString why;
    PgDrainResults(fConnection, [&](TPgResultPtr& aResult) {
        if (PQresultStatus(aResult.get()) != PGRES_COMMAND_OK && why.isEmpty())
            why = PgErrorText(fConnection, aResult.get());
    });
    fHold.Release();
    if (!why.isEmpty())
        Fail(why);
}

void TPostgresCopyOut::Fail(const QString& aWhy)
{
    throw EPersistenceError(QStringLiteral("Cannot read the rows: %1\n%2").arg(aWhy, fSelect));
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

// A line holds the fields separated by tabs and ends with a newline; each
// field's escapes are undone in place (the text only shrinks), and a field
// that is exactly \N is NULL.
void TPostgresCopyOut::Split(char* aLine, qsizetype aSize)
{
    char* end = aLine + aSize;
    if (end > aLine && end[-1] == '\n')
        --end;
    char* read = aLine;
    for (;;) {
        TField field;
        char* write = read;
        field.Data = write;
        const char* const start = read;
        while (read < end && *read != '\t') {
            if (*read != '\\') {
                *write++ = *read++;
                continue;
            }
            ++read;
            if (read == end)
                break;
            const char c = *read++;
            switch (c) {
            case 'b': *write++ = '\b'; break;
            case 'f': *write++ = '\f'; break;
            case 'n': *write++ = '\n'; break;
            case 'r': *write++ = '\r'; break;
            case 't': *write++ = '\t'; break;
            case 'v': *write++ = '\v'; break;
            case 'N':
                // Only the whole field: NULL.
                if (read - start == 2 && (read == end || *read == '\t'))
                    field.Null = true;
                else
                    *write++ = 'N';
                break;
            case 'x': {
                int value = 0;
                int digits = 0;
                for (int d; digits < 2 && read < end && (d = HexDigit(*read)) >= 0; ++digits, ++read)
                    value = value * 16 + d;
                *write++ = digits > 0 ? char(value) : 'x';
                break;
            }
            default:
                if (IsOctal(c)) {
                    int value = c - '0';
                    for (int digits = 1; digits < 3 && read < end && IsOctal(*read); ++digits, ++read)
                        value = value * 8 + (*read - '0');
                    *write++ = char(value & 0xff);
                } else {
                    *write++ = c;
                }
            }
        }
        field.Size = field.Null ? 0 : write - field.Data;
        fFields.push_back(field);
        if (read >= end)
            break;
        ++read; // the tab
    }
}

bool TPostgresCopyOut::DecodeBytes(QByteArrayView aText, QByteArray& aBytes)
{
    const char* p = aText.data();
    const qsizetype n = aText.size();
    if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        if (n % 2 != 0)
            return false;
        aBytes.resize((n - 2) / 2);
        char* out = aBytes.data();
        for (qsizetype i = 2; i < n; i += 2) {
            const int hi = HexDigit(p[i]);
            const int lo = HexDigit(p[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            *out++ = char(hi * 16 + lo);
        }
        return true;
    }
    // The escaped form: a backslash doubled, or three octal digits.
    aBytes.resize(n);
    char* out = aBytes.data();
    for (qsizetype i = 0; i < n;) {
        if (p[i] != '\\') {
            *out++ = p[i++];
            continue;
        }
        if (i + 1 < n && p[i + 1] == '\\') {
            *out++ = '\\';
            i += 2;
        } else if (i + 3 < n && IsOctal(p[i + 1]) && IsOctal(p[i + 2]) && IsOctal(p[i + 3])) {
            *out++ = char(((p[i + 1] - '0') << 6 | (p[i + 2] - '0') << 3 | (p[i + 3] - '0')) & 0xff);
            i += 4;
        } else {
            return false;
        }
    }
    aBytes.resize(out - aBytes.data());
    return true;
}
