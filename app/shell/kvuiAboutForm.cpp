#include "kvuiAboutForm.h"

#include "kvDBIntf.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiProgramBadge.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutForm::TAboutForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setWindowTitle(tr("About Quillary"));
    setStyleSheet(QStringLiteral("TAboutForm { background: white; }"));
    Image = new QLabel(MainPanel());
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(kvProgramBadge(QColor(0x1d, 0x4f, 0x91)));
    Image->setFixedSize(153, 153);
    Image1 = new QLabel(MainPanel());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(kvProgramBadge(QColor(0xc0, 0x39, 0x2b)));
    Image1->setFixedSize(153, 153);
    lblVersion = new QLabel(MainPanel());
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblVersion->setWordWrap(true);
    lblCopyright =
        new QLabel(tr("Copyright \u00A9 %1 The Quillary developers.  All rights reserved.")
                       .arg(QDate::currentDate().year()),
                   MainPanel());
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setWordWrap(true);
    btnOK = new QPushButton(tr("OK"), MainPanel());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    RzButton1 = new QPushButton(tr("Connection Details"), MainPanel());
    RzButton1->setObjectName(QStringLiteral("RzButton1"));
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(RzButton1, &QPushButton::clicked, this, kvGuarded([this] { RzButton1Click(); }));

    auto* pictures = new QVBoxLayout;
    pictures->addWidget(Image);
    pictures->addWidget(Image1);
    pictures->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblVersion);
    texts->addWidget(lblCopyright);
    texts->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzButton1);
    buttons->addWidget(btnOK);
    texts->addLayout(buttons);
    auto* row = new QHBoxLayout(MainPanel());
    row->addLayout(pictures);
    row->addLayout(texts, 1);
    setMinimumSize(495, 236);
}

void TAboutForm::FormShow()
{
    TBasicChildForm::FormShow();
    lblVersion->setText(kvBuildVersionStringBranding());
    const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
    const bool alternative = (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier);
    Image->setVisible(!alternative);
    Image1->setVisible(alternative);
}

QString TAboutForm::ConnectionDetails()
{
    if (!SessionManager()->IsLoggedIn() || !kvgDatabase)
        return tr("You are not currently connected to a database.");
    return QStringLiteral("Database Connection Details:\n\nYou are connected to a ") +
           (kvgDatabase->IsLocalDatabaseSession() ? QStringLiteral("Local Folder")
                                                  : QStringLiteral("Multi-User Server")) +
           QStringLiteral(" located at:\n") + kvgDatabase->DatabaseLocation();
}

void TAboutForm::RzButton1Click()
{
    DialogService->ShowMessage(ConnectionDetails());
}
