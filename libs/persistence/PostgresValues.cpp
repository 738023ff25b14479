/*
 * Turns Qt values into the parallel arrays libpq takes, and libpq's text results back into Qt
 * values. On the way out, PgNumberedSql numbers the placeholders and TPgValues stores bytes, null
 * marks, formats and lengths by position until Values gathers the pointers. On the way back,
 * PgColumnType picks a Qt type from the column's type number and PgResultValue parses the text to
 * suit, so the two must change together. The results must have been asked for in text form.
 */
#include "PostgresValues.h"

#include "BrokerText.h"
#include "PersistenceError.h"
#include "SqlStatements.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include <libpq-fe.h>

namespace {

// The server's fixed numbers of the types whose values are more than text.
enum : Oid {
    kBoolType = 16,
    kByteaType = 17,
    kInt8Type = 20,
    kInt2Type = 21,
    kInt4Type = 23,
    kOidType = 26,
    kXidType = 28,
    kCidType = 29,
    kXid8Type = 5069,
    kFloat4Type = 700,
    kFloat8Type = 701,
    kDateType = 1082,
    kTimeType = 1083,
    kTimestampType = 1114,
    kTimestampTzType = 1184,
    kTimeTzType = 1266,
    kNumericType = 1700,
};

// A date, time or date-time in the server's ISO text as Qt holds it; where
// Qt would hold another value or none ('infinity', a year before Christ or
// past 9999, the time 24:00, an offset in seconds), the server's text
// itself: never an invalid date, which reads as no date, nor a wrong one.
QVariant ServerDateOrTime(int aType, const QByteArray& aText)
{
    const QString text = QString::fromLatin1(aText);
    // Holds for dates, times and date-times alike, so '0044-03-15 BC' and '24:00:00' skip the
    // parsing below.
    if (aText.endsWith(" BC") || aText.startsWith("24:"))
        return text;
    if (aType == QMetaType::QDate) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // A date with a four-digit year has exactly 10 characters; '10000-01-01' has 11 and stays
        // text, whatever the parser made of its start.
        if (date.isValid() && aText.size() == 10)
            return date;
    } else if (aType == QMetaType::QTime) {
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        if (time.isValid())
            return time;
    } else {
        QString iso = text;
        // The server puts a space between date and time: '2024-05-01 12:30:00' has it at index 10.
        // A five-digit year shifts it to 11, so such a text is left alone.
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
        // A text with an offset is converted to the same moment in local time; one without is
        // taken as local time already.
        if (when.isValid())
            return when.timeSpec() == Qt::LocalTime ? when : when.toLocalTime();
    }
    return text;
}

} // namespace

TPgValues::TPgValues(const QVariantList& aValues)
{
    Resize(int(aValues.size()));
    for (int i = 0; i < aValues.size(); ++i)
        Set(i, aValues[i]);
}

void TPgValues::Resize(int aCount)
{
    const size_t n = size_t(aCount);
    fValues.assign(n, QByteArray());
    fNull.assign(n, 1);
    fFormats.assign(n, 0);
    fLengths.assign(n, 0);
    fPointers.assign(n, nullptr);
}

void TPgValues::Set(int aIndex, const QVariant& aValue, bool aCheck)
{
    const size_t i = size_t(aIndex);
    // A negative index becomes a huge size_t, so this one test drops an index out of range on
    // either side.
    if (i >= fValues.size())
        return;
    QByteArray& value = fValues[i];
    // Back to text, since an earlier Set at this position may have left the binary format.
    fFormats[i] = 0;
    fNull[i] = aValue.isNull();
    if (fNull[i]) {
        value.clear();
        fLengths[i] = 0;
        return;
    }
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        value = static_cast<const QString*>(aValue.constData())->toUtf8();
        break;
    case QMetaType::Bool:
        value = aValue.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        value = QByteArray::number(aValue.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        value = QByteArray::number(aValue.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = aValue.toDouble();
        if (std::isnan(d))
            value = QByteArrayLiteral("NaN");
        else if (std::isinf(d))
            value = d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        else // the shortest text that reads back as the same double
            value = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
    }
    case QMetaType::QByteArray:
        value = aValue.toByteArray();
        // Binary: libpq then goes by fLengths, so NUL bytes pass. For values sent as text it
        // ignores the length.
        fFormats[i] = 1;
        break;
    case QMetaType::QDate:
        value = aValue.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        value = aValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
        break;
    default:
        value = aValue.toString().toUtf8();
    }
    // libpq reads a value sent as text only up to its first NUL.
    if (fFormats[i] == 0 && (aCheck || aValue.metaType().id() != QMetaType::QString))
        BrokerCheckNul(QByteArrayView(value), [&] { return QStringLiteral("The value %1").arg(aIndex + 1); });
    fLengths[i] = int(value.size());
}

const char* const* TPgValues::Values()
{
    // Gathered anew on each call, because Set may have moved the bytes. A null pointer means NULL
    // to libpq, while an empty text keeps a real pointer and arrives as an empty text.
    for (size_t i = 0; i < fValues.size(); ++i)
        fPointers[i] = fNull[i] ? nullptr : fValues[i].constData();
    return fPointers.data();
}

QByteArray PgText(const QString& aText, const QString& aWhat)
{
    BrokerCheckNul(aText, aWhat);
    return aText.toUtf8();
}

