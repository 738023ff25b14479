#pragma once

// What a data folder's database file holds, learned by reading only: the
// sizes of the file and of the write-ahead log beside it, the file's first
// bytes and, for an SQLite file, its tables, read where they lie without a
// lock, a journal, a "-shm" index or a change of journal mode (a log that
// holds bytes is read into memory). Nothing is made, changed or removed,
// beside the file or in the temporary folder, so that a file that is not a
// database of ours stays as it was until the user agrees to build one in
// it. A file that is a link is looked at where it leads.

#include <QString>
#include <QStringList>

#include <functional>

enum class TkvDatabaseFileKind {
    None,         // no database file and no write-ahead log holding bytes
    Database,     // an SQLite file that holds a database of ours
    Empty,        // a file of 0 bytes
    EmptyWithLog, // a file of 0 bytes, or none, beside a write-ahead log that holds bytes
    NoTables,     // an SQLite file without tables
    OtherTables,  // an SQLite file whose tables are not a database of ours
    NotADatabase, // a file that is no SQLite database
    Unreadable,   // an SQLite file whose tables cannot be read
    Link,         // a link to what holds no database of ours, or to nothing
};

struct TkvDatabaseFileCheck
{
    TkvDatabaseFileKind Kind = TkvDatabaseFileKind::None;
    // The file, absolute, in the system's notation.
    QString File;
    // Whether it exists (of a link: whether what it leads to exists).
    bool FileExists = false;
    // Of a link: where it points, in the system's notation.
    QString LinkTarget;
    // The bytes of the write-ahead log beside it.
    qint64 LogBytes = 0;
    // Of an SQLite file: its tables and views, sorted.
    QStringList Tables;
    // Why the tables could not be read.
    QString Error;

    // Whether building a database in the file is a question for the user;
    // the other kinds but None and Database are refused.
    bool MayAskToBuild() const;
    // What is wrong with the file, in one or two sentences naming it (empty
    // for None and Database).
    QString Description() const;
    // The question before a database is built in the file.
    QString BuildQuestion() const;
    // Why the connect does not open the file: a refusal, or, when
    // MayAskToBuild, why a quiet connect does not ask.
    QString Refusal() const;
};

// Whether tables of a file make a database of ours.
using TkvHoldsDatabase = std::function<bool(const QStringList& aTables)>;

// Looks at aFile (which need not exist) and the write-ahead log beside it.
TkvDatabaseFileCheck kvCheckDatabaseFile(const QString& aFile, const TkvHoldsDatabase& aHoldsDatabase);
