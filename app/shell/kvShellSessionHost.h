#pragma once

// The session manager's windows in the program: the login window, the
// "Proceed With Login?" window, message boxes through the dialog service,
// the backup reminder of a logout, and the immediate end of the program
// when the keep-alive gives up.

#include "kvSessions.h"

class TkvShellSessionHost : public TkvSessionHost
{
public:
    TObjectRef<TQLboUser> ExecuteLoginDialog() override;
    bool ForceNewSession(TQLboUser* aUser) override;
    bool Confirm(const QString& aMessage) override;
    void ShowMessage(const QString& aMessage) override;
    void ShowError(const QString& aMessage) override;
    void ShowInformation(const QString& aMessage) override;
    // Offers a backup when the last one is a week or more old.
    void BackupNotice() override;
    // Ends the process at once, without running anything further.
    void ExitProcess(int aExitCode) override;
};
