#pragma once

// The program's message window with a "Don't show this message again"
// check box, and the standard message helpers of the window layer. Every
// message goes through the dialog service.
//
// A message may open with a bold caption in brackets, "[Caption]Body", and
// writes line breaks as "|". A ticked check box is kept in the settings
// store as "DontShowMessage_" + key = "True" and suppresses the message
// for good: loMessageDlg then returns 0 without showing anything.

#include "kvuiDialogService.h"

#include <QObject>
#include <QString>


class IloMessageDlg
{
public:
    virtual ~IloMessageDlg() = default;
    virtual int GoModal(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons, qint32 aHelpCtx,
                        const QString& aDontShowSettingKey) = 0;
};

#define IloMessageDlg_iid "{7D8C2A8C-444D-4C25-AA9E-7C7A2D4F8667}"
Q_DECLARE_INTERFACE(IloMessageDlg, IloMessageDlg_iid)

// The class of window loMessageDlg creates (its constructor takes the
// parent widget and is invokable); set when the window layer starts.
extern const QMetaObject* loMessageDlgClass;

// The modal result (1 OK, 2 Cancel, 6 Yes, 7 No), or 0 when the message is
// suppressed. The custom type raises "Custom dialogs not supported (yet?)".
int loMessageDlg(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons, qint32 aHelpCtx,
                 const QString& aDontShowKey);

// "DontShowMessage_" + key.
QString loDontShowSettingName(const QString& aKey);
// Whether the settings store holds a non-empty value for the key.
bool loMessageSuppressed(const QString& aKey);
// Writes "True" for the key (nothing without a settings store).
void loStoreDontShowSetting(const QString& aKey);
// Shows the prompt in a window of loMessageDlgClass (the dialog service's
// presentation of the program's message window).
int loPresentMessageDlg(const TkvPrompt& aPrompt);

// A standard message with the check box "Don't show this message again.",
// captioned "Dialog Title": the modal result, and the check box's state in
// aDontShowAgain.
int kvMessageDialog(const QString& aMessage, TMsgDlgType aType, TMsgDlgButtons aButtons,
                    TMsgDlgButtons aDefaultButton, bool& aDontShowAgain);
// "Discard Changes?" with Yes and No, No the default; true on Yes. Every
// window asks it through here.
bool kvAskDiscardChanges();
