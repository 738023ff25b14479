#pragma once

// "Proceed With Login?": asked when the chosen user seems to be logged in on
// another station already (a session of a station that crashed lives on for
// three minutes).

#include "kvuiBasicDialog.h"

class QLabel;
class QPushButton;
class TQLboUser;

class TForceNewSessionDlg : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TForceNewSessionDlg(QWidget* aParent = nullptr);

    // Fills the texts for the user.
    void SetUser(const TQLboUser* aUser);
    // Fills the texts for the user and shows the window modally, centred:
    // mrOk for "Log In Anyway", mrCancel otherwise.
    int GoModal(const TQLboUser* aUser);
    using TBasicChildForm::GoModal;

private:
    QLabel* lblMessage;
    QLabel* imgInfo;
    QPushButton* btnLogInAnyway;
    QPushButton* btnCancel;
};
