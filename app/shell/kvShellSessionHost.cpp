#include "kvShellSessionHost.h"

#include "kvBackupNotice.h"
#include "kvuiDialogService.h"
#include "kvuiLoginDlg.h"
#include "louiForceNewSessionDlg.h"
#include "qlboUser.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

TObjectRef<TQLboUser> TkvShellSessionHost::ExecuteLoginDialog()
{
    auto dialog = std::unique_ptr<TLoginDialogQL>(kvNewForm<TLoginDialogQL>());
    return dialog->Execute() ? dialog->UserRef() : TObjectRef<TQLboUser>();
}

bool TkvShellSessionHost::ForceNewSession(TQLboUser* aUser)
{
    auto dialog = std::unique_ptr<TForceNewSessionDlg>(kvNewForm<TForceNewSessionDlg>());
    return dialog->GoModal(aUser) == mrOk;
}

bool TkvShellSessionHost::Confirm(const QString& aMessage)
{
    return DialogService->MessageDlg(aMessage, mtConfirmation, mbOK | mbCancel) == mrOk;
}

void TkvShellSessionHost::ShowMessage(const QString& aMessage)
{
    DialogService->ShowMessage(aMessage);
}

void TkvShellSessionHost::ShowError(const QString& aMessage)
{
    DialogService->ShowError(aMessage);
}

void TkvShellSessionHost::ShowInformation(const QString& aMessage)
{
    DialogService->MessageDlg(aMessage, mtInformation, mbOK);
}

void TkvShellSessionHost::ExitProcess(int aExitCode)
{
    TkvSessionHost::ExitProcess(aExitCode);
    std::fflush(nullptr);
    std::_Exit(aExitCode);
}

void TkvShellSessionHost::BackupNotice()
{
    TkvBackupNotice::Execute();
}
