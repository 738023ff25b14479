#pragma once

// The values of a backup in their engine-neutral form, by logical type:
// money as a count of ten-thousandths, date-times as ISO-8601 text,
// booleans as 0 or 1; and their way into a table entry, each added to the
// row's checksum as it goes.

#include "qldbBackupEntry.h"

#include <QByteArray>
#include <QVariant>

#include <sqlite3.h>

class TBroker;

// A value of a live database in its neutral form.
QVariant Neutral(const QVariant& aValue, TColumnType aType);
// A neutral value as the target engine binds it.
QVariant Bound(const TBroker* aBroker, const QVariant& aValue, TColumnType aType);

// Parameter aIndex (from 1) of an entry's insert, as a target of the
// values of a row.
struct TStatementTarget
{
    sqlite3_stmt* Statement;
    int Index;
    void Null() { sqlite3_bind_null(Statement, Index); }
    void Integer(qint64 aValue) { sqlite3_bind_int64(Statement, Index, aValue); }
    void Double(double aValue) { sqlite3_bind_double(Statement, Index, aValue); }
    void Text(const QByteArray& aUtf8) { TEntryFile::BindText(Statement, Index, aUtf8); }
    void Blob(const QByteArray& aBytes)
    {
        sqlite3_bind_blob64(Statement, Index, aBytes.isNull() ? "" : aBytes.constData(), sqlite3_uint64(aBytes.size()),
                            SQLITE_TRANSIENT);
    }
};

// Puts a whole number into a target and adds it, as its digits, to the
// row's checksum.
template <typename TTarget>
void PutWhole(TTarget& aTo, qint64 aValue, TRowsDigest& aDigest)
{
    aTo.Integer(aValue);
    aDigest.AddWhole(aValue);
}

// Puts a neutral value into a target (an entry's insert, or the rows a
// writer thread inserts) and adds it to the row's checksum.
template <typename TTarget>
void PutNeutral(TTarget& aTo, const QVariant& aValue, TRowsDigest& aDigest, QByteArray& aScratch)
{
    if (aValue.isNull()) {
        aTo.Null();
        aDigest.AddValue('N', nullptr, 0);
        return;
    }
    switch (aValue.typeId()) {
    case QMetaType::QByteArray: {
        const auto& b = *static_cast<const QByteArray*>(aValue.constData());
        aTo.Blob(b);
        aDigest.AddValue('B', b);
        return;
    }
    case QMetaType::LongLong: {
        PutWhole(aTo, *static_cast<const qlonglong*>(aValue.constData()), aDigest);
        return;
    }
    case QMetaType::Double:
        aTo.Double(*static_cast<const double*>(aValue.constData()));
        aScratch = aValue.toString().toUtf8();
        aDigest.AddValue('V', aScratch);
        return;
    case QMetaType::QString:
        aScratch = QStringView(*static_cast<const QString*>(aValue.constData())).toUtf8();
        break;
    default:
        aScratch = aValue.toString().toUtf8();
        break;
    }
    aTo.Text(aScratch);
    aDigest.AddValue('V', aScratch);
}

// Binds a neutral value as parameter aIndex (from 1) of an entry's insert
// and adds it to the row's checksum.
void PutValue(sqlite3_stmt* aStatement, int aIndex, const QVariant& aValue, TRowsDigest& aDigest, QByteArray& aScratch);
// Column aColumn of a SQLite row (an entry's or the live table's) as a
// value, in the types the engine keeps it in.
QVariant ColumnValue(sqlite3_stmt* aStatement, int aColumn);
// A text of an entry that any engine keeps as it is: UTF-8 without a NUL
// character or an encoded surrogate.
bool IsPlainText(const char* aUtf8, int aBytes);
