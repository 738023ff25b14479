#pragma once

// One table of the first generation: a Paradox .DB file read through pxlib.
//
// Values come back as QVariant: alpha fields as QString (decoded from the
// table's code page), short, long and auto-increment fields as qint32,
// number and currency fields as double, logical fields as bool, dates as
// QDate, times as QTime, timestamps as QDateTime; an empty field is a null
// QVariant.
//
// A value no field of ours can hold (a number that is not a number or is
// infinite, a date outside the years 1 to 9999) is not handed on: reading
// that field by name raises EFirstGenError naming the field, the record and
// the table, so that the caller refuses the row. The rest of the record
// reads as usual. A number read as a whole number or as an amount that it
// cannot be is refused the same way.
//
// Memo text: the record holds the first field size - 10 bytes of a memo,
// which is the whole memo when it is that short; a longer memo is read whole
// from the table's blob file (TFirstGenBlobFile, our own reader: pxlib's
// blob-file functions crash in the version we build on). When the blob file
// is missing or damaged, the part in the record is all there is: the record
// tells which of its memos were cut and why (MemoCut, MemoCutReason), and
// the table tells its memo-cut handler, so that a caller can log it. Binary
// and graphic blobs come back as their bytes, the same way.
//
// The rows are read one at a time on request; the filters below walk the
// table and keep only the matching rows, so that a detail table of many
// rows is never held whole.

#include "kvCurrency.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

struct px_doc;
class TFirstGenBlobFile;

enum class TFirstGenFieldType { Alpha, Date, Short, Long, Currency, Number, Logical, Memo, Blob, Time, Timestamp,
                                AutoInc, Other };

struct TFirstGenField
{
    QString Name;
    TFirstGenFieldType Type = TFirstGenFieldType::Other;
    int Size = 0;
};

// A memo or blob that could not be read whole: the table's name, the
// record (0-based), the field, the bytes in the record that were read, and
// the reason for the user.
struct TFirstGenMemoCut
{
    QString Table;
    int Record = 0;
    QString Field;
    int Held = 0;
    QString Reason;
};
using TFirstGenMemoCutHandler = std::function<void(const TFirstGenMemoCut& aCut)>;

class TFirstGenRecord
{
public:
    TFirstGenRecord() = default;
    // aMemoCut: the reason of each field (by index) that was cut; aFaults:
    // why each field (by index) whose value could not be read holds none;
    // aTable and aRecord (0-based) name the record in the errors.
    TFirstGenRecord(std::shared_ptr<const QStringList> aNames, QVector<QVariant> aValues,
                    QHash<int, QString> aMemoCut, QHash<int, QString> aFaults = {}, QString aTable = QString(),
                    int aRecord = -1);

    // The value of a field by name (case-insensitive, as the first generation
    // named its fields); a field the table lacks is a null QVariant. Raises
    // EFirstGenError for a field whose value could not be read.
    QVariant Value(const QString& aField) const;
    // The same by position; a null QVariant past the last field.
    QVariant ValueAt(int aIndex) const;
    QString Text(const QString& aField) const { return Value(aField).toString(); }
    // A number field rounded half away from zero (as Qt's conversion
    // rounds); raises EFirstGenError when it is beyond qint32.
    qint32 Int(const QString& aField) const { return WholeNumber(aField, Value(aField), false); }
    qint32 IntAt(int aIndex) const;
    // A number field cut to its whole part; raises EFirstGenError when that
    // is beyond qint32.
    qint32 Truncated(const QString& aField) const { return WholeNumber(aField, Value(aField), true); }
    double Float(const QString& aField) const { return Value(aField).toDouble(); }
    // An amount, rounded to four decimals; raises EFirstGenError naming the
    // field for a value no amount can hold.
    Currency Money(const QString& aField) const { return AmountOf(aField, Value(aField)); }
    Currency MoneyAt(int aIndex) const;
    bool Bool(const QString& aField) const { return Value(aField).toBool(); }
    bool HasField(const QString& aField) const { return IndexOf(aField) >= 0; }
    // Raises EFirstGenError: aField of this record cannot be read, aWhy.
    [[noreturn]] void Refuse(const QString& aField, const QString& aWhy) const;
    // True when the memo field's text went on beyond the part in the record
    // and the rest could not be read.
    bool MemoCut(const QString& aField) const { return FMemoCut.contains(IndexOf(aField)); }
    QString MemoCutReason(const QString& aField) const { return FMemoCut.value(IndexOf(aField)); }
    // Every value in field order, a field that could not be read as null.
    const QVector<QVariant>& Values() const { return FValues; }

private:
    int IndexOf(const QString& aField) const;
    QVariant Checked(int aIndex) const;
    qint32 WholeNumber(const QString& aField, const QVariant& aValue, bool aTruncate) const;
    Currency AmountOf(const QString& aField, const QVariant& aValue) const;
    QString NameAt(int aIndex) const { return FNames ? FNames->value(aIndex) : QString(); }

