#include "fgTable.h"

#include "fgBlobFile.h"
#include "fgCodePage.h"
#include "fgError.h"
#include "fgTableHeader.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>

extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// pxlib reports its errors through a handler, given the table's own
// place for the last message (no thread-local storage: a plug-in links
// this reader, and a library loaded at run time would hold it as dynamic
// storage, which the sanitizers' leak check misreads at the program's end).
void PxErrorHandler(pxdoc_t*, int, const char* aMessage, void* aLastError)
{
    *static_cast<QString*>(aLastError) = QString::fromLocal8Bit(aMessage);
}

// pxlib's memory, handed out zeroed: it fills its index of the data blocks
// only as far as the chain of blocks goes, and a table whose header counts
// more blocks than the chain links would otherwise leave it reading the
// rest of that index uninitialised.
void* PxAlloc(pxdoc_t*, size_t aSize, const char*)
{
    return calloc(1, aSize ? aSize : 1);
}

void* PxRealloc(pxdoc_t*, void* aMemory, size_t aSize, const char*)
{
    return realloc(aMemory, aSize);
}

void PxFree(pxdoc_t*, void* aMemory)
{
    free(aMemory);
}

TFirstGenFieldType TypeOf(char aType)
{
    switch (aType) {
    case pxfAlpha: return TFirstGenFieldType::Alpha;
    case pxfDate: return TFirstGenFieldType::Date;
    case pxfShort: return TFirstGenFieldType::Short;
    case pxfLong: return TFirstGenFieldType::Long;
    case pxfCurrency: return TFirstGenFieldType::Currency;
    case pxfNumber: return TFirstGenFieldType::Number;
    case pxfLogical: return TFirstGenFieldType::Logical;
    case pxfMemoBLOb: case pxfFmtMemoBLOb: return TFirstGenFieldType::Memo;
    case pxfBLOb: case pxfGraphic: case pxfOLE: return TFirstGenFieldType::Blob;
    case pxfTime: return TFirstGenFieldType::Time;
    case pxfTimestamp: return TFirstGenFieldType::Timestamp;
    case pxfAutoInc: return TFirstGenFieldType::AutoInc;
    default: return TFirstGenFieldType::Other;
    }
}

// Paradox counts days from 1 January of the year 1 (day 1); the Julian day
// of that date is 1721426.
constexpr qint64 cParadoxDayZero = 1721425;

// The date of Paradox day aDay; false outside the years 1 to 9999, the
// dates our databases keep (and a day count a cast could not hold).
bool ParadoxDate(double aDay, QDate& aDate)
{
    static const qint64 first = QDate(1, 1, 1).toJulianDay() - cParadoxDayZero;
    static const qint64 last = QDate(9999, 12, 31).toJulianDay() - cParadoxDayZero;
    if (!(aDay >= double(first) && aDay <= double(last)))
        return false;
    aDate = QDate::fromJulianDay(qint64(aDay) + cParadoxDayZero);
    return true;
}

const QString cDateOutOfRange = QStringLiteral("its date is not within the years 1 to 9999");

// Why aValue is no number a field of ours can hold; empty when it is one.
QString NumberFault(double aValue)
{
    if (std::isnan(aValue))
        return QStringLiteral("it is not a number");
    if (std::isinf(aValue))
        return QStringLiteral("it is infinite");
    return {};
}

// Paradox numbers are big-endian with the sign bit flipped (negative
// doubles have every bit inverted); a field of zero bytes is empty.
bool AllZero(const char* aData, int aLen)
{
    for (int i = 0; i < aLen; ++i)
        if (aData[i] != 0)
            return false;
    return true;
}

QVariant ParadoxInteger(const char* aData, int aLen)
{
    if (AllZero(aData, aLen))
        return {};
    quint64 v = static_cast<unsigned char>(aData[0]) ^ 0x80u;
    for (int i = 1; i < aLen; ++i)
        v = (v << 8) | static_cast<unsigned char>(aData[i]);
    // Sign-extend from aLen bytes.
    const int shift = 64 - 8 * aLen;
    return QVariant(qint32(qint64(v << shift) >> shift));
}

