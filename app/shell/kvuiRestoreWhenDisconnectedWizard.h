#pragma once

// "Restore Quillary Backup": while no database is open, restores a backup
// archive as the database of a folder the user picks; afterwards the main
// window may connect to that folder.

#include "kvuiBasicWizard.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

class TRestoreWhenDisconnectedWizard : public TBasicWizard
{
    Q_OBJECT
public:
    explicit TRestoreWhenDisconnectedWizard(QWidget* aParent = nullptr);

    QString BackupFile() const;
    QString RestoreFolder() const;
    // "Connect to the restored data now."
    bool ConnectNow() const;

    bool CanAdvance() override;

    // The tables an archive must hold for this wizard.
    static const QStringList& RequiredTables();

protected:
    void InitializeDefaults() override;
    void UpdateFormState() override;

private:
    void BrowseFile();
    void BrowseFolder();
    // Refuses (and clears) a file that is no backup of a whole database.
    void CheckFile();
    void PageChanged(int aIndex);
    void RunRestore();

    QWidget* tsFile;
    QWidget* tsFolder;
    QWidget* tsRestoring;
    QWidget* tsFinished;
    QLineEdit* edtBackupFile;
    QLineEdit* edtFolder;
    QProgressBar* pbRestore;
    QLabel* lblRestoring;
    QCheckBox* cbConnectNow;
    bool fRestoring = false;
};