    std::shared_ptr<const QStringList> FNames;
    QVector<QVariant> FValues;
    QHash<int, QString> FMemoCut;
    QHash<int, QString> FFaults;
    QString FTable;
    int FRecord = -1;
};

class TFirstGenTable
{
public:
    // Opens aFileName; raises EFirstGenError naming the table when it is
    // missing, not a regular file (a pipe or a device would hold the read
    // for ever) or not a Paradox table.
    explicit TFirstGenTable(const QString& aFileName);
    ~TFirstGenTable();
    TFirstGenTable(const TFirstGenTable&) = delete;
    TFirstGenTable& operator=(const TFirstGenTable&) = delete;

    const QString& FileName() const { return FFileName; }
    // The table's name: its file name without the extension.
    const QString& Name() const { return FName; }
    const QVector<TFirstGenField>& Fields() const { return FFields; }
    int CodePage() const { return FCodePage; }
    int RecordCount() const;
    // Told of every memo or blob a record read cut short (each time the
    // record is read).
    void SetMemoCutHandler(TFirstGenMemoCutHandler aHandler) { FMemoCutHandler = std::move(aHandler); }

    // The record at aIndex (0 .. RecordCount() - 1); raises EFirstGenError
    // outside.
    TFirstGenRecord Record(int aIndex) const;
    // Every record in file order.
    void ForEach(const std::function<void(const TFirstGenRecord&)>& aVisit) const;
    // The records for which aKeep answers true, in file order.
    QVector<TFirstGenRecord> Select(const std::function<bool(const TFirstGenRecord&)>& aKeep) const;
    // The detail rows of one master: those whose aField equals aValue.
    QVector<TFirstGenRecord> Detail(const QString& aField, const QVariant& aValue) const;
    // Every record grouped by the text of aField, in file order within each
    // group: the detail rows of many masters in one pass over the table.
    QHash<QString, QVector<TFirstGenRecord>> GroupBy(const QString& aField) const;
    // The first record whose aField equals aValue; false when none.
    bool Lookup(const QString& aField, const QVariant& aValue, TFirstGenRecord& aRecord) const;

private:
    // aFault: why the field's bytes give no value we can hold.
    QVariant Decode(int aField, char* aData, QString& aCut, QString& aFault) const;
    // The bytes of a memo or blob field: from the record when it holds them
    // all, else from the blob file; aCut is the reason when only the part
    // in the record could be read.
    QByteArray BlobBytes(const char* aData, int aSize, QString& aCut) const;

    QString FFileName;
    // The table's name (the file's, without its ending), which every
    // record read carries for the messages about its fields.
    QString FName;
    px_doc* FDoc = nullptr;
    // The last message pxlib reported for the table.
    mutable QString FPxError;
    QVector<TFirstGenField> FFields;
    std::shared_ptr<const QStringList> FNames;
    QVector<int> FOffsets;
    int FRecordSize = 0;
    int FCodePage = 0;
    // Opened when the first record needs it.
    mutable std::unique_ptr<TFirstGenBlobFile> FBlobs;
    TFirstGenMemoCutHandler FMemoCutHandler;
};
