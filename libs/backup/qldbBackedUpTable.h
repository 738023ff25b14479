#pragma once

// One table of a backup on its way into the archive: its entry is packed
// by a worker while the next table is read, and an entry that one
// statement filled without checking its rows is checked meanwhile, in
// parts of its rows on other workers.

#include "qldbBackupArchive.h"
#include "qldbBackupEntry.h"
#include "qldbTableSources.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QThreadPool;

class TBackedUpTable
{
public:
    TTableToBackUp Table;
    qint64 Rows = 0;
    QString ContentSha256;
    std::unique_ptr<TPackedEntry> Entry;
    // One statement filled the entry: its rows are checked by the workers,
    // unless the filler checked them as they went in.
    bool Filled = false;
    bool CheckedAsFilled = false;
    // What the filler's check found, or the checked parts put together
    // once every job is done.
    TEntryRows Read;

    // Queues the check of the parts (aPartRows rows or more each, by rowid)
    // and then the pack on aWorkers; aStop ends them early.
    void Start(QThreadPool& aWorkers, const std::atomic<bool>& aStop, qint64 aPartRows);
    // Whether the workers found the entry's rows as the row-by-row copy
    // writes them (always so for an entry written row by row).
    bool Checked() const { return !Filled || (Read.Readable && Read.Passed); }

private:
    void CheckPart(int aPart, qint64 aFirst, qint64 aLast, const std::atomic<bool>& aStop);
    // Once every job is done: the rows' count and checksum, and the entry
    // file goes (the packed copy is the one the archive takes).
    void JobDone();

    std::vector<TEntryRows> fParts;
    std::atomic<int> fJobsLeft{0};
};
