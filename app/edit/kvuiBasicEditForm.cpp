/*
 * Binds one business object to a window's controls and decides whether the edits are kept or
 * undone. GoModal and GoModeless note whether the object is new, attach it through SeteObject and
 * hand over to the base form. PostObject first copies the controls into the object with
 * ApplyEdits, then stores it, unless the object has an owner. A refused value or store is reported
 * and gives false, leaving the binding attached and the typed text in place. Closing passes
 * through done, whose result FormClose reads to choose between keeping the object and putting it
 * back.
 */
#include "kvuiBasicEditForm.h"

#include "PersistenceError.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "kvuiValidators.h"
#include "qlboObject.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QLayout>
#include <QMdiArea>
#include <QShowEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

const char* const cInvalidMark = "kvInvalidValue";

QString ConflictMessage(const TQLboObject* aObject)
{
    return QCoreApplication::translate("kvuiBasicEditForm",
                                       "This %1 was changed or deleted at another station since you opened it, so "
                                       "your changes were not saved.\n\nYour changes are still in this window. "
                                       "Cancel and open it again to see the other station's changes.")
        .arg(aObject ? aObject->SingularName() : QString());
}

} // namespace

TBasicEditForm::TBasicEditForm(QWidget* aParent)
    : TBasicChildForm(aParent)
    , fExposer(new TkvObjectBinding(this))
{
    fExposer->setObjectName(QStringLiteral("Exposer"));
    connect(fExposer, &TkvObjectBinding::ModifiedChanged, this,
            kvGuarded([this](bool aModified) { SetFormDataHasChanged(aModified); }));
    WatchEditsOnScreen(fExposer);
}

TBasicEditForm::~TBasicEditForm()
{
    if (const TQLboObject* object = eObject()) {
        CSVars.Send(QStringLiteral("Destoying Edit Form"), windowTitle());
        CSVars.Send(QStringLiteral("Object that was edited"), object->Id());
        CSVars.Send(QStringLiteral("Object ref count"), object->RefCount());
    }
}

// Null without a subject, and also when the subject is some other persistent object; ObjectClass,
// StoresOnPost and IsSaved ask the subject directly and so work for those too.
TQLboObject* TBasicEditForm::eObject() const
{
    return dynamic_cast<TQLboObject*>(fExposer->Subject());
}

QString TBasicEditForm::ObjectClass() const
{
    const TPersistentObject* object = fExposer->Subject();
    return object ? object->ClassName() : QString();
}

void TBasicEditForm::SeteObject(TQLboObject* aObject)
{
    // Runs while the previous subject, if there is one, is still attached, so an override that
    // calls eObject() does not see aObject yet.
    BeforeAttachObject();
    fExposer->SetSubject(aObject);
    CSVars.Send(QStringLiteral("Object Attached To Exposer.Subject for editing"), aObject ? aObject->Id() : QString());
}

void TBasicEditForm::SetControlsEnabled(bool aEnabled)
{
    fControlsEnabled = aEnabled;
    fExposer->SetReadOnly(!aEnabled);
}

// False without a subject as well, so PostObject then takes the same path as for an owned part and
// does not try to store.
bool TBasicEditForm::StoresOnPost() const
{
    const TPersistentObject* object = fExposer->Subject();
    return object && !object->Owner();
}

// Asks the object's present update count, whereas fIsNewObject keeps the answer taken when the
// editor was opened.
bool TBasicEditForm::IsSaved() const
{
    const TPersistentObject* object = fExposer->Subject();
    return object && object->UpdateCount() > 0;
}

int TBasicEditForm::GoModal(TQLboObject* aObject)
{
    fIsNewObject = aObject && aObject->IsNew();
    if (aObject) {
        CSVars.Send(QStringLiteral("Object coming in for editing"), aObject->Id());
        CSVars.Send(QStringLiteral("Object ref count"), aObject->RefCount());
        CSVars.Send(QStringLiteral("Object update count"), aObject->UpdateCount());
    }
    SeteObject(aObject);
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TBasicEditForm::GoModeless(TQLboObject* aObject)
{
    fIsNewObject = aObject && aObject->IsNew();
    if (aObject) {
        CSVars.Send(QStringLiteral("Object coming in for editing"), aObject->Id());
        CSVars.Send(QStringLiteral("Object's refCount"), aObject->RefCount());
    }
    SeteObject(aObject);
    TBasicChildForm::GoModeless(poDefault, true);
}

QString TBasicEditForm::GetFormCaption()
{
    const TQLboObject* object = eObject();
    return object ? object->SingularName() : TBasicChildForm::GetFormCaption();
}

void TBasicEditForm::showEvent(QShowEvent* aEvent)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Sizing once, on the program's own first show, keeps a size the user has chosen
    // since.
    if (!fSized && !aEvent->spontaneous()) {
        fSized = true;
        if (layout())
            layout()->activate();
        // Never below what the layout needs.
        setMinimumSize(minimumSizeHint());
        // Takes the larger of each dimension: a design size of 382 x 260 with a size hint of 300 x
        // 280 gives at least 382 x 280.
        QSize first = size().expandedTo(fDesignSize).expandedTo(sizeHint());
        // A child window of the main window opens within its work area:
        // what lies beyond it (the totals at the bottom) would be cut off.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            if (const QMdiArea* area = sub->mdiArea()) {
                // What the subwindow adds around this form, estimated from the two minimum hints
                // and kept from going negative. With a viewport 250 high and a frame of 30, the
                // form gets at most 220.
                const QSize frame = (sub->minimumSizeHint() - minimumSizeHint()).expandedTo(QSize(0, 0));
                first = first.boundedTo(area->viewport()->size() - frame);
            }
        // The layout's minimum has the last word, even where the work area is smaller.
        resize(first.expandedTo(minimumSizeHint()));
    }
    TBasicChildForm::showEvent(aEvent);
}

