#pragma once

// The connection module's questions and messages in the program: through
// the dialog service, with the progress window while a new database is
// built, the upgrade wizard on data of an older model, and the end of the
// program asked of the event loop.

#include "kvDatabaseHost.h"

class TDM_DB;

class TkvShellDatabaseHost : public TkvDatabaseHost
{
public:
    // aDatabase: the module the host serves (the program's database when
    // none is given).
    explicit TkvShellDatabaseHost(TDM_DB* aDatabase = nullptr) : fDatabase(aDatabase) {}

    bool Confirm(const QString& aMessage) override;
    bool AskYesNo(const QString& aMessage) override;
    void ShowError(const QString& aMessage) override;
    void ShowProgress(const QString& aCaption) override;
    void HideProgress() override;
    void Progress(const QString& aText, qint32 aPercent) override;
    // Quits the event loop once control returns to it.
    void TerminateApplication() override;
    // The upgrade wizard, modal: true when it ended with "Finish".
    bool RunUpgradeWizard(const QString& aStoredVersion) override;
    // A database just built gets the shop's first data: the two labour
    // rates, the generic materials and the defaults file beside the program.
    void LoadDefaultData(const TkvProgressCallback& aProgress) override;
    // The two lines of the server, asked in "Join the Multi-User Server".
    bool AskServerAccess(const QString& aServer, const QString& aWarning, QByteArray& aSecret,
                         QString& aFingerprint) override;

private:
    TDM_DB* fDatabase;
};
