#include "qldbBackupProgress.h"

#include "kvError.h"

namespace {

void Tell(const TqlOnBackupRestoreProgressEvent& aEvent, const QString& aMessage, int aPercent)
{
    if (!aEvent)
        return;
    bool abort = false;
    aEvent(aMessage, aPercent, abort);
    if (abort)
        throw EkvSilentAbort();
}

} // namespace

void TBackupProgress::Step(const QString& aMessage, int aPercent) const
{
    Tell(OnProgress, aMessage, aPercent);
}

void TBackupProgress::Item(int aPercent, const QString& aMessage) const
{
    Tell(OnItemProgress, aMessage, aPercent);
}

bool TBackupProgress::ItemGoesOn(int aPercent, const QString& aMessage) const
{
    bool abort = false;
    if (OnItemProgress)
        OnItemProgress(aMessage, aPercent, abort);
    return !abort;
}
