#include "fgTableHeader.h"

#include "fgError.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

extern "C" {
#include <paradox.h>
}

namespace {

// The common header of every Paradox file, then, in data tables of level 4
// and later, the data header; the field descriptions (type, size) follow.
constexpr int cCommonHeader = 0x58;
constexpr int cDataHeader = 0x20;
// Every data block starts with the numbers of the next and the previous
// block and the offset of its last record.
constexpr int cBlockHead = 6;
// An unencrypted table of level 4 and later holds this in the first key
// and its real key (0) in the data header.
constexpr quint32 cKeyInDataHeader = 0xFF00FF00u;

quint16 Word(const QByteArray& aBytes, int aAt)
{
    return quint16(quint8(aBytes[aAt]) | quint8(aBytes[aAt + 1]) << 8);
}

quint32 LongWord(const QByteArray& aBytes, int aAt)
{
    return quint32(Word(aBytes, aAt)) | quint32(Word(aBytes, aAt + 2)) << 16;
}

// The only size a field of aType can have, 0 for the types of free size.
int FixedSize(quint8 aType)
{
    switch (aType) {
    case pxfLogical: return 1;
    case pxfShort: return 2;
    case pxfDate:
    case pxfLong:
    case pxfTime:
    case pxfAutoInc: return 4;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp: return 8;
    default: return 0;
    }
}

QString TypeName(quint8 aType)
{
    switch (aType) {
    case pxfAlpha: return QStringLiteral("text");
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return QStringLiteral("memo");
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic: return QStringLiteral("binary");
    case pxfBCD: return QStringLiteral("BCD");
    case pxfBytes: return QStringLiteral("bytes");
    default: return QStringLiteral("number, date or logical");
    }
}

// Why a field of aType cannot be aSize in the header; empty when it can.
QString FieldFault(quint8 aType, quint8 aSize)
{
    if (const int fixed = FixedSize(aType))
        return aSize == fixed ? QString() : QStringLiteral("of %1 bytes where its type has %2").arg(aSize).arg(fixed);
    switch (aType) {
    case pxfAlpha:
    case pxfBytes:
        return aSize >= 1 ? QString() : QStringLiteral("of no bytes");
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
        // Ten bytes point into the blob file; the rest hold the leading part.
        return aSize >= 10 ? QString() : QStringLiteral("of %1 bytes, too short to point to its blob").arg(aSize);
    case pxfBCD:
        return aSize <= 32 ? QString() : QStringLiteral("of %1 digits where at most 32 fit").arg(aSize);
    default:
        return QStringLiteral("of an unknown type (%1)").arg(aType);
    }
}

class THeaderReader
{
public:
    THeaderReader(const QString& aFileName) : FFile(aFileName), FTable(QFileInfo(aFileName).completeBaseName()) {}

    TFirstGenTableHeader Read();

private:
    [[noreturn]] void NotATable() const
    {
        throw EFirstGenError(
            QStringLiteral("The table %1 of Quillary 1 cannot be opened: it is not a Paradox data table.").arg(FTable));
    }
    [[noreturn]] void Damaged(const QString& aWhy) const
    {
        throw EFirstGenError(QStringLiteral("The table %1 of Quillary 1 is damaged and cannot be read: %2.")
                                 .arg(FTable, aWhy));
    }
    QByteArray ReadAt(qint64 aAt, int aLength);
    void ReadFields(TFirstGenTableHeader& aHeader, const QByteArray& aHead, int aAt);
    void WalkBlocks(TFirstGenTableHeader& aHeader);

