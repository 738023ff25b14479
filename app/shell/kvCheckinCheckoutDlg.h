#pragma once

// "Check data in or out": at the shop, checks the data out into a
// check-out file and checks merge files in; in a checked-out copy, saves
// the copy's changes as a merge file. Only the pages of the database's
// role show, and the work itself refuses the other role's commands too.
// Every question and file choice goes through the dialog service.

#include "kvuiBasicDialog.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TBackupRestoreControllerDM;
class TMainForm;
class TkvCheckinCheckoutDlgController;
struct TkvCheckinConflict;

class TCheckinCheckoutDlg : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TCheckinCheckoutDlg(QWidget* aParent = nullptr);
    ~TCheckinCheckoutDlg() override;

    // Keeps the backup controller (not owned), wires its progress to the
    // bars, shows the pages of the open database's role and shows the
    // dialog modally.
    int GoModal(TBackupRestoreControllerDM* AController);
    using TBasicChildForm::GoModal;
    // The same without showing: the pages of a shop's database, or of a
    // checked-out copy.
    void SetController(TBackupRestoreControllerDM* AController, bool aCheckedOutCopy);

    // Converts a merge file of the earlier layout when needed and merges.
    void Merge(const QString& aFileName);

    // The question asked when both ends changed the same object.
    static QString ConflictQuestion(const TkvCheckinConflict& aConflict);
    static QString MergeHistoryClearedMessage();

protected:
    void InitializeDefaults() override;

private:
    void CheckOut();
    void SaveMergeFile();
    void CheckIn();
    void Running(bool aRunning, bool aCancellable);
    bool CheckCancel();
    void Progress(QProgressBar* aBar, const QString& aMessage, int aPercent, bool& aAbort);
    void MergeProgress(const QString& aText, int aPercent);
    void PageShown(int aIndex);

    bool FCancel = false;
    bool fCloseAfterRun = false;
    std::unique_ptr<TkvCheckinCheckoutDlgController> FCheckinCheckoutDlgController;
    TBackupRestoreControllerDM* FController = nullptr;
    QLabel* ProgressLbl;
    QProgressBar* pbCurrentTable;
    QProgressBar* pbOverall;
    QTabWidget* Pages;
    QWidget* tsCheckOut;
    QWidget* tsCheckIn;
    QWidget* tsPrepareMerge;
    QPushButton* btnCheckOut;
    QPushButton* btnCheckIn;
    QPushButton* btnSaveMergeFile;
    QPlainTextEdit* memLog;
    QPushButton* btnCancel;
    QPushButton* btnClose;
};
