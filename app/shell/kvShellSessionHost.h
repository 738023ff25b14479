#pragma once

// The session manager's windows in the program: the login window, the
// "Proceed With Login?" window, message boxes through the dialog service,
// and the immediate end of the program when the keep-alive gives up. The
// backup reminder of a logout does nothing yet (the reminder window does
// not exist yet).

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
    // Ends the process at once, without running anything further.
    void ExitProcess(int aExitCode) override;
};
