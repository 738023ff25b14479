#pragma once

// The program's message window: an icon, a bold caption line, the message
// lines, one or two buttons and, for a message that may be suppressed, the
// check box "Don't show this message again".

#include "kvuiBasicDialog.h"
#include "louiMessageDlgIntf.h"

#include <QIcon>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

class TDontShowThisMessageAgainDlg : public TBasicDialog, public IloMessageDlg
{
    Q_OBJECT
    Q_INTERFACES(IloMessageDlg)
public:
    Q_INVOKABLE explicit TDontShowThisMessageAgainDlg(QWidget* aParent = nullptr);

    // Prepare, then modal and centred; the modal result.
    int GoModal(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons, qint32 aHelpCtx,
                const QString& aDontShowSettingKey) override;
    using TBasicChildForm::GoModal;
    // Fills the window for a message without showing it.
    void Prepare(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons, qint32 aHelpCtx,
                 const QString& aDontShowSettingKey);

    // The caption in leading brackets (empty when there is none) and the
    // lines of the rest, each "|" a line break.
    static QString CaptionOf(const QString& aMessage);
    static QString BodyOf(const QString& aMessage);

protected:
    void FormClose() override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    QString fDontShowSettingKey;
    int fOkResult = mrNone;
    int fCancelResult = mrNone;
    QLabel* Image1;
    QLabel* lblCaption;
    QLabel* lblMessage;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QCheckBox* cbDontShow;
    // 0 error, 1 warning, 2 information, 3 confirmation.
    QList<QIcon> ImageList1;
};

void louiMessageDlgInitialize();
