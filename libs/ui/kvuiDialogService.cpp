/*
 * Turns a prompt record into a real dialog or a scripted answer. The convenience methods fill in a
 * TkvPrompt and pass it to Ask, which hands it to the responder installed last or, with none
 * installed, to Present. Present opens the window for the prompt's kind and folds the outcome into
 * a TkvPromptAnswer. The service holds bare pointers to its responders and deletes none of them,
 * so a responder has to be removed before it is destroyed.
 */
#include "kvuiDialogService.h"

#include "louiMessageDlgIntf.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

TkvDialogService* DialogService = nullptr;

namespace {

struct TButtonMap
{
    TMsgDlgButtons Bit;
    QMessageBox::StandardButton Button;
    int ModalResult;
};

// PresentMessageBox walks this table to collect the buttons, to set the default and the captions,
// and to turn the pressed button back into a modal result. A bit without a row here is neither
// shown nor answered.
constexpr TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

QMessageBox::Icon IconOf(TMsgDlgType aType)
{
    switch (aType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

TkvPromptAnswer PresentMessageBox(const TkvPrompt& aPrompt)
{
    QMessageBox box(kvDialogParent());
    box.setIcon(IconOf(aPrompt.Type));
    box.setWindowTitle(!aPrompt.Title.isEmpty() ? aPrompt.Title : TkvDialogService::CaptionOf(aPrompt.Type));
    box.setText(aPrompt.Text);
    QMessageBox::StandardButtons buttons;
    for (const TButtonMap& b : kButtons)
        if (aPrompt.Buttons & b.Bit)
            buttons |= b.Button;
    // A set with no known bit still gets an OK button to close the box with.
    box.setStandardButtons(buttons ? buttons : QMessageBox::Ok);
    // Runs after setStandardButtons, because box.button finds a button only once it has been
    // created. A DefaultButton of 0 equals no row's bit, which leaves the default to QMessageBox.
    for (const TButtonMap& b : kButtons) {
        if (aPrompt.DefaultButton == b.Bit && (aPrompt.Buttons & b.Bit))
            box.setDefaultButton(b.Button);
        for (const auto& [bit, caption] : aPrompt.ButtonCaptions)
            if (bit == b.Bit && box.button(b.Button))
                box.button(b.Button)->setText(caption);
    }
    QCheckBox* check = nullptr;
    if (aPrompt.Window == TkvMessageWindow::DontShowCheck) {
        check = new QCheckBox(!aPrompt.CheckCaption.isEmpty()
                                  ? aPrompt.CheckCaption
                                  : QCoreApplication::translate("kvUtils", "Don't show this message again."),
                              &box);
        box.setCheckBox(check);
    }
    const int pressed = box.exec();
    // mrCancel stands when exec returns a value that no row of the table holds.
    TkvPromptAnswer answer = TkvPromptAnswer::Result(mrCancel);
    for (const TButtonMap& b : kButtons)
        if (pressed == b.Button)
            answer.ModalResult = b.ModalResult;
    // The tick is only handed back to the caller. Nothing here stores it, and Ask stores a
    // scripted tick just for the Program window.
    answer.DontShowAgain = check && check->isChecked();
    return answer;
}

// Qt's file dialogs report a cancel as an empty path, so an empty path becomes mrCancel and any
// other one mrOk with the path.
TkvPromptAnswer FromPath(const QString& aPath)
{
    return aPath.isEmpty() ? TkvPromptAnswer::Result(mrCancel) : TkvPromptAnswer::Text(aPath);
}

} // namespace

QString kvLineBreaks(const QString& aText)
{
    if (!aText.contains(QLatin1Char('\r')))
        return aText;
    QString text = aText;
    // The pairs go first: were each lone "\r" replaced before them, "a\r\nb" would end up with two
    // line breaks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QWidget* kvDialogParent()
{
    // The widget functions below need a QApplication; a program running on a plain
    // QCoreApplication gets no parent.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // An open modal window comes first, so that a prompt raised from a dialog lies over that
    // dialog. The result is null when no window is active.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

QString TkvDialogService::CaptionOf(TMsgDlgType aType)
{
    switch (aType) {
    case mtWarning: return QCoreApplication::translate("kvuiDialogService", "Warning");
    case mtError: return QCoreApplication::translate("kvuiDialogService", "Error");
    case mtInformation: return QCoreApplication::translate("kvuiDialogService", "Information");
    case mtConfirmation: return QCoreApplication::translate("kvuiDialogService", "Confirm");
    case mtCustom: break;
    }
    return QCoreApplication::applicationName();
}

TkvPromptAnswer TkvDialogService::Ask(const TkvPrompt& aPrompt)
{
    // Line breaks are settled here, once, for every window and script.
    TkvPrompt prompt = aPrompt;
    prompt.Text = kvLineBreaks(aPrompt.Text);
    if (fResponders.empty())
        return Present(prompt);
    // One responder is asked and its answer is final; the others are not tried. It stays installed
    // meanwhile, so a handler that calls Ask comes back to the same responder, and one that wants
    // the real window has to call Present.
    TkvPromptAnswer answer = fResponders.back()->Answer(prompt);
    // The program's message window keeps the tick itself; a scripted tick
    // has to be kept here.
    if (answer.DontShowAgain && aPrompt.Window == TkvMessageWindow::Program && !aPrompt.DontShowKey.isEmpty())
        loStoreDontShowSetting(aPrompt.DontShowKey);
    return answer;
}

TkvPromptAnswer TkvDialogService::Present(const TkvPrompt& aPrompt)
{
    TkvPrompt prompt = aPrompt;
    // Repeated for callers that come here directly, such as a script's handler; a text that came
    // through Ask has no "\r" left and passes unchanged.
    prompt.Text = kvLineBreaks(aPrompt.Text);
    QWidget* parent = kvDialogParent();
    switch (prompt.Kind) {
    case TkvPromptKind::Message:
        if (prompt.Window == TkvMessageWindow::Program)
            return TkvPromptAnswer::Result(loPresentMessageDlg(prompt));
        return PresentMessageBox(prompt);
    case TkvPromptKind::Input: {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, prompt.Title, prompt.Text, QLineEdit::Normal,
                                                   prompt.Value, &ok);
        // OK on an empty line is still mrOk with an empty text, unlike the file choices, where an
        // empty path means cancelled.
        return ok ? TkvPromptAnswer::Text(text) : TkvPromptAnswer::Result(mrCancel);
    }
    case TkvPromptKind::OpenFile:
        return FromPath(QFileDialog::getOpenFileName(parent, prompt.Title, prompt.Value, prompt.Filter));
    case TkvPromptKind::OpenFiles: {
        const QStringList files = QFileDialog::getOpenFileNames(parent, prompt.Title, prompt.Value, prompt.Filter);
        // value(0) of an empty list is an empty string, so a cancel becomes mrCancel. Otherwise
        // Value is the first file, and Values is then widened from that one to all of them.
        TkvPromptAnswer answer = FromPath(files.value(0));
        answer.Values = files;
        return answer;
    }
    case TkvPromptKind::SaveFile:
        return FromPath(QFileDialog::getSaveFileName(parent, prompt.Title, prompt.Value, prompt.Filter));
    case TkvPromptKind::Folder:
        return FromPath(QFileDialog::getExistingDirectory(parent, prompt.Title, prompt.Value));
    }
    return TkvPromptAnswer::Result(mrCancel);
}

int TkvDialogService::MessageDlg(const QString& aText, TMsgDlgType aType, TMsgDlgButtons aButtons,
                                 qint32 aHelpContext, TMsgDlgButtons aDefaultButton)
{
    TkvPrompt prompt;
    prompt.Text = aText;
    prompt.Type = aType;
    prompt.Buttons = aButtons;
    prompt.HelpContext = aHelpContext;
    prompt.DefaultButton = aDefaultButton;
    return Ask(prompt).ModalResult;
}

void TkvDialogService::ShowMessage(const QString& aText)
{
    MessageDlg(aText, mtInformation, mbOK);
}

void TkvDialogService::ShowError(const QString& aText)
{
    MessageDlg(aText, mtError, mbOK);
}

bool TkvDialogService::InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue)
{
    TkvPrompt prompt;
    prompt.Kind = TkvPromptKind::Input;
    prompt.Title = aCaption;
    prompt.Text = aPrompt;
    prompt.Value = aValue;
    const TkvPromptAnswer answer = Ask(prompt);
    // Any result but mrOk leaves the caller's aValue as it was.
    if (answer.ModalResult != mrOk)
        return false;
    aValue = answer.Value;
    return true;
}

namespace {
TkvPrompt FilePrompt(TkvPromptKind aKind, const QString& aCaption, const QString& aStart, const QString& aFilter)
{
    TkvPrompt prompt;
    prompt.Kind = aKind;
    prompt.Title = aCaption;
    prompt.Value = aStart;
    prompt.Filter = aFilter;
    return prompt;
}
} // namespace

QString TkvDialogService::OpenFileName(const QString& aCaption, const QString& aStart, const QString& aFilter)
{
    // The four path methods return the answer's path and do not look at its ModalResult. A script
    // that answers with Result(mrOk) therefore gives an empty path, which the caller takes for a
    // cancel.
    return Ask(FilePrompt(TkvPromptKind::OpenFile, aCaption, aStart, aFilter)).Value;
}

QStringList TkvDialogService::OpenFileNames(const QString& aCaption, const QString& aStart, const QString& aFilter)
{
    return Ask(FilePrompt(TkvPromptKind::OpenFiles, aCaption, aStart, aFilter)).Values;
}

QString TkvDialogService::SaveFileName(const QString& aCaption, const QString& aStart, const QString& aFilter)
{
    return Ask(FilePrompt(TkvPromptKind::SaveFile, aCaption, aStart, aFilter)).Value;
}

QString TkvDialogService::FolderName(const QString& aCaption, const QString& aStart)
{
    return Ask(FilePrompt(TkvPromptKind::Folder, aCaption, aStart, QString())).Value;
}

void TkvDialogService::InstallResponder(IkvPromptResponder* aResponder)
{
    fResponders.push_back(aResponder);
}

void TkvDialogService::RemoveResponder(IkvPromptResponder* aResponder)
{
    // Searched from the back, so the latest installation goes if a responder was installed twice.
    // A reverse iterator's base is one place past its element, hence the next: with A and B
    // installed, removing A gives next(it).base() equal to begin, which is A. An unknown responder
    // changes nothing.
    const auto it = std::find(fResponders.rbegin(), fResponders.rend(), aResponder);
    if (it != fResponders.rend())
        fResponders.erase(std::next(it).base());
}
