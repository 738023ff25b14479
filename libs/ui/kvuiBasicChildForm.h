#pragma once

// Child windows and dialogs: opened modally (GoModal) or modeless, then
// usually as a child window inside the main window's MDI area
// (GoModeless). A modeless window frees itself when closed; one that ends
// itself (done) inside the main window takes its frame there along. The
// window keeps its size, position and state under its own name in the
// user's settings ("Form States\<class>State", see FormStateSection),
// restored when first shown (a window of its own placed by its frame, so
// that its title bar is on the screen) and saved when closed, and carries
// the flag that tells editors that its data has changed. Content goes into
// MainPanel. Content that grows while the window is open (a group shown, a
// list filled) grows the window, or the child window around it, as far as
// the screen or the work area allows.

#include "kvuiBasicForm.h"

class QFrame;
class QMdiArea;
class TkvObjectBinding;

// Where a window opens.
enum TPosition : int {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};

class TBasicChildForm : public TBasicForm
{
    Q_OBJECT
public:
    explicit TBasicChildForm(QWidget* aParent = nullptr);
    ~TBasicChildForm() override;

    bool FormDataHasChanged() const { return FFormDataHasChanged; }
    // Stores the flag and runs FormDataChanged, also when it did not change.
    void SetFormDataHasChanged(bool aValue);
    bool IsModeless() const { return FIsModeless; }
    TPosition Position() const { return fPosition; }

    // Shows the window modally and returns its modal result.
    virtual int GoModal(TPosition aPosition, bool aToolWindow);
    // Shows the window modeless: a child window of the main window's MDI
    // area when asked and one is set, else a window of its own.
    virtual void GoModeless(TPosition aPosition, bool aAsMDIChild);

    virtual void SaveFormData();
    virtual void CancelFormData();

    // The settings section of the window's state, below "Form States": the
    // class name without its "T", then what the window shows where that
    // varies (FormStateSubject), then "State" ("EditCustomerFormState",
    // "BrowseListsForm CustomersState"). Two opens of one window share it,
    // whatever their captions; two windows never do. What a window kept
    // under its caption before ("<caption>FormState") is taken over while
    // its own section holds nothing.
    QString FormStateSection() const;
    void SaveFormState();
    void RestoreFormState();

    QFrame* MainPanel() const { return fMainPanel; }

    // An editor's binding: the changed flag follows it, OK applies and
    // stores its object (an error keeps the window open, with the message
    // naming the field and the field focused), and any other way of closing
    // puts the object back as it was.
    void FollowBinding(TkvObjectBinding* aBinding);
    TkvObjectBinding* FollowedBinding() const { return fBinding; }
    void done(int aModalResult) override;

    // The main window's MDI area, which GoModeless puts child windows in.
    static void SetMainMdiArea(QMdiArea* aArea);
    static QMdiArea* MainMdiArea();

protected:
    void FormCreated() override;
    void InitializeDefaults() override;
    void AfterShow() override;
    void FormClose() override;
    // The changed flag, or an edit of the followed binding.
    bool HoldsChanges() override;
    // From now on, a change of aBinding's values while the window is shown
    // counts as the user's (the defaults a new object took before it was
    // shown do not).
    void WatchEditsOnScreen(TkvObjectBinding* aBinding);
    // What the user changed in the open window and aBinding still holds,
    // unless aBinding is read-only.
    bool HoldsEditsOnScreen(const TkvObjectBinding* aBinding) const;
    // What the window shows, where windows of one class show different
    // things (the list a browser shows, the plug-in a window hosts): each
    // keeps its own state. Nothing in the base.
    virtual QString FormStateSubject() const { return {}; }
    virtual void FormDataChanged() {}
    virtual void BeforeGoModeless() {}
    // The window itself, or the MDI sub-window that holds it.
    QWidget* Frame() const;
    // Puts aPanel (a panel that paints a background of its own) where the
    // plain main panel was; before anything is placed on the main panel.
    void SetMainPanel(QFrame* aPanel);
    // A layout request, once the layout has taken it in, grows the window
    // to its content's least size.
    bool event(QEvent* aEvent) override;

private:
    // Copies what the window kept under its caption to its own section,
    // while that holds nothing.
    void TakeOverCaptionFormState();
    // The window, or its child window, grown by what its layout lacks,
    // moved to stay within its room (the screen, the work area), never
    // shrunk; a normal window only.
    void GrowToContent();

    QFrame* fMainPanel = nullptr;
    bool FFormDataHasChanged = false;
    bool FIsModeless = false;
    TPosition fPosition = poDefaultPosOnly;
    TkvObjectBinding* fBinding = nullptr; // cleared when it is destroyed
    int fClosingResult = 0;
    bool fEditedOnScreen = false;
};
