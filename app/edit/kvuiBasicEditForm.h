#pragma once

// The base of every editor of one business object. The window's controls
// are bound to the object's attributes by path through Exposer; attaching
// the object shows it, OK (in the descendants) applies, validates and
// stores it, and every other way of closing puts the object back as it was
// when it was attached.
//
// A store that fails (another station stored the object meanwhile, or the
// object refuses to be stored) leaves the window open with everything the
// user typed, and says why. A field whose text cannot be a value of its
// attribute is marked while the user types, and named when OK refuses it.

#include "kvuiBasicChildForm.h"

#include "PersistentObject.h"

class QWidget;
class TkvObjectBinding;
class TQLboObject;

class TBasicEditForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBasicEditForm(QWidget* aParent = nullptr);
    ~TBasicEditForm() override;

    TkvObjectBinding* Exposer() const { return fExposer; }
    TQLboObject* eObject() const;
    // Attaches an object: BeforeAttachObject, then the binding shows it and
    // takes the state to go back to.
    void SeteObject(TQLboObject* aObject);
    // The model class of the edited object (empty without one).
    QString ObjectClass() const;

    bool ControlsEnabled() const { return fControlsEnabled; }
    // Switches editing on or off: off, the controls show the object and
    // refuse edits.
    virtual void SetControlsEnabled(bool aEnabled);

    // Open the editor on an object: modally, centred on the screen (the
    // modal result), or as a child window of the main window.
    virtual int GoModal(TQLboObject* aObject);
    virtual void GoModeless(TQLboObject* aObject);

    // The object came in never stored.
    bool IsNewObject() const { return fIsNewObject; }
    // The object was stored at least once.
    bool IsSaved() const;

    // Applies the controls' edits and stores the object. False, with the
    // reason shown and the offending field marked and focused, when a value
    // or the store is refused; the window keeps the user's input.
    bool PostObject();
    // Applies the controls' edits; false as above when one is refused.
    bool ApplyEdits();

    // Marks or unmarks a field whose text is no value.
    static void MarkInvalid(QWidget* aControl, bool aInvalid, const QString& aReason = QString());
    static bool IsMarkedInvalid(const QWidget* aControl);

    void done(int aModalResult) override;

    // The size the window opens with at least; it grows to what its
    // layout needs.
    void SetDesignSize(int aWidth, int aHeight) { fDesignSize = QSize(aWidth, aHeight); }

protected:
    void showEvent(QShowEvent* aEvent) override;
    virtual void BeforeAttachObject() {}
    // Whether OK stores the object itself; not a part of another object,
    // which is stored with its owner.
    virtual bool StoresOnPost() const;
    QString GetFormCaption() override;
    void AfterShow() override;
    void FormClose() override;
    // Shows the page that holds aControl and gives it the focus.
    static void FocusControl(QWidget* aControl);
    // What the user changed in the open window, unless it is read-only.
    bool HoldsChanges() override;

private:
    void WatchTypedValues();

    TkvObjectBinding* fExposer;
    bool fControlsEnabled = true;
    bool fIsNewObject = true;
    int fClosingResult = 0;
    QSize fDesignSize;
    bool fSized = false;
};
