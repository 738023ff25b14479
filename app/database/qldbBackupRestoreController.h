#pragma once

// Backup and restore of the open database, on either engine, as the
// station's commands ask for them: through the multi-user server when it
// keeps the database, else by the backup engine (libs/backup) on the
// database's own connection. The archive is a zip file of our own holding
// "manifest.json" and one entry "tables/<Table>.sqlite" per table of the
// database.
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
// as it was. A unique index that the archive's rows break (names repeated
// in a list) is left out, as an open leaves it out, and the next open of
// the database tells the user.

#include "kvError.h"
#include "qldbBackupArchive.h"
#include "qldbBackupProgress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBackupRestorer;
class TBroker;
class TDM_DB;
class TSqliteBroker;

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
    // Writes a check-out file: an archive whose system settings say
    // "checked out", while the database's own never do (TBackupWriter's
    // CheckedOutCopy, on the server when it keeps the database).
    void CheckOut(const QString& AZipFileName);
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
    TBackupProgress Progress() const { return {OnProgress, OnItemProgress}; }
    bool ThroughServer() const;
    void Write(const QString& AZipFileName, bool aExcludeFileAttachments, bool aCheckOut);
    void BackupThroughServer(const QString& AZipFileName, bool aExcludeFileAttachments, bool aCheckOut);
    void RestoreThroughServer(const QString& AZipFileName);
    // An embedded database's file replaced by a new one built beside it.
    void RestoreIntoNewFile(TBackupRestorer& aRestorer, const QString& AZipFileName, const TSqliteBroker& aLive);
    // The broker worked on: the database's current one (raises when it is
    // closed), or the one the controller was made on.
    TBroker* Broker() const;

    TDM_DB* fDatabase = nullptr;
    // Only for a controller made on a broker alone.
    TBroker* fBroker = nullptr;
};
