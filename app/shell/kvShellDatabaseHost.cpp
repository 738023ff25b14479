#include "kvShellDatabaseHost.h"

#include "kvDBDefaults.h"
#include "kvProgress.h"
#include "kvuiDialogService.h"
#include "louiDBEvolverForm.h"

#include <QCoreApplication>
#include <QMetaObject>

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
