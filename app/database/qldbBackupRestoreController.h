#pragma once

// Backup and restore of the open database, on either engine, through an
// archive of our own: a zip file holding "manifest.json" and one entry
// "tables/<Table>.sqlite" per table of the database.
//
// Each table entry is a small SQLite file that describes itself: its table
// "columns" (position, name, logical type) and its table "data" with the
// rows, every value in an engine-neutral form by its logical type (money as
// a count of ten-thousandths, date-times as ISO-8601 text, booleans as 0
// or 1). So an archive made from one engine restores into the other.
//
// The manifest names the format, the model version, the engine, the time
// (UTC) and, per table, its entry, its row count, the SHA-256 of the entry's
// bytes and the SHA-256 of its rows in a canonical order (the same rows give
// the same content checksum whichever engine they came from).
//
// A backup is written under a temporary name beside the target and replaces
// an earlier archive of that name only when it is complete. A restore into
// an embedded (SQLite) database of a data folder builds a new database file
// beside the live one, checking each entry of the archive as it comes out,
// and renames it over the live file once it is complete and on the disk.
// Elsewhere a restore reads and checks the whole archive before it touches
// the database, then replaces every table in one transaction. An archive
// that is refused, a cancel, or a failure at any point leaves the database
// as it was.

#include "kvError.h"
#include "qldbBackupArchive.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBroker;
class TDM_DB;

// Progress of a backup or restore: a message (empty: keep the one shown), a
// percentage (-1: keep the bar) and a flag the callback sets to cancel.
using TqlOnBackupRestoreProgressEvent =
    std::function<void(const QString& AMessage, int AProgressPercentage, bool& AAbort)>;

class TBackupRestoreControllerDM
{
public:
    explicit TBackupRestoreControllerDM(TDM_DB* aDatabase);
    // Works on a broker's database alone (as the multi-user server does on
    // its own): a restore builds the tables from the model and does not
    // reconnect anything.
    explicit TBackupRestoreControllerDM(TBroker* aBroker);

    // On a database of a multi-user server whose service is connected, the
    // server writes and reads the archives itself (the station sends and
    // fetches the file); with false, the station reads and writes the
    // tables over SQL.
    bool UseServerArchives = true;
    // Bytes of an archive per request to the server.
    qint32 ServerChunkBytes = 4 * 1024 * 1024;

    // Writes the archive; with aExcludeFileAttachments the attachment
    // tables are written empty.
    void Backup(const QString& AZipFileName, bool aExcludeFileAttachments = false);
    // Replaces the database's tables by the archive's.
    void Restore(const QString& AZipFileName);

    TqlOnBackupRestoreProgressEvent OnProgress;
    TqlOnBackupRestoreProgressEvent OnItemProgress;

    // Restores an archive as the database of a data folder while no
    // database is open (a database the folder holds is replaced).
    static void RestoreIntoFolder(const QString& AZipFileName, const QString& aFolder,
                                  const TqlOnBackupRestoreProgressEvent& aProgress);

    // The manifest of an archive, checked (entries, names, sizes); raises
    // EkvBackupArchiveError.
    static TBackupManifest ReadManifest(const QString& AZipFileName);

    // Limits an archive must keep: the largest table entry, and the most an
    // entry above 1 MiB may grow when it is unpacked.
    qint64 MaxEntryBytes = qint64(64) * 1024 * 1024 * 1024;
    qint64 MaxCompressionRatio = 1000;

    // The fewest rows of each part in which a table filled by one statement
    // is checked on a worker of its own (tests make it small).
    qint64 CheckPartRows = 20000;

    // For tests: called before each table is restored, with its name (a
    // throw there fails the restore half-way).
    std::function<void(const QString& aTable)> OnBeforeRestoreTable;

private:
    void Report(const TqlOnBackupRestoreProgressEvent& aEvent, const QString& aMessage, int aPercent);
    bool ThroughServer() const;
    TBackupArchiveLimits Limits() const
    {
        TBackupArchiveLimits limits;
        limits.MaxEntryBytes = MaxEntryBytes;
        limits.MaxCompressionRatio = MaxCompressionRatio;
        return limits;
    }
    void BackupThroughServer(const QString& AZipFileName, bool aExcludeFileAttachments);
    void RestoreThroughServer(const QString& AZipFileName);
    // Every entry out into aStaging and checked.
    void ExtractAll(const QString& AZipFileName, const TBackupManifest& aManifest, const QString& aStaging);
    // The tables of the database replaced in one transaction on its
    // connection, from the checked entries in aStaging.
    void RestoreInPlace(const QString& AZipFileName, const TBackupManifest& aManifest, const QString& aStaging);
    // An embedded database's file replaced by a new one built beside it.
    void RestoreIntoNewFile(const QString& AZipFileName, const TBackupManifest& aManifest, const QString& aStaging);

    TDM_DB* fDatabase = nullptr;
    TBroker* fBroker = nullptr;
};
