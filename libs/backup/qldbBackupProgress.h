#pragma once

// How a backup or restore tells its progress and learns of a cancel.

#include <QString>

#include <functional>

// Progress of a backup or restore: a message (empty: keep the one shown), a
// percentage (-1: keep the bar) and a flag the callback sets to cancel.
using TqlOnBackupRestoreProgressEvent =
    std::function<void(const QString& AMessage, int AProgressPercentage, bool& AAbort)>;

// The two lines of progress of a backup or restore: the step (a table) and
// the work within it.
struct TBackupProgress
{
    TqlOnBackupRestoreProgressEvent OnProgress;
    TqlOnBackupRestoreProgressEvent OnItemProgress;

    // Each tells its callback, if any; a cancel raises EkvSilentAbort.
    void Step(const QString& aMessage, int aPercent) const;
    void Item(int aPercent, const QString& aMessage = QString()) const;
    // As Item, but a cancel gives false instead.
    bool ItemGoesOn(int aPercent, const QString& aMessage = QString()) const;
};
