#pragma once

// One table of the first generation: a Paradox .DB file read through pxlib.
//
// Values come back as QVariant: alpha fields as QString (decoded from the
// table's code page), short, long and auto-increment fields as qint32,
// number and currency fields as double, logical fields as bool, dates as
// QDate, times as QTime, timestamps as QDateTime; an empty field is a null
// QVariant.
//
// Memo text: only the part held in the record itself is read (the first
// field size - 10 bytes, which is the whole memo when it is that short). The
// rest of a longer memo lives in the table's .MB file, which this reader
// never opens: pxlib's blob-file functions crash in the version we build
// on. A record tells which of its memos were cut (MemoCut), so a caller can
// log it. Binary and graphic blobs come back as their in-record bytes, the
// same way.
//
// The rows are read one at a time on request; the filters below walk the
// table and keep only the matching rows, so that a detail table of many
// rows is never held whole.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

struct px_doc;

enum class TFirstGenFieldType { Alpha, Date, Short, Long, Currency, Number, Logical, Memo, Blob, Time, Timestamp,
                                AutoInc, Other };

struct TFirstGenField
{
    QString Name;
    TFirstGenFieldType Type = TFirstGenFieldType::Other;
    int Size = 0;
};

class TFirstGenRecord
{
public:
    TFirstGenRecord() = default;
    TFirstGenRecord(std::shared_ptr<const QStringList> aNames, QVector<QVariant> aValues, QSet<int> aMemoCut);

    // The value of a field by name (case-insensitive, as the first generation
    // named its fields); a field the table lacks is a null QVariant.
    QVariant Value(const QString& aField) const;
    QString Text(const QString& aField) const { return Value(aField).toString(); }
    qint32 Int(const QString& aField) const { return Value(aField).toInt(); }
    double Float(const QString& aField) const { return Value(aField).toDouble(); }
    bool Bool(const QString& aField) const { return Value(aField).toBool(); }
    bool HasField(const QString& aField) const { return IndexOf(aField) >= 0; }
    // True when the memo field's text went on beyond the part in the record.
    bool MemoCut(const QString& aField) const { return FMemoCut.contains(IndexOf(aField)); }
    const QVector<QVariant>& Values() const { return FValues; }

private:
    int IndexOf(const QString& aField) const;

    std::shared_ptr<const QStringList> FNames;
    QVector<QVariant> FValues;
    QSet<int> FMemoCut;
};

class TFirstGenTable
{
public:
    // Opens aFileName; raises EFirstGenError naming the table when it is
    // missing or not a Paradox table.
    explicit TFirstGenTable(const QString& aFileName);
    ~TFirstGenTable();
    TFirstGenTable(const TFirstGenTable&) = delete;
    TFirstGenTable& operator=(const TFirstGenTable&) = delete;

    const QString& FileName() const { return FFileName; }
    const QVector<TFirstGenField>& Fields() const { return FFields; }
    int CodePage() const { return FCodePage; }
    int RecordCount() const;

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
    QVariant Decode(int aField, char* aData, bool& aCut) const;

    QString FFileName;
    px_doc* FDoc = nullptr;
    QVector<TFirstGenField> FFields;
    std::shared_ptr<const QStringList> FNames;
    QVector<int> FOffsets;
    int FRecordSize = 0;
    int FCodePage = 0;
};
