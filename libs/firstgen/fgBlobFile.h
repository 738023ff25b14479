#pragma once

// The blob file of a first-generation table: the .MB file beside the .DB
// file (same folder, same base name, the extension in any letter case) that
// holds every memo, binary and picture longer than its record holds.
//
// The file is a row of 4 KB blocks; the first is the file's header (block
// type 0). Every block starts with its type (a byte) and its size in 4 KB
// units (a word). A blob of more than 2 KB has a block of its own (type 2):
// after the size come the blob's length (longint) and modification number
// (word), and the bytes start at offset 9. Smaller blobs share a
// sub-allocated block (type 3) of one 4 KB unit: from offset 12 an index of
// 64 entries of five bytes (the data's offset from the block's start in
// 16-byte units, its length in 16-byte units rounded up, the modification
// number and the length modulo 16); an entry whose offset is 0 is free.
//
// A record points at its blob with ten bytes: the file offset of the block
// with the index entry's number in its low byte (255 for a block of its
// own), the blob's length, and the modification number. All numbers are
// little-endian.
//
// Every size read from the file or the record is checked against the file's
// size before anything is allocated or read, so that a damaged file gives a
// reason and never a huge allocation or a read outside the file.

#include <QByteArray>
#include <QFile>
#include <QString>

class TFirstGenBlobFile
{
public:
    static constexpr qint64 cBlockSize = 4096;
    static constexpr int cSubBlockHeader = 12;
    static constexpr int cSubBlockEntries = 64;
    static constexpr int cSubBlockEntrySize = 5;
    static constexpr int cChunk = 16;
    static constexpr int cSingleBlockHeader = 9;
    static constexpr unsigned cSingleBlockIndex = 0xFF;

    enum TBlockType : unsigned char { btHeader = 0, btSingle = 2, btSubAllocated = 3, btFree = 4 };

    // The blob file of the table aTableFile. A file that is missing, cannot
    // be opened or is no blob file is no error here: Read then answers why.
    explicit TFirstGenBlobFile(const QString& aTableFile);
    TFirstGenBlobFile(const TFirstGenBlobFile&) = delete;
    TFirstGenBlobFile& operator=(const TFirstGenBlobFile&) = delete;

    // The file found, empty when there is none.
    const QString& FileName() const { return FFileName; }

    // The blob that aPointer (the last ten bytes of a memo or blob field)
    // points at, whole. False, with the reason for the user in aWhy, when it
    // cannot be read.
    bool Read(const char* aPointer, QByteArray& aBlob, QString& aWhy);

    // The file name of the blob file of aTableFile, empty when there is none.
    static QString Find(const QString& aTableFile);
    // The blob's length that a record's pointer gives.
    static quint32 Length(const char* aPointer);

private:
    bool ReadAt(qint64 aOffset, qint64 aLength, QByteArray& aBytes);
    bool ReadSingle(qint64 aBlock, quint32 aLength, QByteArray& aBlob, QString& aWhy);
    bool ReadSubAllocated(qint64 aBlock, unsigned aIndex, quint32 aLength, QByteArray& aBlob, QString& aWhy);
    QString Where(qint64 aOffset) const;

    QString FTableName;
    QString FFileName;
    QFile FFile;
    qint64 FSize = 0;
    QString FProblem;
};
