#pragma once

// The one road by which the program asks the user anything: messages and
// questions, input boxes, file and folder choices. Windows and controllers
// never open a message box or a file dialog themselves; they call the
// dialog service, so that tests can answer every prompt from a script and
// read its exact text (see TkvDialogScript).

#include "kvuiModalResult.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// The kinds of message (the icon and the window caption).
enum TMsgDlgType : int {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4,
};

// Button sets are bit sets of these.
using TMsgDlgButtons = quint16;
enum : TMsgDlgButtons {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};

enum class TkvPromptKind {
    Message,   // a message or question: answered with a modal result
    Input,     // a line of text: answered with mrOk and the text, or mrCancel
    OpenFile,  // one existing file
    OpenFiles, // several existing files
    SaveFile,  // a file name to write
    Folder,    // an existing folder
};

// The window a message is shown in.
enum class TkvMessageWindow {
    Standard,      // the desktop's message box, captioned by the message type
    DontShowCheck, // the same, captioned "Dialog Title", with the check box
                   // "Don't show this message again."
    Program,       // the program's own message window (loMessageDlg)
};

// One prompt, as the user would see it.
struct TkvPrompt
{
    TkvPromptKind Kind = TkvPromptKind::Message;
    // The window caption; empty for a message: the caption of its type.
    QString Title;
    // The message, or the label of an input box.
    QString Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    // A button of Buttons that is the default (0: the first).
    TMsgDlgButtons DefaultButton = 0;
    qint32 HelpContext = 0;
    TkvMessageWindow Window = TkvMessageWindow::Standard;
    // The program's message window: the key under which a tick of its
    // "Don't show this message again" box is kept in the settings store.
    QString DontShowKey;
    // Input: the text to start with; file and folder choices: the folder
    // (or file name) to start in.
    QString Value;
    // File choices: the name filters ("Zip files (*.zip)").
    QString Filter;
    // Buttons that answer in words of their own ("Yes, configure now"),
    // each by its bit of Buttons; the others keep the standard captions.
    QList<QPair<TMsgDlgButtons, QString>> ButtonCaptions;
    // DontShowCheck: the check box's own caption, when not the standard one.
    QString CheckCaption;
};

struct TkvPromptAnswer
{
    int ModalResult = mrCancel;
    // Input: the text; one file or a folder: its path (empty: cancelled).
    QString Value;
    QStringList Values;
    // Whether the "don't show" check box was ticked.
    bool DontShowAgain = false;

    static TkvPromptAnswer Result(int aModalResult) { return {aModalResult, {}, {}, false}; }
    static TkvPromptAnswer Text(const QString& aValue) { return {mrOk, aValue, {aValue}, false}; }
};

// Something that answers prompts in place of the user.
class IkvPromptResponder
{
public:
    virtual ~IkvPromptResponder() = default;
    virtual TkvPromptAnswer Answer(const TkvPrompt& aPrompt) = 0;
};

class TkvDialogService
{
public:
    TkvDialogService() = default;
    TkvDialogService(const TkvDialogService&) = delete;
    TkvDialogService& operator=(const TkvDialogService&) = delete;

    // The answer of the responder installed last, else of the user.
    TkvPromptAnswer Ask(const TkvPrompt& aPrompt);
    // Shows the prompt to the user whatever responders are installed.
    TkvPromptAnswer Present(const TkvPrompt& aPrompt);

    // A message with those buttons; the modal result of the button pressed
    // (closing the box counts as Cancel). Return presses aDefaultButton, one
    // of aButtons (0: the first).
    int MessageDlg(const QString& aText, TMsgDlgType aType, TMsgDlgButtons aButtons, qint32 aHelpContext = 0,
                   TMsgDlgButtons aDefaultButton = 0);
    // An information message with an OK button.
    void ShowMessage(const QString& aText);
    // An error message with an OK button.
    void ShowError(const QString& aText);
    // True with the typed text in aValue when the user pressed OK.
    bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue);
    // The chosen paths; empty when cancelled.
    QString OpenFileName(const QString& aCaption, const QString& aStart = QString(), const QString& aFilter = QString());
    QStringList OpenFileNames(const QString& aCaption, const QString& aStart = QString(),
                              const QString& aFilter = QString());
    QString SaveFileName(const QString& aCaption, const QString& aStart = QString(), const QString& aFilter = QString());
    QString FolderName(const QString& aCaption, const QString& aStart = QString());

    // Responders answer in the reverse order of installation: the one
    // installed last answers. Remove takes out the given one wherever it is.
    void InstallResponder(IkvPromptResponder* aResponder);
    void RemoveResponder(IkvPromptResponder* aResponder);
    bool HasResponder() const { return !fResponders.empty(); }

    // The caption of a message window of that type.
    static QString CaptionOf(TMsgDlgType aType);

private:
    std::vector<IkvPromptResponder*> fResponders;
};

// A text with each "\r\n" and each lone "\r" made one line break ("\n"),
// as the service shows every prompt's text (and as scripts see it).
QString kvLineBreaks(const QString& aText);

// The global service: created by QuillUiInitialize, freed by QuillUiFinalize.
extern TkvDialogService* DialogService;

// The window the service puts its dialogs over: the active window.
QWidget* kvDialogParent();
