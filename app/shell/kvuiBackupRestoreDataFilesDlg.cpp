#include "kvuiBackupRestoreDataFilesDlg.h"

#include "kvDM_DB.h"
#include "kvHelpContextIDs.h"
#include "kvIntf.h"
#include "kvSettingsController.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "qldbBackupRestoreController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

TBackupRestoreDataFilesDlg::TBackupRestoreDataFilesDlg(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Backup / Restore Data Files"));
    SetHelpContext(kvHelpContextIDs::HC_BACKUP_RESTORE);

    Pages = new QTabWidget(MainPanel());
    Pages->setObjectName(QStringLiteral("Pages"));
    tsBackup = new QWidget;
    tsBackup->setObjectName(QStringLiteral("tsBackup"));
    auto* backupText = kvNewTextLabel(tr("To backup your data files, click the 'backup' button and choose a location "
                                         "to back them up.  This will create a ZIP file containing your database."),
                                      tsBackup);
    btnBackup = NewButton(QStringLiteral("btnBackup"), tr("Backup..."), tsBackup);
    btnBackup->setDefault(true);
    cbExcludeAttachments = new QCheckBox(tr("Exclude file attachments to make backup smaller"), tsBackup);
    cbExcludeAttachments->setObjectName(QStringLiteral("cbExcludeAttachments"));
    auto* backupLayout = new QVBoxLayout(tsBackup);
    backupLayout->addWidget(backupText);
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(btnBackup);
    backupRow->addStretch();
    backupLayout->addLayout(backupRow);
    backupLayout->addWidget(cbExcludeAttachments);
    backupLayout->addStretch();

    tsRestore = new QWidget;
    tsRestore->setObjectName(QStringLiteral("tsRestore"));
    auto* restoreText = kvNewTextLabel(tr("To restore your data files from a backup, click the 'restore' button and "
                                          "choose the backup file you wish to restore.  "),
                                       tsRestore);
    auto* careful = kvNewTextLabel(tr("BE CAREFUL!  Your existing data files will be overwritten with the backed-up "
                                      "data files.  This CANNOT be un-done."),
                                   tsRestore);
    careful->setObjectName(QStringLiteral("lblCareful"));
    QFont bold = careful->font();
    bold.setBold(true);
    careful->setFont(bold);
    btnRestore = NewButton(QStringLiteral("btnRestore"), tr("Restore..."), tsRestore);
    auto* restoreLayout = new QVBoxLayout(tsRestore);
    restoreLayout->addWidget(restoreText);
    restoreLayout->addWidget(careful);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(btnRestore);
    restoreRow->addStretch();
    restoreLayout->addLayout(restoreRow);
    restoreLayout->addStretch();

    Pages->addTab(tsBackup, tr("Backup"));
    Pages->addTab(tsRestore, tr("Restore"));

    ProgressLbl = new QLabel(tr("Ready"), MainPanel());
    ProgressLbl->setObjectName(QStringLiteral("ProgressLbl"));
    pbCurrentTable = new QProgressBar(MainPanel());
    pbCurrentTable->setObjectName(QStringLiteral("pbCurrentTable"));
    pbCurrentTable->setRange(0, 100);
    pbCurrentTable->setValue(0);
    auto* overall = new QLabel(tr("Overall Progress"), MainPanel());
    pbOverall = new QProgressBar(MainPanel());
    pbOverall->setObjectName(QStringLiteral("pbOverall"));
    pbOverall->setRange(0, 100);
    pbOverall->setValue(0);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());
    btnCancel->setVisible(false);
    btnClose = NewButton(QStringLiteral("btnClose"), tr("Close"), MainPanel());

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(Pages, 1);
    layout->addWidget(ProgressLbl);
    layout->addWidget(pbCurrentTable);
    layout->addWidget(overall);
    layout->addWidget(pbOverall);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnBackup, &QPushButton::clicked, this, kvGuarded([this] { Backup(); }));
    connect(btnRestore, &QPushButton::clicked, this, kvGuarded([this] { Restore(); }));
    // Cancel asks the run to stop; the dialog closes once it has returned.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FCancel = true;
        fCloseAfterRun = true;
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TBackupRestoreDataFilesDlg::InitializeDefaults()
{
    TBasicDialog::InitializeDefaults();
    FCancel = false;
}

