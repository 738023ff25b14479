#pragma once

// One table of the first generation: a Paradox .DB file read through pxlib.
//
// Values come back as QVariant: alpha fields as QString (decoded from the
// table's code page), short, long and auto-increment fields as qint32,
// number and currency fields as double, logical fields as bool, dates as
// QDate, times as QTime, timestamps as QDateTime; an empty field is a null
// QVariant.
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
    // aMemoCut: the reason of each field (by index) that was cut.
    TFirstGenRecord(std::shared_ptr<const QStringList> aNames, QVector<QVariant> aValues,
                    QHash<int, QString> aMemoCut);

    // The value of a field by name (case-insensitive, as the first generation
    // named its fields); a field the table lacks is a null QVariant.
    QVariant Value(const QString& aField) const;
    QString Text(const QString& aField) const { return Value(aField).toString(); }
    qint32 Int(const QString& aField) const { return Value(aField).toInt(); }
    double Float(const QString& aField) const { return Value(aField).toDouble(); }
    bool Bool(const QString& aField) const { return Value(aField).toBool(); }
    bool HasField(const QString& aField) const { return IndexOf(aField) >= 0; }
    // True when the memo field's text went on beyond the part in the record
    // and the rest could not be read.
    bool MemoCut(const QString& aField) const { return FMemoCut.contains(IndexOf(aField)); }
    QString MemoCutReason(const QString& aField) const { return FMemoCut.value(IndexOf(aField)); }
    const QVector<QVariant>& Values() const { return FValues; }

private:
    int IndexOf(const QString& aField) const;

    std::shared_ptr<const QStringList> FNames;
    QVector<QVariant> FValues;
    QHash<int, QString> FMemoCut;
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
    QVariant Decode(int aField, char* aData, QString& aCut) const;
    // The bytes of a memo or blob field: from the record when it holds them
    // all, else from the blob file; aCut is the reason when only the part
    // in the record could be read.
    QByteArray BlobBytes(const char* aData, int aSize, QString& aCut) const;

    QString FFileName;
    px_doc* FDoc = nullptr;
    QVector<TFirstGenField> FFields;
    std::shared_ptr<const QStringList> FNames;
    QVector<int> FOffsets;
    int FRecordSize = 0;
    int FCodePage = 0;
    // Opened when the first record needs it.
    mutable std::unique_ptr<TFirstGenBlobFile> FBlobs;
    TFirstGenMemoCutHandler FMemoCutHandler;
};
