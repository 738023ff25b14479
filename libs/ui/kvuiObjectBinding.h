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
// Controls: line edits (text, numbers and money through a display format,
// dates), labels (shown only), plain-text and rich-text edits (text), check
// boxes (Booleans), spin boxes (numbers), date and date-time edits, combo
// boxes (a text, or the position for an integer) and look-up combos (a
// reference to a list member, or its name as text).

#include "PersistentObject.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TAttribute;
class TkvObjectSnapshot;

enum class TkvPostMode { OnApply, AtOnce };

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

    void Bind(QWidget* aControl, const QString& aPath, TkvPostMode aMode = TkvPostMode::OnApply,
              const QString& aDisplayFormat = QString());
    void Unbind(QWidget* aControl);

    // Writes every control's pending edit into the object. A text that is
    // no value of its attribute raises EkvError; the control keeps it.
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

signals:
    // A control changed a value (editors set their changed flag).
    void Changed();

private:
    struct TBinding
    {
        QPointer<QWidget> Control;
        QString Path;
        TkvPostMode Mode = TkvPostMode::OnApply;
        QString Format;
        bool Pending = false;
    };

    TAttribute* AttributeOf(const TBinding& aBinding) const;
    void Show(TBinding& aBinding);
    void Write(TBinding& aBinding);
    void ControlChanged(QWidget* aControl, bool aCommit);
    void ApplyReadOnly(TBinding& aBinding);
    TBinding* Find(QWidget* aControl);
    void Connect(QWidget* aControl);

    TPersistentObjectRef fSubject;
    std::unique_ptr<TkvObjectSnapshot> fSnapshot;
    std::vector<TBinding> fBindings;
    bool fReadOnly = false;
    bool fShowing = false;
    int fSuspended = 0;
    bool fRefreshWaiting = false;
};
