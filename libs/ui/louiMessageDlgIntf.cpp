/*
 * Turns message requests into prompts for the dialog service and presents the program's own
 * message window. loMessageDlg first asks the settings store whether the key is suppressed, then
 * hands the service a filled TkvPrompt; loPresentMessageDlg creates the registered window class
 * and runs it modally. loMessageDlgClass must be set before that, otherwise nothing is shown and
 * the result is 0.
 */
#include "louiMessageDlgIntf.h"

#include "kvError.h"
#include "kvHooks.h"
#include "kvIntf.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>

const QMetaObject* loMessageDlgClass = nullptr;

QString loDontShowSettingName(const QString& aKey)
{
    return QStringLiteral("DontShowMessage_") + aKey;
}

bool loMessageSuppressed(const QString& aKey)
{
    return !aKey.isEmpty() && kvgSettings
        && !kvgSettings->GetSettingValue(loDontShowSettingName(aKey), QString()).isEmpty();
}

void loStoreDontShowSetting(const QString& aKey)
{
    if (!aKey.isEmpty() && kvgSettings)
        kvgSettings->UpdateSetting(loDontShowSettingName(aKey), QStringLiteral("True"));
}

int loMessageDlg(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons, qint32 aHelpCtx,
                 const QString& aDontShowKey)
{
    // Suppression is checked before the type, so a suppressed custom message returns 0 instead of
    // raising the error.
    if (loMessageSuppressed(aDontShowKey))
        return 0;
    if (aDlgType == mtCustom)
        throw EkvError(QStringLiteral("Custom dialogs not supported (yet?)"));
    TkvPrompt prompt;
    prompt.Window = TkvMessageWindow::Program;
    prompt.Text = aMessage;
    prompt.Type = aDlgType;
    prompt.Buttons = aButtons;
    prompt.HelpContext = aHelpCtx;
    prompt.DontShowKey = aDontShowKey;
    return DialogService->Ask(prompt).ModalResult;
}

int loPresentMessageDlg(const TkvPrompt& aPrompt)
{
    if (!loMessageDlgClass)
        return 0;
    // The window is created by name of its constructor signature, with no parent. The owning
    // pointer deletes it on every way out, an exception from GoModal included.
    const std::unique_ptr<QObject> window(loMessageDlgClass->newInstance(Q_ARG(QWidget*, nullptr)));
    // The cast finds the interface through the class's Q_INTERFACES entry and gives null if no
    // object was created or the class does not declare it.
    auto* dialog = qobject_cast<IloMessageDlg*>(window.get());
    if (!dialog)
        return 0;
    return dialog->GoModal(aPrompt.Text, aPrompt.Type, aPrompt.Buttons, aPrompt.HelpContext, aPrompt.DontShowKey);
}

int kvMessageDialog(const QString& aMessage, TMsgDlgType aType, TMsgDlgButtons aButtons,
                    TMsgDlgButtons aDefaultButton, bool& aDontShowAgain)
{
    TkvPrompt prompt;
    prompt.Window = TkvMessageWindow::DontShowCheck;
    prompt.Title = QCoreApplication::translate("kvUtils", "Dialog Title");
    prompt.Text = aMessage;
    prompt.Type = aType;
    prompt.Buttons = aButtons;
    prompt.DefaultButton = aDefaultButton;
    const TkvPromptAnswer answer = DialogService->Ask(prompt);
    // The check box state is only handed back; nothing is written to the settings here, so the
    // caller has to remember it.
    aDontShowAgain = answer.DontShowAgain;
    return answer.ModalResult;
}

bool kvAskDiscardChanges()
{
    // No is the default: Return keeps the edits, only Yes throws them away.
    return DialogService->MessageDlg(QCoreApplication::translate("kvUtils", "Discard Changes?"), mtConfirmation,
                                     mbYes | mbNo, 0, mbNo)
        == mrYes;
}
