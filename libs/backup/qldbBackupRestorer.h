#pragma once

// A restore of an archive into a database. Into a live database every
// entry comes out and is checked before the database is touched, then
// every table is replaced in one transaction (RestoreInPlace). For an
// embedded database of a data folder a new file is built beside the live
// one while the entries come out, and made durable (BuildNewFile); the
// caller swaps it for the live file. An archive that is refused, a cancel,
// or a failure at any point leaves the database as it was.

#include "qldbBackupArchive.h"
#include "qldbBackupLeftovers.h"
#include "qldbBackupProgress.h"

#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <memory>
#include <vector>

class TBroker;
struct TSecondaryIndex;

// The new database file a restore built beside a live SQLite file. It goes
// again, with anything the engine left beside it, unless it was kept (it
// replaced the live file).
class TRestoredFile
{
public:
    explicit TRestoredFile(const QString& aLiveFile);
    ~TRestoredFile();
    TRestoredFile(const TRestoredFile&) = delete;
    TRestoredFile& operator=(const TRestoredFile&) = delete;

    QString FileName() const { return fMade.fileName(); }
    void Keep() { fMade.setAutoRemove(false); }

private:
    QTemporaryFile fMade;
    TBackupWorkLock fWorking;
};

class TBackupRestorer
{
public:
    // aNewestModel: the newest model version an archive may come from.
    TBackupRestorer(TBroker* aBroker, double aNewestModel);

    TBackupProgress Progress;
    TBackupArchiveLimits Limits;
    // The fewest rows of each part in which a table filled by one statement
    // is checked on a worker of its own.
    qint64 CheckPartRows = 20000;
    // The fewest rows of a table whose primary key a restore in place on
    // PostgreSQL makes once the rows are in: one sorted build, where the
    // copy would insert each key into an index outgrowing the server's
    // memory.
    qint64 KeyLaterRows = 1000000;
    // Builds the model's tables and indexes in an emptied database (the
    // live one, or the new file); required.
    std::function<void(TBroker* aBroker)> BuildSchema;
    // Called before each table is restored, with its name.
    std::function<void(const QString& aTable)> OnBeforeRestoreTable;
    // A unique index that the restored rows break (a value they hold twice,
    // as a table whose index was dropped may hold them): when this is set,
    // the restore leaves it out, as an open of the database leaves it out
    // until the rows are mended, and tells its table and name here; else
    // the restore fails.
    std::function<void(const QString& aTable, const QString& aIndex)> OnUniqueIndexLeftOut;
    // Called in a restore in place, in its transaction, once every table is
    // in: what must not come back with the archive goes here.
    std::function<void(TBroker* aBroker)> BeforeCommit;

    // The manifest of an archive, checked (entries, names, sizes); raises
    // EkvBackupArchiveError.
    TBackupManifest ReadManifest(const QString& AZipFileName) const;

    // Replaces the live database's tables by the archive's.
    void RestoreInPlace(const QString& AZipFileName);
    // Builds the database of the archive in a new file beside the live
    // SQLite file aLiveFile, with its permissions, and waits until it is on
    // the disk.
    std::unique_ptr<TRestoredFile> BuildNewFile(const QString& AZipFileName, const QString& aLiveFile);

private:
    // Each table of the manifest in turn, told to aRestore(index).
    void ForEachTable(const TBackupManifest& aManifest, const std::function<void(int aIndex)>& aRestore);
    void FillNewFile(const QString& AZipFileName, const TBackupManifest& aManifest, const QString& aStaging,
                     const QString& aNewFile);
    // Makes again the indexes dropped while the rows went in.
    void MakeIndexesAgain(TBroker* aBroker, const std::vector<TSecondaryIndex>& aIndexes);

    TBroker* fBroker;
    double fNewestModel;
};

// Waits until what was written to a file (or a folder's list of names) is
// on the disk.
bool SyncToDisk(const QString& aPath);
