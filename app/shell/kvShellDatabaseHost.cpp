#include "kvShellDatabaseHost.h"

#include "kvDBDefaults.h"
#include "kvProgress.h"
#include "kvuiDialogService.h"
#include "kvuiServerAccessDlg.h"
#include "louiDBEvolverForm.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>

bool TkvShellDatabaseHost::Confirm(const QString& aMessage)
{
    return DialogService->MessageDlg(aMessage, mtConfirmation, mbOK | mbCancel) == mrOk;
}

bool TkvShellDatabaseHost::AskYesNo(const QString& aMessage)
{
    return DialogService->MessageDlg(aMessage, mtConfirmation, mbYes | mbNo) == mrYes;
}

void TkvShellDatabaseHost::ShowError(const QString& aMessage)
{
    DialogService->ShowError(aMessage);
}

void TkvShellDatabaseHost::ShowProgress(const QString& aCaption)
{
    if (!ProgressDialog)
        return;
    ProgressDialog->Reset(aCaption);
    ProgressDialog->show();
}

void TkvShellDatabaseHost::HideProgress()
{
    if (ProgressDialog)
        ProgressDialog->hide();
}

void TkvShellDatabaseHost::Progress(const QString& aText, qint32 aPercent)
{
    if (ProgressDialog)
        ProgressDialog->UpdateProgress(aText, aPercent);
}

void TkvShellDatabaseHost::TerminateApplication()
{
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TkvShellDatabaseHost::RunUpgradeWizard(const QString& aStoredVersion)
{
    TDBEvolverForm wizard(fDatabase);
    return wizard.GoModal(aStoredVersion) == mrOk;
}

void TkvShellDatabaseHost::LoadDefaultData(const TkvProgressCallback& aProgress)
{
    ::LoadDefaultData(aProgress);
}

bool TkvShellDatabaseHost::AskServerAccess(const QString& aServer, const QString& aWarning, QByteArray& aSecret,
                                           QString& aFingerprint)
{
    auto dialog = std::unique_ptr<TServerAccessDlg>(kvNewForm<TServerAccessDlg>());
    dialog->Setup(aServer, aWarning, aSecret, aFingerprint);
    if (!dialog->Execute())
        return false;
    aSecret = dialog->Secret();
    aFingerprint = dialog->Fingerprint();
    return true;
}
