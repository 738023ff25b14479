#pragma once

// Binds a window's controls to the attributes of one business object, by
// attribute path ("Description", "Markup.Percentage", "User.UniqueListName").
//
// A control bound to post at once writes its value into the object on every
// change; the others write when the editor applies or posts (on OK).
// PostChanges applies and stores the object; CancelChanges puts the object
// back as it was when it was attached or last posted (a snapshot) and shows
// it again. A read-only binding refuses every edit. While the controls are
// suspended, changes of the object do not reach them; resuming shows the
// object once.
//
// The binding hears the object's own changes (a total worked out again, the
// stored values read again after another station stored them) and shows
// them in every control without an edit of its own waiting.
//
// Bind checks the path against the model at once, from the subject's class
// or the class declared with SetSubjectClass; with neither, SetSubject checks
// every path before it attaches the object. A bound line edit takes its
// maximum length from a text attribute's size and, for numbers, money and
// dates, a validator that refuses what can never be a value while typing.
// Read-only controls (all of them while the binding is read-only, or a line
// edit the window made read-only) look it.
//
// A value that cannot be written raises TkvBindingError, which names the
// control and the caption the user sees beside it.
//
// Controls: line edits (text, numbers and money through a display format,
// dates), labels (shown only), plain-text and rich-text edits (text), check
// boxes (Booleans), spin boxes (numbers), date and date-time edits, combo
// boxes (a text, or the position for an integer) and look-up combos (a
// reference to a list member, or its name as text).

#include "PersistentObject.h"
#include "kvError.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TAttribute;
class TClassMetadata;
class TkvObjectSnapshot;

enum class TkvPostMode { OnApply, AtOnce };

// A control's value cannot be written; the message names the control's
// caption, never a class name or an object Id.
class TkvBindingError : public EkvError
{
public:
    TkvBindingError(const QString& aMessage, QWidget* aControl);
    ~TkvBindingError() override;
    QWidget* Control() const { return fControl; }

private:
    QPointer<QWidget> fControl;
};

// The caption the user sees for a control: its buddy label, its label in a
// form layout, its own text (a check box) or its accessible name; without
// mnemonics and the closing colon. Empty when it has none.
QString kvControlCaption(const QWidget* aControl);

class TkvObjectBinding : public QObject
{
    Q_OBJECT
public:
    explicit TkvObjectBinding(QObject* aParent = nullptr);
    ~TkvObjectBinding() override;

    TPersistentObject* Subject() const { return fSubject.Get(); }
    // Attaches an object (holding a reference to it), takes its snapshot and
    // shows it; null detaches.
    void SetSubject(TPersistentObject* aObject);
    // The class of the objects the binding will show, so that Bind checks
    // paths before there is a subject. Raises EkvError for an unknown class.
    void SetSubjectClass(const QString& aClassName);

    // Raises EkvError when the path is not one of the model's (see above).

    void Bind(QWidget* aControl, const QString& aPath, TkvPostMode aMode = TkvPostMode::OnApply,
              const QString& aDisplayFormat = QString());
    void Unbind(QWidget* aControl);

    // Writes every control's pending edit into the object. A text that is
    // no value of its attribute raises EkvError; the control keeps it.
    // A text longer than its attribute's size is refused too.
    void ApplyChanges();
    // Applies, then stores the object; the stored state is the new snapshot.
    void PostChanges();
    // The object as it was at the snapshot, and the controls showing it.
    void CancelChanges();
    // Takes a new snapshot of the object as it is now.
    void TakeSnapshot();

    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool aReadOnly);

    // Shows the object's current values (deferred while suspended).
    void RefreshControls();
    // Counted.
    void SuspendControls();
    void ResumeControls();
    bool ControlsSuspended() const { return fSuspended > 0; }

    // An edit waits to be applied, or the object changed since the snapshot.
    bool IsModified() const;
    bool HasPendingEdits() const;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

signals:
    // A control changed a value (editors set their changed flag).
    void Changed();
    // IsModified() changed.
    void ModifiedChanged(bool aModified);

private:
    struct TBinding
    {
        QPointer<QWidget> Control;
        QString Path;
        TkvPostMode Mode = TkvPostMode::OnApply;
        QString Format;
        bool Pending = false;
        bool ReadOnlyControl = false; // a line edit the window made read-only
        QString ShownText;            // what a line edit was last given to show
    };

    TAttribute* AttributeOf(const TBinding& aBinding) const;
    void Show(TBinding& aBinding);
    void Write(TBinding& aBinding);
    static void WriteValue(TAttribute* aAttribute, QWidget* aControl);
    void ControlChanged(QWidget* aControl, bool aCommit);
    void ApplyReadOnly(TBinding& aBinding);
    // Checks the path against the class of the subject or the declared one,
    // and fits the control to the attribute (length, validator).
    void Configure(TBinding& aBinding);
    const TClassMetadata* BoundClass() const;
    void ObjectChanged();
    void UpdateModified();
    [[noreturn]] void Fail(const TBinding& aBinding, const QString& aMessage);
    TBinding* Find(QWidget* aControl);
    void Connect(QWidget* aControl);

    TPersistentObjectRef fSubject;
    int fObserver = 0;
    const TClassMetadata* fClass = nullptr;
    std::unique_ptr<TkvObjectSnapshot> fSnapshot;
    std::vector<TBinding> fBindings;
    bool fReadOnly = false;
    bool fShowing = false;
    int fSuspended = 0;
    bool fRefreshWaiting = false;
    bool fWriting = false;
    bool fModified = false;
};
