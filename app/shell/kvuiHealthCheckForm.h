#pragma once

// "Quillary Health Check": repair tools that technical support may ask a
// shop to run, one page each, chosen from a drop-down: duplicate unique
// names, plug-in hard numbers in line-item texts, links to proof images
// that are gone, direct SQL (statements run in turn) and an editor of the
// settings table.

#include "kvuiBasicDialog.h"

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class TkvMemTableModel;
class MemTable;
class TkvDirectSqlRun;
class TkvSettingsEditorFrame;

class THealthCheckForm : public TBasicDialog
{
    Q_OBJECT
public:
    explicit THealthCheckForm(QWidget* aParent = nullptr);
    ~THealthCheckForm() override;

    // What "Backup Now" does (by default, the backup dialog on the open
    // database).
    std::function<void()> OnBackupNow;
    // Asked by "Backup Now" before the backup dialog opens with its restore
    // page: a restore replaces the database under whatever is open on it,
    // so the program closes its windows here, each asking to save. False
    // (refused) opens nothing and keeps everything. Without a gate only the
    // backup page is offered.
    std::function<bool()> RestoreGate;

    void RepairDuplicates();
    void RepairHardNumbers();
    void CleanUpProofImages();
    // Starts the statements on a thread of their own: the window goes on
    // painting and says they run until they end or are cancelled.
    void ExecuteStatements();
    void CancelStatements();
    // Whether statements run now.
    bool RunsStatements() const;
    void BackupNow();

protected:
    void InitializeDefaults() override;
    // A setting being edited and not posted yet: Escape asks before it goes.
    bool HoldsChanges() override;
    // Closing cancels statements that still run.
    void done(int aResult) override;

private:
    void ShowStatementsEnded();
    // The rows of the last query below the results, or none.
    void ShowRows(const MemTable& aRows, bool aShown);
    void ShowStatementsRunning(bool aRunning);
    QWidget* NewRepairPage(const QString& aName, const QString& aText, QPlainTextEdit*& aLog,
                           const std::function<void()>& aRepair);

    QComboBox* cbTool;
    QStackedWidget* Pages;
    QProgressBar* ProgressBar;
    QPlainTextEdit* memDuplicates;
    QPlainTextEdit* memHardNumbers;
    QPlainTextEdit* memProofImages;
    QPlainTextEdit* memSQL;
    QPlainTextEdit* memResults;
    // Shown when the last statements gave rows.
    QTableView* grdResults;
    QGridLayout* fSqlLayout;
    QPushButton* btnExecute;
    QPushButton* btnCancelStatements;
    std::unique_ptr<TkvDirectSqlRun> fRun;
    TkvMemTableModel* fResults;
    TkvSettingsEditorFrame* fSettingsEditor;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnBackupNow;
};