QByteArray PgNumberedSql(const QString& aSql, int* aCount)
{
    QString sql;
    sql.reserve(aSql.size() + 16);
    // Where the part of aSql not copied yet begins. For 'a = ? AND b = ?' it goes from 0 to 5 to
    // 15, giving 'a = $1 AND b = $2' and n = 2. A '?' inside a quoted text is no placeholder and
    // is copied along with the text around it.
    qsizetype copied = 0;
    int n = 0;
    ForEachSqlCode(aSql, TSqlDialect::PostgreSQL, [&](qsizetype i) {
        if (aSql.at(i) != QLatin1Char('?'))
            return;
        sql += QStringView(aSql).mid(copied, i - copied);
        sql += QLatin1Char('$') + QString::number(++n);
        copied = i + 1;
    });
    sql += QStringView(aSql).mid(copied);
    if (aCount)
        *aCount = n;
    return PgText(sql, QStringLiteral("The statement"));
}

QMetaType PgColumnType(const pg_result* aResult, int aColumn, bool aExactNumbers)
{
    switch (PQftype(aResult, aColumn)) {
    case kBoolType:
        return QMetaType::fromType<bool>();
    case kInt8Type:
        return QMetaType::fromType<qlonglong>();
    case kInt2Type:
    case kInt4Type:
        return QMetaType::fromType<int>();
    // Unsigned: an object or transaction number past 2^31 is no negative
    // number (nor, read as a signed one, 0).
    case kOidType:
    case kXidType:
    case kCidType:
        return QMetaType::fromType<uint>();
    case kXid8Type:
        return QMetaType::fromType<qulonglong>();
    case kNumericType:
        return aExactNumbers ? QMetaType::fromType<QString>() : QMetaType::fromType<double>();
    case kFloat4Type:
    case kFloat8Type:
        return QMetaType::fromType<double>();
    case kDateType:
        return QMetaType::fromType<QDate>();
    case kTimeType:
    case kTimeTzType:
        return QMetaType::fromType<QTime>();
    case kTimestampType:
    case kTimestampTzType:
        return QMetaType::fromType<QDateTime>();
    case kByteaType:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

QVariant PgResultValue(const pg_result* aResult, int aRow, int aColumn, bool aExactNumbers)
{
    const QMetaType type = PgColumnType(aResult, aColumn, aExactNumbers);
    // Tested first because PQgetvalue gives an empty string for NULL, which would read as 0 or
    // false. The null returned still carries the column's type.
    if (PQgetisnull(aResult, aRow, aColumn))
        return QVariant(type);
    const char* value = PQgetvalue(aResult, aRow, aColumn);
    // Points into the result without copying, so nothing returned may share it; each branch below
    // builds a value of its own.
    const QByteArray bytes = QByteArray::fromRawData(value, PQgetlength(aResult, aRow, aColumn));
    switch (type.id()) {
    case QMetaType::Bool:
        return bytes == "t";
    case QMetaType::LongLong:
        return bytes.toLongLong();
    case QMetaType::Int:
        return bytes.toInt();
    case QMetaType::UInt:
        return bytes.toUInt();
    case QMetaType::ULongLong:
        return bytes.toULongLong();
    case QMetaType::Double: {
        bool ok = false;
        const double d = bytes.toDouble(&ok);
        if (ok)
            return d;
        if (bytes == "NaN")
            return std::nan("");
        if (bytes == "Infinity" || bytes == "-Infinity")
            return bytes.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
        return QVariant(type);
    }
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return ServerDateOrTime(type.id(), bytes);
    case QMetaType::QByteArray: {
        size_t length = 0;
        // The bytes come as escaped text: '\x4100' becomes the two bytes 41 and 00. They may hold
        // a NUL, so their number comes from the call. The buffer is libpq's and is copied before
        // PQfreemem releases it.
        unsigned char* unescaped = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        const QByteArray data(reinterpret_cast<const char*>(unescaped), qsizetype(length));
        PQfreemem(unescaped);
        return data;
    }
    default:
        return QString::fromUtf8(bytes);
    }
}

QVariant PgShownValue(const pg_result* aResult, int aRow, int aColumn, bool aIsoDates)
{
    const QMetaType type = PgColumnType(aResult, aColumn);
    const bool dateOrTime = type.id() == QMetaType::QDate || type.id() == QMetaType::QTime
        || type.id() == QMetaType::QDateTime;
    // In another date style '01/05/2024' may put the day or the month first, so such a text is not
    // parsed.
    if (aIsoDates || !dateOrTime)
        return PgResultValue(aResult, aRow, aColumn);
    // The null is typed as text, to match the texts the column gives here.
    if (PQgetisnull(aResult, aRow, aColumn))
        return QVariant(QMetaType::fromType<QString>());
    return QString::fromUtf8(PQgetvalue(aResult, aRow, aColumn), PQgetlength(aResult, aRow, aColumn));
}

void TPgResultClear::operator()(pg_result* aResult) const
{
    PQclear(aResult);
}

void PgDrainResults(pg_conn* aConnection, const std::function<void(TPgResultPtr&)>& aEach)
{
    // libpq is ready for the next statement only once PQgetResult has returned null, so the loop
    // goes on past failed results too. A result that aEach does not move out is cleared at the end
    // of its turn.
    while (TPgResultPtr result{PQgetResult(aConnection)})
        if (aEach)
            aEach(result);
}

QString PgErrorText(pg_conn* aConnection, const pg_result* aResult)
{
    // The result's own message comes first, as the connection's changes with later commands.
    // trimmed() drops the line break libpq ends a message with.
    QString text = QString::fromUtf8(aResult ? PQresultErrorMessage(aResult) : "").trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(aConnection)).trimmed();
    return text;
}
