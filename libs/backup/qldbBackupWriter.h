#pragma once

// A backup of a live database into an archive: every table read in one
// read transaction (so from the same moment), each through its engine's
// table source into its entry, the entries packed and checked by a pool of
// workers while the next table is read, then the manifest and the entries
// written into the archive, which replaces an earlier one of its name only
// once it is complete. On a large single-user file with write-ahead
// logging, helpers whose read transactions begin at the same moment fill
// the large tables while the backup's own connection reads the others.

#include "qldbBackupProgress.h"

#include <QString>

class TBroker;
class TPersistentModel;

class TBackupWriter
{
public:
    // aModel names the tables and gives their columns' logical types;
    // aModelVersion goes into the manifest.
    TBackupWriter(TBroker* aBroker, const TPersistentModel* aModel, double aModelVersion);

    TBackupProgress Progress;
    // The fewest rows of each part in which a table filled by one statement
    // is checked on a worker of its own.
    qint64 CheckPartRows = 20000;
    // The fewest rows of a table that a helper fills on a connection of its
    // own while the next tables are read (a single-user file with
    // write-ahead logging).
    qint64 HelperRows = 10000;
    // The smallest file that helpers read: on a smaller one their
    // connections cost more than they save.
    qint64 HelperFileBytes = qint64(32) * 1024 * 1024;
    // A check-out file: the archive's system settings say "checked out",
    // the database's never do. The mark is made in the transaction the
    // tables are read in, which is rolled back afterwards, so the archive
    // holds the mark and every table of one moment and no other connection
    // ever sees the mark. Needs a broker outside any transaction.
    bool CheckedOutCopy = false;

    // Writes the archive; with aExcludeFileAttachments the attachment
    // tables are written empty.
    void Write(const QString& aZipFileName, bool aExcludeFileAttachments = false);

private:
    TBroker* fBroker;
    const TPersistentModel* fModel;
    double fModelVersion;
};