QVariant ParadoxDouble(const char* aData)
{
    if (AllZero(aData, 8))
        return {};
    unsigned char bytes[8];
    const bool positive = (static_cast<unsigned char>(aData[0]) & 0x80) != 0;
    for (int i = 0; i < 8; ++i) {
        const auto b = static_cast<unsigned char>(aData[i]);
        bytes[7 - i] = positive ? (i == 0 ? b ^ 0x80 : b) : static_cast<unsigned char>(~b);
    }
    double v = 0;
    memcpy(&v, bytes, 8);
    return v;
}

} // namespace

// --- TFirstGenRecord

TFirstGenRecord::TFirstGenRecord(std::shared_ptr<const QStringList> aNames, QVector<QVariant> aValues,
                                 QHash<int, QString> aMemoCut, QHash<int, QString> aFaults, QString aTable,
                                 int aRecord)
    : FNames(std::move(aNames)), FValues(std::move(aValues)), FMemoCut(std::move(aMemoCut)),
      FFaults(std::move(aFaults)), FTable(std::move(aTable)), FRecord(aRecord)
{
}

void TFirstGenRecord::Refuse(const QString& aField, const QString& aWhy) const
{
    const QString why = aWhy.endsWith(QLatin1Char('.')) ? aWhy : aWhy + QLatin1Char('.');
    if (FTable.isEmpty())
        throw EFirstGenError(QStringLiteral("The field %1 cannot be read: %2").arg(aField, why));
    throw EFirstGenError(QStringLiteral("The field %1 of record %2 of the table %3 of Quillary 1 cannot be read: %4")
                             .arg(aField)
                             .arg(FRecord + 1)
                             .arg(FTable, why));
}

QVariant TFirstGenRecord::Checked(int aIndex) const
{
    if (const auto fault = FFaults.constFind(aIndex); fault != FFaults.constEnd())
        Refuse(NameAt(aIndex), *fault);
    return FValues.at(aIndex);
}

Currency TFirstGenRecord::AmountOf(const QString& aField, const QVariant& aValue) const
{
    try {
        return Currency::FromDouble(aValue.toDouble());
    } catch (const EkvCurrencyError& e) {
        Refuse(aField, e.Message());
    }
}

Currency TFirstGenRecord::MoneyAt(int aIndex) const
{
    return AmountOf(NameAt(aIndex), ValueAt(aIndex));
}

qint32 TFirstGenRecord::WholeNumber(const QString& aField, const QVariant& aValue, bool aTruncate) const
{
    if (aValue.typeId() != QMetaType::Double)
        return aValue.toInt();
    const double value = aValue.toDouble();
    const double whole = aTruncate ? std::trunc(value) : std::round(value);
    constexpr auto low = std::numeric_limits<qint32>::min();
    constexpr auto high = std::numeric_limits<qint32>::max();
    if (!(whole >= double(low) && whole <= double(high)))
        Refuse(aField, QStringLiteral("%1 is not a whole number from %2 to %3").arg(value).arg(low).arg(high));
    return qint32(whole);
}

qint32 TFirstGenRecord::IntAt(int aIndex) const
{
    if (aIndex < 0 || aIndex >= FValues.size())
        return 0;
    return WholeNumber(NameAt(aIndex), Checked(aIndex), false);
}

