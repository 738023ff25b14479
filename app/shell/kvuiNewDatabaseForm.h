#pragma once

// A new database in a folder the user picks: "Select Folder..." chooses the
// folder (through the dialog service), "Create Database" builds and seeds
// the database there and logs in to it.

#include "kvuiBasicChildForm.h"
#include "loReconnectionController.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TNewDatabaseForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TNewDatabaseForm(QWidget* aParent = nullptr);
    ~TNewDatabaseForm() override;

    // Empty ones: the session manager logs in and out.
    void SetSession(TkvLoginProc aLogin, std::function<void()> aLogout);

    // The folder the database goes to: the data root's "Data" folder until
    // the user picks one.
    const QString& PathName() const { return fPathName; }
    // The connection of the last login made here (null before one).
    const TConnectionInfo* ConnectionInfo() const { return fConnectionInfo.get(); }

    void btnSelectFolderClick();
    void btnCreateDatabaseClick();

private:
    void Login();
    void Logout() noexcept;

    QString fPathName;
    std::unique_ptr<TConnectionInfo> fConnectionInfo;
    TkvLoginProc fLogin;
    std::function<void()> fLogout;

    QLabel* lblHeading;
    QLabel* lblInstructions;
    QPushButton* btnSelectFolder;
    QLineEdit* edtFolder;
    QPushButton* btnCreateDatabase;
    QLabel* lblProgress;
    QProgressBar* ProgressBar;
};
