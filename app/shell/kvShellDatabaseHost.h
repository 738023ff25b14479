#pragma once

// The connection module's questions and messages in the program: through
// the dialog service, with the progress window while a new database is
// built, and the end of the program asked of the event loop.

#include "kvDatabaseHost.h"

class TkvShellDatabaseHost : public TkvDatabaseHost
{
public:
    bool Confirm(const QString& aMessage) override;
    bool AskYesNo(const QString& aMessage) override;
    void ShowError(const QString& aMessage) override;
    void ShowProgress(const QString& aCaption) override;
    void HideProgress() override;
    void Progress(const QString& aText, qint32 aPercent) override;
    // Quits the event loop once control returns to it.
    void TerminateApplication() override;
};
