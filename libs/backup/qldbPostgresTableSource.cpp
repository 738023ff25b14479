#include "qldbPostgresTableSource.h"

#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "PostgresCopy.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QUtf8StringView>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

TServerTypes ServerColumnTypes(TBroker* aBroker)
{
    TServerTypes types;
    QSqlQuery q = aBroker->Execute(
        QStringLiteral("SELECT c.relname, a.attname, t.typname FROM pg_attribute a "
                       "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_type t ON t.oid = a.atttypid "
                       "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND a.attnum > 0 "
                       "AND NOT a.attisdropped"));
    while (q.next())
        types[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower(), q.value(2).toString());
    return types;
}

namespace {

// Whether a server column of type aServerType holds values of logical type
// aType in the form the copy below reads (the model's own column types);
// a table with any other column is read through the driver.
bool CopiesAs(const QString& aServerType, TColumnType aType)
{
    auto is = [&aServerType](std::initializer_list<const char*> aNames) {
        for (const char* n : aNames)
            if (aServerType == QLatin1String(n))
                return true;
        return false;
    };
    switch (aType) {
    case TColumnType::Text: return is({"varchar", "text", "bpchar"});
    case TColumnType::Integer: return is({"int2", "int4", "int8"});
    case TColumnType::Float: return is({"float4", "float8"});
    case TColumnType::Money: return is({"numeric"});
    case TColumnType::Boolean: return is({"bool"});
    case TColumnType::DateTime: return is({"timestamp"});
    case TColumnType::Blob: return is({"bytea"});
    }
    return false;
}

// A whole number in the server's text; false for anything else.
bool ParseWhole(QByteArrayView aText, qint64& aValue)
{
    const char* end = aText.data() + aText.size();
    const auto [at, ec] = std::from_chars(aText.data(), end, aValue);
    return ec == std::errc() && at == end && aText.size() > 0;
}

// An amount in NUMERIC's text ("-12.3400") as ten-thousandths; false for a
// text of another form or beyond the Currency range (the long way tells
// those apart).
bool ParseAmount(QByteArrayView aText, qint64& aRaw)
{
    const char* p = aText.data();
    const char* end = p + aText.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // At most nineteen digits in all with the four decimals: no overflow.
    quint64 value = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 15)
            return false;
        value = value * 10 + quint64(*p - '0');
    }
    if (digits == 0)
        return false;
    int decimals = 0;
    if (p < end && *p == '.')
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++decimals > 4)
                return false;
            value = value * 10 + quint64(*p - '0');
        }
    if (p != end)
        return false;
    for (; decimals < 4; ++decimals)
        value *= 10;
    if (value > quint64(Currency::MaxRaw))
        return false;
    aRaw = negative ? -qint64(value) : qint64(value);
    return true;
}

// A TIMESTAMP's ISO text ("2024-02-29 13:45:10.12") in the neutral form,
// to the millisecond ("2024-02-29T13:45:10.120"); false for any other
// form (more digits of a second, years beyond four digits, infinity).
bool NeutralTimestamp(QByteArrayView aText, QByteArray& aOut)
{
    const qsizetype n = aText.size();
    if (n < 19 || n == 20 || n > 23)
        return false;
    const char* p = aText.data();
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i)
        if (kShape[i] == 'd' ? !(p[i] >= '0' && p[i] <= '9') : p[i] != kShape[i])
            return false;
    if (n > 19 && p[19] != '.')
        return false;
    for (qsizetype i = 20; i < n; ++i)
        if (!(p[i] >= '0' && p[i] <= '9'))
            return false;
    aOut.resize(23);
    char* out = aOut.data();
    std::memcpy(out, p, 19);
    out[10] = 'T';
    out[19] = '.';
    for (int i = 20; i < 23; ++i)
        out[i] = i < n ? p[i] : '0';
    return true;
}

