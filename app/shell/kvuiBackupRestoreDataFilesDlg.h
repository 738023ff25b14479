#pragma once

// "Backup / Restore Data Files": backs the open database up into an archive
// the user names, and restores it from one, with a bar for the current table
// and one for the whole run and a Cancel button that is served while the
// run goes on.

#include "kvuiBasicDialog.h"

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TBackupRestoreControllerDM;

class TBackupRestoreDataFilesDlg : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TBackupRestoreDataFilesDlg(QWidget* aParent = nullptr);

    // Keeps the controller (not owned), wires its progress to the bars and
    // shows the dialog modally, centred. The restore page shows only with
    // aShowRestoreTab.
    int GoModal(TBackupRestoreControllerDM* aController, bool aShowRestoreTab);
    using TBasicChildForm::GoModal;
    void SetController(TBackupRestoreControllerDM* aController, bool aShowRestoreTab);

    // What a finished restore does: asks the program to end (by default,
    // quits the application).
    std::function<void()> OnTerminate;

    // The setting that keeps the day of the last backup made here.
    static QString LastBackupSetting() { return QStringLiteral("LAST_DB_BACKUP_DATE"); }

protected:
    void InitializeDefaults() override;

private:
    void Backup();
    void Restore();
    void Running(bool aRunning);
    // The answer to a progress report: whether the run is to stop.
    bool CheckCancel();
    void Progress(QProgressBar* aBar, const QString& aMessage, int aPercent, bool& aAbort);

    TBackupRestoreControllerDM* FController = nullptr;
    bool FCancel = false;
    // Cancel was pressed: the dialog closes when the run has returned.
    bool fCloseAfterRun = false;
    QLabel* ProgressLbl;
    QProgressBar* pbCurrentTable;
    QProgressBar* pbOverall;
    QTabWidget* Pages;
    QWidget* tsBackup;
    QWidget* tsRestore;
    QPushButton* btnBackup;
    QCheckBox* cbExcludeAttachments;
    QPushButton* btnRestore;
    QPushButton* btnClose;
    QPushButton* btnCancel;
};
