/*
 * Splits the row check of one table's entry into jobs by rowid range and queues them beside the
 * job that packs it. Each check job writes to its own slot, and the job that finishes last merges
 * the slots.
 */
#include "qldbBackedUpTable.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <numeric>

void TBackedUpTable::Start(QThreadPool& aWorkers, const std::atomic<bool>& aStop, qint64 aPartRows)
{
    // The first part and the last are open-ended.
    const qint64 rows = Table.Rows;
    const int parts = Filled && !CheckedAsFilled
        ? int(std::clamp<qint64>(rows / std::max<qint64>(aPartRows, 1), 1, aWorkers.maxThreadCount()))
        : 0;
    fParts.clear();
    fParts.resize(size_t(parts));
    if (!CheckedAsFilled)
        Read = TEntryRows();
    // Set before a job is queued, with one more for the pack, so that the count cannot reach zero
    // early.
    fJobsLeft = parts + 1;
    for (int p = 0; p < parts; ++p) {
        // With 10 rows in 3 parts the ranges are up to 3, 4 to 6, and from 7 on.
        const qint64 first = p == 0 ? std::numeric_limits<qint64>::min() : 1 + rows * p / parts;
        const qint64 last = p == parts - 1 ? std::numeric_limits<qint64>::max() : rows * (p + 1) / parts;
        aWorkers.start([this, p, first, last, &aStop] { CheckPart(p, first, last, aStop); });
    }
    aWorkers.start([this, &aStop] {
        if (!aStop)
            Entry->Pack();
        JobDone();
    });
}

void TBackedUpTable::CheckPart(int aPart, qint64 aFirst, qint64 aLast, const std::atomic<bool>& aStop)
{
    std::vector<int> all(Table.EntryColumns.size());
    std::iota(all.begin(), all.end(), 0);
    fParts[size_t(aPart)] = ReadEntryRows(Entry->File, Table.EntryColumns, all, IsNeutralValue, aStop, aFirst, aLast);
    JobDone();
}

void TBackedUpTable::JobDone()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last job.
    if (fJobsLeft.fetch_sub(1) != 1)
        return;
    for (const TEntryRows& p : fParts)
        Read.Add(p);
    if (Filled && Read.Readable && Read.Passed) {
        Rows = Read.Rows;
        ContentSha256 = Read.Digest.Hex();
    }
    QFile::remove(Entry->File);
}