int TFirstGenRecord::IndexOf(const QString& aField) const
{
    if (!FNames)
        return -1;
    for (int i = 0; i < FNames->size(); ++i)
        if (FNames->at(i).compare(aField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TFirstGenRecord::Value(const QString& aField) const
{
    const int i = IndexOf(aField);
    return i < 0 ? QVariant() : Checked(i);
}

QVariant TFirstGenRecord::ValueAt(int aIndex) const
{
    return aIndex >= 0 && aIndex < FValues.size() ? Checked(aIndex) : QVariant();
}

// --- TFirstGenTable

TFirstGenTable::TFirstGenTable(const QString& aFileName)
    : FFileName(aFileName), FName(QFileInfo(aFileName).completeBaseName())
{
    const QFileInfo info(aFileName);
    const QString& table = FName;
    if (!info.exists())
        throw EFirstGenError(QStringLiteral("The table %1 of Quillary 1 was not found (%2).").arg(table, aFileName));
    // Opening a pipe waits for a writer, and a device never ends.
    if (!info.isFile())
        throw EFirstGenError(
            QStringLiteral("The table %1 of Quillary 1 cannot be opened: it is not a regular file.").arg(table));
    // pxlib believes the header; a damaged one is refused before it reads
    // a block.
    TFirstGenTableHeader::Check(aFileName);
    FDoc = PX_new3(PxErrorHandler, PxAlloc, PxRealloc, PxFree, &FPxError);
    if (!FDoc)
        throw EFirstGenError(QStringLiteral("Out of memory opening the table %1 of Quillary 1.").arg(table));
    if (PX_open_file(FDoc, QFile::encodeName(aFileName).constData()) < 0) {
        PX_delete(FDoc);
        FDoc = nullptr;
        throw EFirstGenError(QStringLiteral("The table %1 of Quillary 1 cannot be opened: %2")
                                 .arg(table, FPxError.isEmpty() ? QStringLiteral("not a Paradox table") : FPxError));
    }
    FCodePage = FDoc->px_head->px_doscodepage;
    FRecordSize = PX_get_recordsize(FDoc);
    const int count = PX_get_num_fields(FDoc);
    const pxfield_t* fields = PX_get_fields(FDoc);
    QStringList names;
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        TFirstGenField field;
        field.Name = fgDecodeText(QByteArray(fields[i].px_fname), FCodePage);
        field.Type = TypeOf(fields[i].px_ftype);
        field.Size = fields[i].px_flen;
        FFields.append(field);
        FOffsets.append(offset);
        names.append(field.Name);
        offset += field.Size;
    }
    FNames = std::make_shared<const QStringList>(names);
    // Decode reads every field within the record's buffer.
    if (offset != FRecordSize) {
        PX_close(FDoc);
        PX_delete(FDoc);
        FDoc = nullptr;
        throw EFirstGenError(QStringLiteral("The table %1 of Quillary 1 is damaged and cannot be read: its fields "
                                            "take %2 bytes, but its records have %3.")
                                 .arg(table)
                                 .arg(offset)
                                 .arg(FRecordSize));
    }
}

TFirstGenTable::~TFirstGenTable()
{
    if (FDoc) {
        PX_close(FDoc);
        PX_delete(FDoc);
    }
}

int TFirstGenTable::RecordCount() const
{
    return PX_get_num_records(FDoc);
}

QByteArray TFirstGenTable::BlobBytes(const char* aData, int aSize, QString& aCut) const
{
    // The last ten bytes point into the blob file (offset, length,
    // modification number); before them the record holds the leading part.
    if (aSize <= 10)
        return {};
    const int leader = aSize - 10;
    const quint32 total = TFirstGenBlobFile::Length(aData + leader);
    if (total <= quint32(leader))
        return QByteArray(aData, int(total));
    if (!FBlobs)
        FBlobs = std::make_unique<TFirstGenBlobFile>(FFileName);
    QByteArray whole;
    if (FBlobs->Read(aData + leader, whole, aCut))
        return whole;
    return QByteArray(aData, leader);
}

QVariant TFirstGenTable::Decode(int aField, char* aData, QString& aCut, QString& aFault) const
{
    const TFirstGenField& field = FFields.at(aField);
    const int len = field.Size;
    switch (field.Type) {
    case TFirstGenFieldType::Alpha: {
        const int n = int(strnlen(aData, size_t(len)));
        if (n == 0)
            return {};
        return fgDecodeText(QByteArray(aData, n), FCodePage);
    }
    case TFirstGenFieldType::Short:
    case TFirstGenFieldType::Long:
    case TFirstGenFieldType::AutoInc:
        return ParadoxInteger(aData, len);
    case TFirstGenFieldType::Number:
    case TFirstGenFieldType::Currency: {
        const QVariant number = ParadoxDouble(aData);
        if (!number.isNull())
            aFault = NumberFault(number.toDouble());
        return aFault.isEmpty() ? number : QVariant();
    }
    case TFirstGenFieldType::Logical: {
        const auto b = static_cast<unsigned char>(aData[0]);
        return b == 0 ? QVariant() : QVariant((b & 0x7F) != 0);
    }
    case TFirstGenFieldType::Date: {
        const QVariant days = ParadoxInteger(aData, len);
        if (days.isNull())
            return {};
        QDate date;
        if (!ParadoxDate(days.toDouble(), date)) {
            aFault = cDateOutOfRange;
            return {};
        }
        return date;
    }
    case TFirstGenFieldType::Time: {
        const QVariant ms = ParadoxInteger(aData, len);
        return ms.isNull() ? QVariant() : QVariant(QTime::fromMSecsSinceStartOfDay(ms.toInt()));
    }
    case TFirstGenFieldType::Timestamp: {
        const QVariant stamp = ParadoxDouble(aData);
        if (stamp.isNull())
            return {};
        // Milliseconds from the start of day 0.
        const double v = stamp.toDouble();
        aFault = NumberFault(v);
        if (!aFault.isEmpty())
            return {};
        const double days = std::floor(v / 86400000.0);
        QDate date;
        if (!ParadoxDate(days, date)) {
            aFault = cDateOutOfRange;
            return {};
        }
        const auto ms = qint64(v - days * 86400000.0);
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
    }
    case TFirstGenFieldType::Memo:
    case TFirstGenFieldType::Blob: {
        const QByteArray bytes = BlobBytes(aData, len, aCut);
        if (bytes.isEmpty())
            return {};
        if (field.Type == TFirstGenFieldType::Blob)
            return bytes;
        return fgDecodeText(bytes, FCodePage);
    }
    case TFirstGenFieldType::Other:
        break;
    }
    return {};
}

TFirstGenRecord TFirstGenTable::Record(int aIndex) const
{
    if (aIndex < 0 || aIndex >= RecordCount())
        throw EFirstGenError(QStringLiteral("Record %1 of the table %2 of Quillary 1 does not exist.")
                                 .arg(aIndex)
                                 .arg(FName));
    QByteArray buffer(FRecordSize, '\0');
    if (!PX_get_record(FDoc, aIndex, buffer.data()))
        throw EFirstGenError(QStringLiteral("Record %1 of the table %2 of Quillary 1 cannot be read: %3")
                                 .arg(aIndex)
                                 .arg(FName, FPxError));
    QVector<QVariant> values;
    values.reserve(FFields.size());
    QHash<int, QString> cut;
    QHash<int, QString> faults;
    for (int i = 0; i < FFields.size(); ++i) {
        QString why;
        QString fault;
        values.append(Decode(i, buffer.data() + FOffsets.at(i), why, fault));
        if (!fault.isEmpty())
            faults.insert(i, fault);
        if (why.isEmpty())
            continue;
        cut.insert(i, why);
        if (FMemoCutHandler)
            FMemoCutHandler({Name(), aIndex, FFields.at(i).Name, FFields.at(i).Size - 10, why});
    }
    return TFirstGenRecord(FNames, std::move(values), std::move(cut), std::move(faults), Name(), aIndex);
}

void TFirstGenTable::ForEach(const std::function<void(const TFirstGenRecord&)>& aVisit) const
{
    const int count = RecordCount();
    for (int i = 0; i < count; ++i)
        aVisit(Record(i));
}

QVector<TFirstGenRecord> TFirstGenTable::Select(const std::function<bool(const TFirstGenRecord&)>& aKeep) const
{
    QVector<TFirstGenRecord> kept;
    ForEach([&](const TFirstGenRecord& aRecord) {
        if (aKeep(aRecord))
            kept.append(aRecord);
    });
    return kept;
}

QVector<TFirstGenRecord> TFirstGenTable::Detail(const QString& aField, const QVariant& aValue) const
{
    return Select([&](const TFirstGenRecord& aRecord) { return aRecord.Value(aField) == aValue; });
}

QHash<QString, QVector<TFirstGenRecord>> TFirstGenTable::GroupBy(const QString& aField) const
{
    QHash<QString, QVector<TFirstGenRecord>> groups;
    ForEach([&](const TFirstGenRecord& aRecord) { groups[aRecord.Text(aField)].append(aRecord); });
    return groups;
}

bool TFirstGenTable::Lookup(const QString& aField, const QVariant& aValue, TFirstGenRecord& aRecord) const
{
    const int count = RecordCount();
    for (int i = 0; i < count; ++i) {
        TFirstGenRecord record = Record(i);
        if (record.Value(aField) == aValue) {
            aRecord = std::move(record);
            return true;
        }
    }
    return false;
}
