#pragma once

// "Your Database Must Be Upgraded.": the wizard the connection opens on data
// of an older model. It backs the data up first, for data of the previous
// generation offers to keep a copy for the previous program, then runs the
// upgrade; a failed upgrade is rolled back from the backup. Every step
// writes to the log under the pages, which the failure page can copy to
// the clipboard.

#include "kvuiBasicDialog.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDM_DB;
class TloDBEvolver;

class TDBEvolverForm : public TBasicDialog
{
    Q_OBJECT
public:
    // Works on aDatabase (the program's database when none is given).
    explicit TDBEvolverForm(TDM_DB* aDatabase = nullptr, QWidget* aParent = nullptr);
    ~TDBEvolverForm() override;

    // Shows the wizard modally, centred, for data of the stored version
    // aPriorModelVersion; OK from "Finish", Cancel from "Close".
    int GoModal(const QString& aPriorModelVersion);
    using TBasicChildForm::GoModal;
    // The version the wizard was opened for (also shown without GoModal,
    // as the gallery does).
    void SetPriorModelVersion(const QString& aVersion) { fSourceModelVersion = aVersion; }

    // The whole log as shown.
    QString LogText() const;
    // One line of the log; aReplacePriorLine overwrites the last line.
    void Log(const QString& aInfo, bool aReplacePriorLine = false);
    // The page shown: 0 backup, 1 data-file location, 2 upgrade, 3
    // finished, 4 failed.
    int PageIndex() const;
    void ShowPage(int aIndex);
    // The full path of the backup made on the first page (empty when none
    // was made).
    QString BackupFilePath() const { return fFullyQualifiedBackupFilePath; }

    enum TPage { pgBackup, pgDataFileLocation, pgUpgrade, pgFinished, pgFailed };

protected:
    void InitializeDefaults() override;
    void AfterShow() override;
    bool CloseQuery() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void BackupDataFiles();
    void LocationNext();
    void UpgradeNow();
    void CopyLogToClipboard();
    TloDBEvolver& Engine();

    TDM_DB* fDatabase;
    QString fSourceModelVersion;
    std::unique_ptr<TloDBEvolver> fDBEvolver;
    QString fFullyQualifiedBackupFilePath;
    Qt::KeyboardModifiers fClickModifiers;
    bool fRunning = false;

    QStackedWidget* pcPages;
    QPlainTextEdit* memoLog;
    QPushButton* btnBackup;
    QRadioButton* rbContinueV2;
    QRadioButton* rbJustUpgrading;
    QPushButton* btnLocationNext;
    QPushButton* btnUpgradeNow;
    QCheckBox* cbForceFailure;
    QPushButton* btnFinish;
    QPushButton* btnClose;
    QPushButton* btnCopyLog;
};
