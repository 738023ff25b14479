#pragma once

// The login window: the user picks (or types) a user name and enters the
// password; "Login" finds the user and checks the password, and stays open
// with "Bad username or password" when they do not match.

#include "kvuiBasicDialog.h"
#include "qlboUser.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLoginDialogQL : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TLoginDialogQL(QWidget* aParent = nullptr);
    ~TLoginDialogQL() override;

    // The user who logged in; null until then.
    TQLboUser* User() const { return FUser.Get(); }
    TObjectRef<TQLboUser> UserRef() const { return FUser; }

    // Finds the typed user with the typed password; raises "Bad username or
    // password" when there is none.
    void RetrieveUserFromDatabase();

protected:
    void AfterShow() override;

private:
    void UpdateConnectButton();
    void ConnectButtonClick();

    QLabel* Label1;
    QComboBox* cbUserName;
    QLineEdit* PasswordEdit;
    QPushButton* ConnectButton;
    QPushButton* CancelButton;
    TObjectRef<TQLboUser> FUser;
};
