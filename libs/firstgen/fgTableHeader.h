#pragma once

// The header of a Paradox table and the chain of its data blocks, read from
// the file and checked before pxlib sees the table.
//
// pxlib trusts what a table's header says: it walks the chain of data
// blocks without bound (a chain that loops, or a damaged encryption key
// that turns the block heads into noise, holds it for ever), it reads
// records wherever the header's counts say they are, and the field sizes it
// hands back need not add up to the record. A first-generation table that
// was damaged on disk must be refused with a message, never read on that
// trust; Check does that once, when the table is opened.

#include <QString>
#include <QVector>

struct TFirstGenTableHeader
{
    struct TField
    {
        quint8 Type = 0;
        quint8 Size = 0; // in the header; a BCD field holds its digits here
        // The bytes of the field in the record.
        int Length() const;
    };

    int RecordSize = 0;
    int HeaderSize = 0;
    quint8 FileType = 0;
    int BlockSize = 0;
    qint32 RecordCount = 0;
    int FileBlocks = 0;
    int FirstBlock = 0;
    quint8 Version = 0;
    bool Encrypted = false;
    QVector<TField> Fields;
    // The records the data blocks of the chain hold.
    qint64 RecordsInBlocks = 0;

    // Reads the header of aFileName and walks its block chain; raises
    // EFirstGenError naming the table when the file cannot be a sound
    // Paradox data table: not such a file, encrypted, fields that do not
    // fill the record or have sizes their types cannot have, blocks beyond
    // the end of the file, a chain that leaves the file's blocks or comes
    // back on itself, a record count other than the records the blocks hold.
    static TFirstGenTableHeader Check(const QString& aFileName);
};