void TBackupRestoreDataFilesDlg::SetController(TBackupRestoreControllerDM* aController, bool aShowRestoreTab)
{
    FController = aController;
    Pages->setTabVisible(Pages->indexOf(tsRestore), aShowRestoreTab);
    if (FController) {
        FController->OnProgress = [this](const QString& aMessage, int aPercent, bool& aAbort) {
            Progress(pbOverall, aMessage, aPercent, aAbort);
        };
        FController->OnItemProgress = [this](const QString& aMessage, int aPercent, bool& aAbort) {
            Progress(pbCurrentTable, aMessage, aPercent, aAbort);
        };
    }
}

int TBackupRestoreDataFilesDlg::GoModal(TBackupRestoreControllerDM* aController, bool aShowRestoreTab)
{
    SetController(aController, aShowRestoreTab);
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TBackupRestoreDataFilesDlg::Progress(QProgressBar* aBar, const QString& aMessage, int aPercent, bool& aAbort)
{
    if (!aMessage.isEmpty())
        ProgressLbl->setText(aMessage);
    if (aPercent != -1)
        aBar->setValue(aPercent);
    QCoreApplication::processEvents();
    aAbort = CheckCancel();
}

bool TBackupRestoreDataFilesDlg::CheckCancel()
{
    if (!FCancel)
        return false;
    if (DialogService->MessageDlg(tr("Are you sure you want to cancel the operation?"), mtConfirmation,
                                  mbYes | mbNo)
        == mrYes)
        return true;
    FCancel = false;
    return false;
}

void TBackupRestoreDataFilesDlg::Running(bool aRunning)
{
    if (aRunning)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    btnCancel->setVisible(aRunning);
    btnClose->setVisible(!aRunning);
    Pages->setEnabled(!aRunning);
    if (!aRunning) {
        ProgressLbl->setText(tr("Done."));
        pbCurrentTable->setValue(0);
        QCoreApplication::processEvents();
        if (fCloseAfterRun) {
            fCloseAfterRun = false;
            done(mrCancel);
        }
    } else {
        fCloseAfterRun = false;
    }
}

void TBackupRestoreDataFilesDlg::Backup()
{
    if (!FController)
        return;
    QString file = DialogService->SaveFileName(tr("Backup your data files to"), QString(), tr("ZIP files (*.zip)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".zip");
    FCancel = false;
    Running(true);
    const auto reset = qScopeGuard([this] { Running(false); });
    FController->Backup(file, cbExcludeAttachments->isChecked());
    // A day every locale reads back the same way.
    kvgSettingsStore->UpdateSetting(LastBackupSetting(), QDate::currentDate().toString(Qt::ISODate));
}

void TBackupRestoreDataFilesDlg::Restore()
{
    if (!FController)
        return;
    const QString file =
        DialogService->OpenFileName(tr("Choose the backup to restore"), QString(),
                                    tr("Zip Files (*.zip);;Quillary Checkout Files (*.qco)"));
    if (file.isEmpty())
        return;
    if (DialogService->MessageDlg(tr("Do you really want to restore the database stored in %1 and over-write the "
                                     "current database?")
                                      .arg(file),
                                  mtWarning, mbOK | mbCancel)
        != mrOk) {
        Running(false);
        return;
    }
    FCancel = false;
    {
        Running(true);
        const auto reset = qScopeGuard([this] { Running(false); });
        FController->Restore(file);
    }
    DialogService->MessageDlg(tr("Quillary must be restarted to use the restored database."), mtInformation, mbOK);
    if (OnTerminate)
        OnTerminate();
    else
        QCoreApplication::quit();
}
