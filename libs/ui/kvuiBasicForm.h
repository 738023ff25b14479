#pragma once

// The base of every window of the program but the main window. It announces
// its life on the event bus (created 2001, shown 2006, defaults initialised
// 2008, closed 2010, destroyed 2002, each with the window's own class name),
// listens to the bus through its own observer, which is switched off while
// the window handles an event, and runs one state pass (UpdateFormState,
// then the logged-in user's permission level) when it is first shown, when
// a watched selection or model changes and when a watched menu opens.
//
// Derived windows declare Q_OBJECT, so that events carry their class name.
// A window made with kvNewForm announces its creation at once; one made
// with plain new announces it when first shown or when the event loop next
// runs, whichever comes first.

#include "kvTypes.h"
#include "kvuiModalResult.h"

#include <QDialog>
#include <QKeySequence>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class QMenu;
class TkvEvent;
class TkvEventObserver;

using TkvVisualPluginControls = std::vector<QPointer<QWidget>>;

class TBasicForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBasicForm(QWidget* aParent = nullptr);
    ~TBasicForm() override;

    // Sends 2001 with the class name, once; runs FormCreated after it.
    void Created();
    // The class name the window's events carry.
    QString FormClassName() const;
    // True from construction until the first show has run InitializeDefaults.
    bool Initializing() const { return FInitializing; }

    qint32 HelpContext() const { return fHelpContext; }
    void SetHelpContext(qint32 aContext) { fHelpContext = aContext; }

    void ApplyFormCaption();
    // Whether the window agrees to close now (its close query, through the
    // error guard: an error counts as a refusal). Closes nothing, and gives
    // nothing up yet: what the user agreed to lose (No at a save question)
    // goes with CloseAgreed, once every window asked has agreed, and stays
    // with CloseAbandoned, when another window refused.
    bool MayClose();
    // The close that MayClose agreed to goes ahead.
    virtual void CloseAgreed() {}
    // The close that MayClose agreed to does not happen: the window stays
    // as it was before it was asked.
    virtual void CloseAbandoned() {}
    // UpdateFormState, then SetPermissionLevel with the logged-in user's level.
    void ApplyPermissions();
    void FreeVisualPluginControls();

    // The state pass also runs when the selection or the model changes, or
    // just before the menu opens.
    void UpdateStateOn(QItemSelectionModel* aSelection);
    void UpdateStateOn(QAbstractItemModel* aModel);
    void UpdateStateOn(QMenu* aMenu);

    // A command of the window: an action with a stable object name whose
    // handler runs through the error guard.
    QAction* AddCommand(const QString& aObjectName, const QString& aText, std::function<void()> aHandler,
                        const QKeySequence& aShortcut = QKeySequence());

    // Where the logged-in user's permission level comes from (the session
    // manager installs it; empty function or empty answer: nobody is
    // logged in).
    using TPermissionLevelSource = std::function<std::optional<TkvUserPermissionLevel>()>;
    static void SetPermissionLevelSource(TPermissionLevelSource aSource);
    static std::optional<TkvUserPermissionLevel> LoggedInPermissionLevel();
    static bool HasPermissionLevelSource();

    // Opens the help for a help context (F1 on a window); the program
    // installs the help viewer.
    using THelpViewer = std::function<void(qint32 aHelpContext)>;
    static void SetHelpViewer(THelpViewer aViewer);
    static void ShowHelp(qint32 aHelpContext);
    static bool HelpAvailable();
    // Without a help viewer a Help button or command does nothing: it is
    // disabled, and its tooltip says so.
    static void DisableWithoutHelp(QWidget* aControl);
    static void DisableWithoutHelp(QAction* aCommand);
    static QString NoHelpHint();

protected:
    // Overridable steps, in the order the window runs them.
    virtual void FormCreated() {}
    virtual QString GetFormCaption();
    virtual void InitializeDefaults();
    virtual void AfterShow() {}
    virtual void ObserveEvent(const TkvEvent& aEvent);
    virtual void BuildVisualPluginControls(TkvVisualPluginControls& aControls) {}
    virtual void SetPermissionLevel(TkvUserPermissionLevel aLevel) {}
    virtual void UpdateFormState() {}
    // Whether the window may close now (false keeps it open).
    virtual bool CloseQuery() { return true; }
    // True while MayClose asks: a close query that agrees to lose something
    // leaves the losing to CloseAgreed.
    bool OnlyAskedToClose() const { return fOnlyAskedToClose; }
    // Whether the window holds changes that Escape would discard (none in
    // the base).
    virtual bool HoldsChanges() { return false; }
    // Escape discards only what the user agrees to lose: true at once when
    // the window holds no changes, else the answer to "Discard Changes?".
    bool MayDiscardOnEscape();
    // The show handler: 2006, InitializeDefaults, Initializing over, AfterShow.
    virtual void FormShow();
    // The close handler: 2010.
    virtual void FormClose();

    void SendFormEvent(quint16 aCode);

    void showEvent(QShowEvent* aEvent) override;
    // Escape closes a modal window only, as Cancel does, once the changes
    // it holds may go.
    void keyPressEvent(QKeyEvent* aEvent) override;
    // Tab and Shift+Tab follow the layout order taken at the first show.
    bool focusNextPrevChild(bool aNext) override;

public:
    // Every way of closing ends here: the close handler runs, then the
    // window hides with that modal result (closing by the window's close
    // button or Escape gives Cancel); a child window of the main window
    // closes its frame in the workspace too.
    void done(int aModalResult) override;
    void accept() override;
    void reject() override;

private:
    void DoObserveEvent(const TkvEvent& aEvent);

    std::unique_ptr<TkvEventObserver> fEventObserver;
    QList<QPointer<QWidget>> fTabOrder;
    TkvVisualPluginControls fVisualPluginControls;
    bool FInitializing = true;
    bool fCreatedSent = false;
    bool fShowHandled = false;
    bool fClosing = false;
    bool fOnlyAskedToClose = false;
    QString fClassName;
    qint32 fHelpContext = 0;
};

// A new window of class T whose creation is announced at once.
template <class T, class... TArgs>
T* kvNewForm(TArgs&&... aArgs)
{
    T* form = new T(std::forward<TArgs>(aArgs)...);
    form->Created();
    return form;
}
