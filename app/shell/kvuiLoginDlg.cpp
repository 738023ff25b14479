/*
 * Builds the login dialog and leads to its one successful end: a click looks the user up by name
 * and password, and the dialog closes with mrOk once a user is found. The button is enabled only
 * while both fields hold text. The name of the user who got in is stored through RegGate and
 * chosen again when the dialog next shows, so usually only the password is left to type. A failed
 * lookup leaves by exception, before the name is stored and before the dialog closes.
 */
#include "kvuiLoginDlg.h"

#include "kvHelpContextIDs.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvuiGuard.h"
#include "qlboErrors.h"
#include "qlboUser.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kUsersSection = QStringLiteral("Users");
const QString kMostRecent = QStringLiteral("Most Recent");
} // namespace

TLoginDialogQL::TLoginDialogQL(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Login"));
    // Wide enough for the prompt to sit on one line.
    setMinimumWidth(380);
    SetHelpContext(kvHelpContextIDs::HC_LOGIN);

    Label1 = new QLabel(tr("Enter a user name and password to log in to the database."), MainPanel());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    cbUserName = new QComboBox(MainPanel());
    cbUserName->setObjectName(QStringLiteral("cbUserName"));
    cbUserName->setEditable(true);
    // Keeps a typed name out of the list when Enter is pressed, so the list stays what UserNames()
    // returned.
    cbUserName->setInsertPolicy(QComboBox::NoInsert);
    cbUserName->addItems(TSessionManager::UserNames());
    PasswordEdit = new QLineEdit(MainPanel());
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    ConnectButton = new QPushButton(tr("Login"), MainPanel());
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    ConnectButton->setDefault(true);
    CancelButton = new QPushButton(tr("Cancel"), MainPanel());
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* fields = new QFormLayout;
    fields->addRow(tr("User Name"), cbUserName);
    fields->addRow(tr("Password"), PasswordEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConnectButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(cbUserName, &QComboBox::editTextChanged, this, [this] { UpdateConnectButton(); });
    connect(PasswordEdit, &QLineEdit::textChanged, this, [this] { UpdateConnectButton(); });
    // The click reports a bad password by throwing, and an exception must not travel through Qt's
    // signal delivery, hence the guard.
    connect(ConnectButton, &QPushButton::clicked, this, kvGuarded([this] { ConnectButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    UpdateConnectButton();
}

TLoginDialogQL::~TLoginDialogQL() = default;

void TLoginDialogQL::AfterShow()
{
    TBasicDialog::AfterShow();
    const QString recent =
        RegGate && RegGate->RegCU() ? RegGate->RegCU()->ReadString(kUsersSection, kMostRecent, QString()) : QString();
    // Exact match, case included. An unknown or empty name gives -1 and so chooses the first row.
    const int index = cbUserName->findText(recent, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cbUserName->setCurrentIndex(index >= 0 ? index : 0);
    PasswordEdit->setFocus();
    UpdateConnectButton();
}

void TLoginDialogQL::UpdateConnectButton()
{
    ConnectButton->setEnabled(!cbUserName->currentText().isEmpty() && !PasswordEdit->text().isEmpty());
}

void TLoginDialogQL::RetrieveUserFromDatabase()
{
    // Assigned before the check, so a failed attempt leaves User() null.
    FUser = TSessionManager::FindUserByCredentials(cbUserName->currentText(), PasswordEdit->text());
    if (!FUser)
        throw EQLboError(tr("Bad username or password"));
}

void TLoginDialogQL::ConnectButtonClick()
{
    // A button kept enabled by mistake does not submit an empty field.
    if (!ConnectButton->isEnabled())
        return;
    RetrieveUserFromDatabase();
    // Reached only after a successful lookup, so a mistyped name does not replace the stored one.
    if (RegGate && RegGate->RegCU())
        RegGate->RegCU()->WriteString(kUsersSection, kMostRecent, FUser->UniqueListName());
    done(mrOk);
}