    QFile FFile;
    QString FTable;
};

QByteArray THeaderReader::ReadAt(qint64 aAt, int aLength)
{
    if (!FFile.seek(aAt))
        return {};
    return FFile.read(aLength);
}

TFirstGenTableHeader THeaderReader::Read()
{
    if (!FFile.open(QIODevice::ReadOnly))
        throw EFirstGenError(
            QStringLiteral("The table %1 of Quillary 1 cannot be opened: %2").arg(FTable, FFile.errorString()));
    const QByteArray head = ReadAt(0, cCommonHeader + cDataHeader);
    if (head.size() < cCommonHeader)
        NotATable();

    TFirstGenTableHeader header;
    header.RecordSize = Word(head, 0x00);
    header.HeaderSize = Word(head, 0x02);
    header.FileType = quint8(head[0x04]);
    header.BlockSize = quint8(head[0x05]) * 0x400;
    header.RecordCount = qint32(LongWord(head, 0x06));
    header.FileBlocks = Word(head, 0x0C);
    header.FirstBlock = Word(head, 0x0E);
    header.Version = quint8(head[0x39]);
    const int fieldCount = Word(head, 0x21);

    if (header.FileType != pxfFileTypIndexDB && header.FileType != pxfFileTypNonIndexDB)
        NotATable();
    if (header.Version < 3 || header.Version > 15)
        Damaged(QStringLiteral("its format level (%1) is unknown").arg(header.Version));
    if (header.BlockSize < 0x400 || header.BlockSize > 32 * 0x400)
        Damaged(QStringLiteral("its block size (%1 KB) is not one a table can have").arg(header.BlockSize / 0x400));
    if (header.RecordSize == 0 || header.RecordSize > header.BlockSize - cBlockHead)
        Damaged(QStringLiteral("its record size (%1 bytes) does not fit its blocks of %2 bytes")
                    .arg(header.RecordSize)
                    .arg(header.BlockSize));
    if (fieldCount == 0)
        Damaged(QStringLiteral("it has no fields"));

    // Levels 4 to 7 (format numbers 5 to 12) carry the data header; the
    // field descriptions follow whichever header is last.
    const bool dataHeader = header.Version >= 5 && header.Version <= 12;
    const int fieldsAt = dataHeader ? cCommonHeader + cDataHeader : cCommonHeader;
    if (head.size() < fieldsAt)
        Damaged(QStringLiteral("the file is too short for a table's header"));
    quint32 key = LongWord(head, 0x25);
    if (key == cKeyInDataHeader)
        key = dataHeader ? LongWord(head, 0x5C) : 1;
    header.Encrypted = key != 0;
    if (header.Encrypted)
        throw EFirstGenError(QStringLiteral("The table %1 of Quillary 1 cannot be read: it is protected by a "
                                            "password or damaged.")
                                 .arg(FTable));
    if (header.HeaderSize < fieldsAt + 2 * fieldCount)
        Damaged(QStringLiteral("its header of %1 bytes cannot hold its %2 fields").arg(header.HeaderSize).arg(fieldCount));
    ReadFields(header, ReadAt(fieldsAt, 2 * fieldCount), fieldCount);
    WalkBlocks(header);
    return header;
}

void THeaderReader::ReadFields(TFirstGenTableHeader& aHeader, const QByteArray& aDescriptions, int aCount)
{
    if (aDescriptions.size() < 2 * aCount)
        Damaged(QStringLiteral("the file is too short for a table's header"));
    int total = 0;
    for (int i = 0; i < aCount; ++i) {
        TFirstGenTableHeader::TField field;
        field.Type = quint8(aDescriptions[2 * i]);
        field.Size = quint8(aDescriptions[2 * i + 1]);
        const QString fault = FieldFault(field.Type, field.Size);
        if (!fault.isEmpty())
            Damaged(QStringLiteral("its field %1 (%2) is %3").arg(i + 1).arg(TypeName(field.Type), fault));
        total += field.Length();
        aHeader.Fields.append(field);
    }
    if (total != aHeader.RecordSize)
        Damaged(QStringLiteral("its fields take %1 bytes, but its records have %2").arg(total).arg(aHeader.RecordSize));
}

void THeaderReader::WalkBlocks(TFirstGenTableHeader& aHeader)
{
    const qint64 fileSize = FFile.size();
    if (aHeader.HeaderSize > fileSize ||
        (fileSize - aHeader.HeaderSize) / aHeader.BlockSize < aHeader.FileBlocks)
        Damaged(QStringLiteral("its header counts %1 blocks of %2 bytes, more than the file holds")
                    .arg(aHeader.FileBlocks)
                    .arg(aHeader.BlockSize));
    if (aHeader.RecordCount < 0)
        Damaged(QStringLiteral("its record count (%1) is negative").arg(aHeader.RecordCount));
    const int capacity = (aHeader.BlockSize - cBlockHead) / aHeader.RecordSize;
    QSet<int> seen;
    for (int block = aHeader.FirstBlock; block != 0;) {
        if (block > aHeader.FileBlocks)
            Damaged(QStringLiteral("its chain of blocks leads to block %1 of %2").arg(block).arg(aHeader.FileBlocks));
        if (seen.contains(block))
            Damaged(QStringLiteral("its chain of blocks comes back to block %1").arg(block));
        seen.insert(block);
        const QByteArray head =
            ReadAt(aHeader.HeaderSize + qint64(block - 1) * aHeader.BlockSize, cBlockHead);
        if (head.size() < cBlockHead)
            Damaged(QStringLiteral("its block %1 cannot be read").arg(block));
        // The offset of the last record, less than 0 in an empty block.
        const int lastOffset = qint16(Word(head, 4));
        const int records = lastOffset / aHeader.RecordSize + 1;
        if (lastOffset < -aHeader.RecordSize || records > capacity)
            Damaged(QStringLiteral("its block %1 claims more records than it can hold").arg(block));
        aHeader.RecordsInBlocks += records;
        block = Word(head, 0);
    }
    // pxlib reads as many records as the header counts: fewer would leave
    // the rest unread without a word.
    if (aHeader.RecordCount != aHeader.RecordsInBlocks)
        Damaged(QStringLiteral("it claims %1 records, but its blocks hold %2")
                    .arg(aHeader.RecordCount)
                    .arg(aHeader.RecordsInBlocks));
}

} // namespace

int TFirstGenTableHeader::TField::Length() const
{
    // pxlib keeps a BCD number in 17 bytes whatever its digits.
    return Type == pxfBCD ? 17 : Size;
}

TFirstGenTableHeader TFirstGenTableHeader::Check(const QString& aFileName)
{
    return THeaderReader(aFileName).Read();
}
