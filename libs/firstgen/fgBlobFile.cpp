#include "fgBlobFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

quint32 Le(const char* aData, int aBytes)
{
    quint32 v = 0;
    for (int i = aBytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(aData[i]);
    return v;
}

} // namespace

TFirstGenBlobFile::TFirstGenBlobFile(const QString& aTableFile)
    : FTableName(QFileInfo(aTableFile).completeBaseName()), FFileName(Find(aTableFile))
{
    if (FFileName.isEmpty()) {
        FProblem = QStringLiteral("the blob file %1.MB is missing").arg(FTableName);
        return;
    }
    FFile.setFileName(FFileName);
    const QString name = QFileInfo(FFileName).fileName();
    if (!FFile.open(QIODevice::ReadOnly)) {
        FProblem = QStringLiteral("the blob file %1 cannot be opened: %2").arg(name, FFile.errorString());
        return;
    }
    FSize = FFile.size();
    QByteArray header;
    if (!ReadAt(0, 3, header) || static_cast<unsigned char>(header.at(0)) != btHeader)
        FProblem = QStringLiteral("the file %1 is no blob file").arg(name);
}

QString TFirstGenBlobFile::Find(const QString& aTableFile)
{
    const QFileInfo table(aTableFile);
    const QString wanted = table.completeBaseName() + QStringLiteral(".mb");
    const QDir folder = table.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

quint32 TFirstGenBlobFile::Length(const char* aPointer)
{
    return Le(aPointer + 4, 4);
}

QString TFirstGenBlobFile::Where(qint64 aOffset) const
{
    return QStringLiteral("offset %1 of the blob file %2").arg(aOffset).arg(QFileInfo(FFileName).fileName());
}

bool TFirstGenBlobFile::ReadAt(qint64 aOffset, qint64 aLength, QByteArray& aBytes)
{
    // Checked before the buffer is made: a length from a damaged file never
    // allocates more than the file holds.
    if (aOffset < 0 || aLength < 0 || aOffset > FSize || aLength > FSize - aOffset)
        return false;
    if (!FFile.seek(aOffset))
        return false;
    aBytes = FFile.read(aLength);
    return aBytes.size() == aLength;
}

bool TFirstGenBlobFile::Read(const char* aPointer, QByteArray& aBlob, QString& aWhy)
{
    if (!FProblem.isEmpty()) {
        aWhy = FProblem;
        return false;
    }
    const quint32 pointer = Le(aPointer, 4);
    const quint32 length = Length(aPointer);
    const qint64 block = pointer & ~quint32(0xFF);
    const unsigned index = pointer & 0xFF;
    if (length > FSize) {
        aWhy = QStringLiteral("the blob's length (%1 bytes) is more than the blob file %2 holds")
                   .arg(length)
                   .arg(QFileInfo(FFileName).fileName());
        return false;
    }
    if (block == 0 || block % cBlockSize != 0 || block >= FSize) {
        aWhy = QStringLiteral("the record points past the end or into the header of the blob file (%1)")
                   .arg(Where(block));
        return false;
    }
    QByteArray head;
    if (!ReadAt(block, 3, head)) {
        aWhy = QStringLiteral("the block at %1 cannot be read").arg(Where(block));
        return false;
    }
    const auto type = static_cast<unsigned char>(head.at(0));
    if (type == btSingle && index == cSingleBlockIndex)
        return ReadSingle(block, length, aBlob, aWhy);
    if (type == btSubAllocated && index < unsigned(cSubBlockEntries))
        return ReadSubAllocated(block, index, length, aBlob, aWhy);
    if (type == btSingle || type == btSubAllocated || type == btHeader || type == btFree)
        aWhy = QStringLiteral("the record points into the wrong block (type %1, entry %2) at %3")
                   .arg(type)
                   .arg(index)
                   .arg(Where(block));
    else
        aWhy = QStringLiteral("the block at %1 is of an unknown type (%2)").arg(Where(block)).arg(type);
    return false;
}

bool TFirstGenBlobFile::ReadSingle(qint64 aBlock, quint32 aLength, QByteArray& aBlob, QString& aWhy)
{
    QByteArray head;
    if (!ReadAt(aBlock, cSingleBlockHeader, head)) {
        aWhy = QStringLiteral("the block at %1 is cut short").arg(Where(aBlock));
        return false;
    }
    const qint64 units = Le(head.constData() + 1, 2);
    const quint32 stored = Le(head.constData() + 3, 4);
    if (stored != aLength || cSingleBlockHeader + qint64(aLength) > units * cBlockSize) {
        aWhy = QStringLiteral("the record points into the wrong block (a blob of %1 bytes, not %2) at %3")
                   .arg(stored)
                   .arg(aLength)
                   .arg(Where(aBlock));
        return false;
    }
    if (!ReadAt(aBlock + cSingleBlockHeader, aLength, aBlob)) {
        aWhy = QStringLiteral("the blob at %1 runs past the end of the file").arg(Where(aBlock));
        return false;
    }
    return true;
}

bool TFirstGenBlobFile::ReadSubAllocated(qint64 aBlock, unsigned aIndex, quint32 aLength, QByteArray& aBlob,
                                         QString& aWhy)
{
    QByteArray entry;
    if (!ReadAt(aBlock + cSubBlockHeader + qint64(aIndex) * cSubBlockEntrySize, cSubBlockEntrySize, entry)) {
        aWhy = QStringLiteral("the block at %1 is cut short").arg(Where(aBlock));
        return false;
    }
    const qint64 start = qint64(static_cast<unsigned char>(entry.at(0))) * cChunk;
    const qint64 chunks = static_cast<unsigned char>(entry.at(1));
    const qint64 indexEnd = cSubBlockHeader + cSubBlockEntries * cSubBlockEntrySize;
    // A free entry, data inside the index, or a length the entry's chunks do
    // not hold: the record's pointer does not belong to this entry.
    if (start < indexEnd || (qint64(aLength) + cChunk - 1) / cChunk != chunks || start + aLength > cBlockSize) {
        aWhy = QStringLiteral("the record points into the wrong block (entry %1 does not hold %2 bytes) at %3")
                   .arg(aIndex)
                   .arg(aLength)
                   .arg(Where(aBlock));
        return false;
    }
    if (!ReadAt(aBlock + start, aLength, aBlob)) {
        aWhy = QStringLiteral("the blob at %1 runs past the end of the file").arg(Where(aBlock + start));
        return false;
    }
    return true;
}