bool TBasicEditForm::HoldsChanges()
{
    return HoldsEditsOnScreen(fExposer);
}

// The changed state is taken from the binding once the window is up, so whatever was signalled
// while the controls were being filled does not count as an edit by the user.
void TBasicEditForm::AfterShow()
{
    TBasicChildForm::AfterShow();
    WatchTypedValues();
    SetFormDataHasChanged(fExposer->IsModified());
}

void TBasicEditForm::WatchTypedValues()
{
    // A number, amount or date field tells at once when its text can no
    // longer be read as a value (an unfinished group, a lone sign...).
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // Fields without a validator accept any text. The property stays on the field, so a second
        // AfterShow does not connect it twice.
        if (!edit->validator() || edit->property("kvWatched").toBool())
            continue;
        edit->setProperty("kvWatched", true);
        connect(edit, &QLineEdit::textChanged, this, kvGuarded([edit] {
                    // validate() takes the text and the cursor position by reference and may alter
                    // them, so it works on copies; the reason below is built from the field's own
                    // text.
                    QString text = edit->text();
                    int position = edit->cursorPosition();
                    const bool number = qobject_cast<const TkvNumberValidator*>(edit->validator()) != nullptr;
                    // Empty text passes. Otherwise only Acceptable does: an Intermediate text,
                    // such as a lone minus sign, is marked although the user may still complete
                    // it.
                    const bool good = text.trimmed().isEmpty()
                                   || edit->validator()->validate(text, position) == QValidator::Acceptable;
                    QString reason;
                    if (!good)
                        reason = number ? kvTypedNumberFault(edit->text(), "number")
                                        : QCoreApplication::translate("kvuiBasicEditForm", "This is not a date.");
                    MarkInvalid(edit, !good, reason);
                }));
    }
}

void TBasicEditForm::MarkInvalid(QWidget* aControl, bool aInvalid, const QString& aReason)
{
    // Returns when the mark already stands as asked, which spares restyling at every keystroke. It
    // also means that a field already marked keeps its first reason as tooltip; a new reason shows
    // only after the mark has been cleared. A field never marked has no such property and reads as
    // false.
    if (!aControl || aControl->property(cInvalidMark).toBool() == aInvalid)
        return;
    aControl->setProperty(cInvalidMark, aInvalid);
    if (aInvalid) {
        // A red frame and a pale red ground, as input errors look elsewhere.
        aControl->setStyleSheet(QStringLiteral("border: 1px solid #c00000; background-color: #fde8e8;"));
        aControl->setToolTip(aReason);
        aControl->setAccessibleDescription(aReason);
    } else {
        aControl->setStyleSheet(QString());
        aControl->setToolTip(QString());
        aControl->setAccessibleDescription(QString());
    }
}

bool TBasicEditForm::IsMarkedInvalid(const QWidget* aControl)
{
    return aControl && aControl->property(cInvalidMark).toBool();
}

// Climbs from the control to the window and turns every stacked page on the way to the one holding
// it, so nested tabs open too. A QTabWidget keeps its pages in an inner QStackedWidget and has to
// be switched itself, or its tab bar would not follow. With null, nothing happens.
void TBasicEditForm::FocusControl(QWidget* aControl)
{
    for (QWidget* w = aControl; w; w = w->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(pages->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                pages->setCurrentWidget(w);
        }
    if (aControl)
        aControl->setFocus(Qt::OtherFocusReason);
}

bool TBasicEditForm::ApplyEdits()
{
    try {
        fExposer->ApplyChanges();
        return true;
    } catch (const TkvBindingError& e) {
        // The message below runs its own event loop, during which the control may be deleted; the
        // QPointer then turns null, which FocusControl accepts.
        QPointer<QWidget> control = e.Control();
        MarkInvalid(control, true, e.Message());
        FocusControl(control);
        DialogService->ShowError(e.Message());
        // The message took the focus, so it is given back to the field once the user has closed
        // it.
        FocusControl(control);
        return false;
    }
}

bool TBasicEditForm::PostObject()
{
    if (!ApplyEdits())
        return false;
    if (!StoresOnPost()) {
        // A part goes to the database with its owner.
        fExposer->TakeSnapshot();
        return true;
    }
    try {
        fExposer->PostChanges();
        return true;
    } catch (const EPersistenceConflict&) {
        // Caught ahead of the general error, whose handler would show the error's own text instead
        // of the advice to cancel and open the object again.
        DialogService->ShowError(ConflictMessage(eObject()));
    } catch (const EkvSilentAbort&) {
        // Goes on to the caller without a message here, unlike the other failures, which end in
        // false.
        throw;
    } catch (const EkvError& e) {
        DialogService->ShowError(e.Message());
    }
    return false;
}

void TBasicEditForm::done(int aModalResult)
{
    // Set before the base closes the window, because FormClose relies on it.
    fClosingResult = aModalResult;
    TBasicChildForm::done(aModalResult);
}

void TBasicEditForm::FormClose()
{
    TBasicChildForm::FormClose();
    // Any result but mrOk undoes the edits. After OK the object must keep what was applied,
    // including a part that waits for its owner to be stored.
    if (fClosingResult != mrOk)
        fExposer->CancelChanges();
}
