/*
 * Asks whether to log in although the user seems to have a session already, and hands the answer
 * back as the modal result. SetUser fills the message and the icon's tooltip, and GoModal calls it
 * before showing the window.
 */
#include "louiForceNewSessionDlg.h"

#include "kvuiDialogService.h"
#include "qlboUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TForceNewSessionDlg::TForceNewSessionDlg(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Proceed With Login?"));
    // Wide enough for a long user name to keep the message on one line.
    setMinimumWidth(400);
    lblMessage = new QLabel(MainPanel());
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    // The message contains a user name, so plain text is forced; otherwise QLabel could take a
    // name with tags in it for rich text.
    lblMessage->setTextFormat(Qt::PlainText);
    imgInfo = new QLabel(MainPanel());
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    btnLogInAnyway = new QPushButton(tr("Log In Anyway"), MainPanel());
    btnLogInAnyway->setObjectName(QStringLiteral("btnLogInAnyway"));
    // Enter therefore answers "Log In Anyway".
    btnLogInAnyway->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), MainPanel());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* message = new QHBoxLayout;
    message->addWidget(imgInfo);
    message->addWidget(lblMessage, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogInAnyway);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addLayout(message);
    layout->addLayout(buttons);

    connect(btnLogInAnyway, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// A null user is accepted and leaves the name blank in both texts. The message stays short, and
// the longer explanation appears only when the mouse rests on the icon.
void TForceNewSessionDlg::SetUser(const TQLboUser* aUser)
{
    const QString name = aUser ? aUser->UniqueListName() : QString();
    lblMessage->setText(tr("It appears that %1 is already logged in.").arg(name));
    imgInfo->setToolTip(kvLineBreaks(
        tr("Quillary's user sessions take 3 minutes to expire.\r\rOn occasion, if you are force-disconnected from the "
           "database (by a program crash or power outage), Quillary will think you are still connected to the "
           "database for the next 3 minutes.\r\rIf you know that you (%1) are not connected to the database right "
           "now from another machine, click \"Log In Anyway\" to proceed.")
            .arg(name)));
}

// The texts must be set first, because the modal call returns only after the user has answered.
int TForceNewSessionDlg::GoModal(const TQLboUser* aUser)
{
    SetUser(aUser);
    return TBasicChildForm::GoModal(poScreenCenter, false);
}
