#include "kvuiServerAccessDlg.h"

#include "kvServerTls.h"
#include "kvuiDatabaseLifeText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TServerAccessDlg::TServerAccessDlg(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Join the Multi-User Server"));
    setMinimumWidth(560);
    lblExplanation = new QLabel(MainPanel());
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setTextFormat(Qt::PlainText);
    imgWarning = new QLabel(MainPanel());
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    lblWarning = new QLabel(MainPanel());
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setTextFormat(Qt::PlainText);
    lblSecret = new QLabel(tr("&Access secret:"), MainPanel());
    edtSecret = new QLineEdit(MainPanel());
    edtSecret->setObjectName(QStringLiteral("edtSecret"));
    edtSecret->setEchoMode(QLineEdit::Password);
    edtSecret->setMaxLength(200);
    lblSecret->setBuddy(edtSecret);
    lblFingerprint = new QLabel(tr("Certificate &fingerprint:"), MainPanel());
    edtFingerprint = new QLineEdit(MainPanel());
    edtFingerprint->setObjectName(QStringLiteral("edtFingerprint"));
    edtFingerprint->setMaxLength(200);
    edtFingerprint->setPlaceholderText(QStringLiteral("AB:CD:EF:..."));
    lblFingerprint->setBuddy(edtFingerprint);
    btnOK = NewButton(QStringLiteral("btnOK"), tr("OK"), MainPanel());
    btnOK->setDefault(true);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());

    auto* warning = new QHBoxLayout;
    warning->addWidget(imgWarning, 0, Qt::AlignTop);
    warning->addWidget(lblWarning, 1);
    auto* lines = new QFormLayout;
    lines->addRow(lblSecret, edtSecret);
    lines->addRow(lblFingerprint, edtFingerprint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(lblExplanation);
    layout->addLayout(warning);
    layout->addLayout(lines);
    layout->addLayout(buttons);
    setTabOrder(edtSecret, edtFingerprint);
    setTabOrder(edtFingerprint, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(edtSecret, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(edtFingerprint, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Setup(QString(), QString(), QByteArray(), QString());
}

void TServerAccessDlg::Setup(const QString& aServer, const QString& aWarning, const QByteArray& aSecret,
                             const QString& aFingerprint)
{
    // Lines are broken in the texts themselves: a wrapping label would ask
    // for the height of its narrowest layout.
    lblExplanation->setText(kvBreakLines(
        tr("This station needs the two lines that \"quillary-server --print-secret\" printed on the server %1: the "
           "shop's access secret and the fingerprint of the server's certificate.  Take them from the server's "
           "administrator by hand, never by mail or chat.  The fingerprint is checked against the server before "
           "anything is sent to it.")
            .arg(aServer),
        48));
    lblWarning->setText(kvBreakLines(aWarning, 48));
    lblWarning->setVisible(!aWarning.isEmpty());
    imgWarning->setVisible(!aWarning.isEmpty());
    edtSecret->setText(QString::fromUtf8(aSecret));
    edtFingerprint->setText(aFingerprint);
    UpdateButtons();
    adjustSize();
    (aSecret.isEmpty() ? edtSecret : edtFingerprint)->setFocus();
}

QByteArray TServerAccessDlg::Secret() const
{
    return edtSecret->text().trimmed().toUtf8();
}

QString TServerAccessDlg::Fingerprint() const
{
    return edtFingerprint->text().trimmed();
}

void TServerAccessDlg::UpdateButtons()
{
    // OK once both lines look like what the server prints.
    btnOK->setEnabled(Secret().size() >= 16 && !Secret().contains(' ')
                      && !kvNormalizedFingerprint(Fingerprint()).isEmpty());
}