// Puts field aField of a row that COPY read from the server, in its
// neutral form, into the entry's rows and adds it to the row's checksum:
// the same value and checksum as the driver's value of it gives through
// Neutral and PutValue.
void CopyServerValue(const TPostgresCopyOut& aRow, int aField, TColumnType aType, TEntryWriter& aTo,
                     TRowsDigest& aDigest, QByteArray& aScratch, QByteArray& aBytes)
{
    if (aRow.IsNull(aField)) {
        aTo.Null();
        aDigest.AddValue('N', nullptr, 0);
        return;
    }
    const QByteArrayView f = aRow.Field(aField);
    switch (aType) {
    case TColumnType::Text:
        if (QUtf8StringView(f.data(), f.size()).isValidUtf8()) {
            aTo.Text(f.data(), f.size());
            aDigest.AddValue('V', f.data(), f.size());
            return;
        }
        break;
    case TColumnType::Integer: {
        qint64 n = 0;
        if (ParseWhole(f, n)) {
            PutWhole(aTo, n, aDigest);
            return;
        }
        break;
    }
    case TColumnType::Money: {
        qint64 raw = 0;
        if (ParseAmount(f, raw)) {
            PutWhole(aTo, raw, aDigest);
            return;
        }
        break;
    }
    case TColumnType::Boolean:
        if (f.size() == 1 && (f[0] == 't' || f[0] == 'f')) {
            const bool on = f[0] == 't';
            aTo.Integer(on ? 1 : 0);
            aDigest.AddValue('V', on ? "1" : "0", 1);
            return;
        }
        break;
    case TColumnType::DateTime:
        if (NeutralTimestamp(f, aScratch)) {
            aTo.Text(aScratch);
            aDigest.AddValue('V', aScratch);
            return;
        }
        break;
    case TColumnType::Blob:
        if (!TPostgresCopyOut::DecodeBytes(f, aBytes))
            throw EkvBackupError(QStringLiteral("The server sent a binary value that cannot be read"));
        aTo.Blob(aBytes);
        aDigest.AddValue('B', aBytes);
        return;
    case TColumnType::Float: {
        double d = 0;
        const char* end = f.data() + f.size();
        const auto [at, ec] = std::from_chars(f.data(), end, d);
        if (ec == std::errc() && at == end && f.size() > 0 && std::isfinite(d)) {
            aTo.Double(d);
            // The checksum takes Qt's text of the double, as PutValue does.
            aScratch = QVariant(d).toString().toUtf8();
            aDigest.AddValue('V', aScratch);
            return;
        }
        break;
    }
    }
    // Anything else the long way, from the server's text of it (a date-time
    // in ISO form with its "T").
    QString text = QString::fromUtf8(f.data(), f.size());
    if (aType == TColumnType::DateTime && text.size() > 10 && text[10] == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    PutNeutral(aTo, Neutral(QVariant(text), aType), aDigest, aScratch);
}

} // namespace

bool CopiesTable(const TServerTypes& aServerTypes, const TTableToBackUp& aTable)
{
    const auto live = aServerTypes.constFind(aTable.LiveName.toLower());
    if (live == aServerTypes.constEnd())
        return false;
    for (int c = 0; c < int(aTable.EntryColumns.size()); ++c)
        if (!CopiesAs(live->value(aTable.Columns[c].toLower()), aTable.EntryColumns[size_t(c)].Type))
            return false;
    return true;
}

void CopyFromServer(TBroker* aBroker, const QString& aSelect, TEntryRowsOut& aOut)
{
    try {
        TPostgresCopyOut read(aBroker, aSelect);
        TEntryWriter writer(aOut.Entry(), aOut.Insert(), aOut.ColumnCount(), aOut.Table().Name);
        QByteArray bytes;
        while (read.Next()) {
            if (read.FieldCount() != aOut.ColumnCount())
                throw EPersistenceError(
                    QStringLiteral("%1 values in a row of %2 columns").arg(read.FieldCount()).arg(aOut.ColumnCount()));
            aOut.Digest().BeginRow();
            for (int c = 0; c < aOut.ColumnCount(); ++c)
                CopyServerValue(read, c, aOut.Type(c), writer, aOut.Digest(), aOut.Scratch(), bytes);
            aOut.Digest().EndRow();
            writer.EndRow();
            aOut.Counted();
        }
        writer.Finish();
    } catch (const EPersistenceError& e) {
        throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2").arg(aOut.Table().Name, e.Message()));
    }
}
