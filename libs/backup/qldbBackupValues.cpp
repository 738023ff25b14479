#include "qldbBackupValues.h"

#include "Broker.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUtf8StringView>

#include <cstring>

QVariant Neutral(const QVariant& aValue, TColumnType aType)
{
    if (aValue.isNull())
        return QVariant();
    switch (aType) {
    case TColumnType::Text: return aValue.toString();
    case TColumnType::Integer: return aValue.toLongLong();
    case TColumnType::Float: return aValue.toDouble();
    case TColumnType::Money: return TBroker::ReadMoney(aValue).Raw();
    case TColumnType::Boolean: {
        const QString t = aValue.toString().toLower();
        return qlonglong(t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t") ? 1 : 0);
    }
    case TColumnType::DateTime: {
        QDateTime d = aValue.toDateTime();
        if (!d.isValid())
            d = QDateTime::fromString(aValue.toString(), Qt::ISODateWithMs);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : aValue.toString();
    }
    case TColumnType::Blob: return aValue.toByteArray();
    }
    return aValue;
}

// A neutral value as the target engine binds it.
QVariant Bound(const TBroker* aBroker, const QVariant& aValue, TColumnType aType)
{
    if (aValue.isNull())
        return QVariant();
    switch (aType) {
    case TColumnType::Text: return aValue.toString();
    case TColumnType::Integer: return aValue.toLongLong();
    case TColumnType::Float: return aValue.toDouble();
    case TColumnType::Money: return aBroker->BindCurrency(aValue.toLongLong());
    case TColumnType::Boolean: return aBroker->BindBoolean(aValue.toLongLong() != 0);
    case TColumnType::DateTime: {
        const QString text = aValue.toString();
        const QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (d.isValid())
            return aBroker->BindDateTime(d);
        // A date-time the server holds and the program cannot ('infinity',
        // a year past 9999, a date before Christ) goes back as the text it
        // was backed up as, which the engine reads as what it was; any other
        // text that is no date goes back as none.
        static const QRegularExpression server(QStringLiteral(
            "^(-?infinity|\\d{5,}-\\d\\d-\\d\\d([T ][0-9:.]+)?|\\d{4}-\\d\\d-\\d\\d([T ][0-9:.]+)? BC)$"));
        return server.match(text).hasMatch() ? QVariant(text) : aBroker->BindDateTime(QDateTime());
    }
    case TColumnType::Blob: return aValue.toByteArray();
    }
    return aValue;
}


// Binds a neutral value as parameter aIndex (from 1) of an entry's insert
// and adds it to the row's checksum.
void PutValue(sqlite3_stmt* aStatement, int aIndex, const QVariant& aValue, TRowsDigest& aDigest, QByteArray& aScratch)
{
    TStatementTarget to{aStatement, aIndex};
    PutNeutral(to, aValue, aDigest, aScratch);
}

// Column aColumn of a SQLite row (an entry's or the live table's) as a
// value, in the types the engine keeps it in.
QVariant ColumnValue(sqlite3_stmt* aStatement, int aColumn)
{
    switch (sqlite3_column_type(aStatement, aColumn)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(aStatement, aColumn)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(aStatement, aColumn));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aStatement, aColumn));
        const int bytes = sqlite3_column_bytes(aStatement, aColumn);
        if (QUtf8StringView(text, bytes).isValidUtf8())
            return QVariant(QString::fromUtf8(text, bytes));
        const auto* wide = static_cast<const char16_t*>(sqlite3_column_text16(aStatement, aColumn));
        return QVariant(
            QString::fromUtf16(wide, sqlite3_column_bytes16(aStatement, aColumn) / int(sizeof(char16_t))));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(aStatement, aColumn));
        return QVariant(QByteArray(data, sqlite3_column_bytes(aStatement, aColumn)));
    }
    default: return QVariant();
    }
}

// A text of an entry that any engine keeps as it is: UTF-8 without a NUL
// character or an encoded surrogate (byte 0xED leads the only sequences
// that could hold one, so such texts take the long way and its checks).
bool IsPlainText(const char* aUtf8, int aBytes)
{
    return std::memchr(aUtf8, 0, size_t(aBytes)) == nullptr && std::memchr(aUtf8, 0xED, size_t(aBytes)) == nullptr
        && QUtf8StringView(aUtf8, aBytes).isValidUtf8();
}
