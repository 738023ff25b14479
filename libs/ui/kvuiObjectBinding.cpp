/*
 * Ties input controls to attributes of one persistent object and carries values both ways. Show
 * fills a control from its attribute; an edit arrives through the signals joined in Connect,
 * ControlChanged marks it pending, and Write puts it into the object, at once or when ApplyChanges
 * runs, depending on the binding's mode. The flag fShowing keeps signals raised by Show from being
 * taken for edits, and Pending shields an unapplied edit when the object reports a change.
 * PostChanges applies, stores and takes a new snapshot; CancelChanges goes back to the last one.
 */
#include "kvuiObjectBinding.h"

#include "Attribute.h"
#include "AttributeMetadata.h"
#include "ClassMetadata.h"
#include "PersistentModel.h"
#include "kvCurrency.h"
#include "kvError.h"
#include "kvUtils.h"
#include "kvuiAttributeText.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectSnapshot.h"
#include "kvuiValidators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>

namespace {

// Decides whether an AtOnce binding writes on every letter; no attribute counts as no text.
bool IsText(const TAttribute* aAttribute)
{
    return aAttribute
        && (aAttribute->Kind() == TAttributeKind::String || aAttribute->Kind() == TAttributeKind::Memo);
}

double NumberOf(const TAttribute* aAttribute)
{
    switch (aAttribute->Kind()) {
    case TAttributeKind::Integer: return aAttribute->AsInteger();
    case TAttributeKind::Currency: return aAttribute->AsCurrency().ToDouble();
    default: return aAttribute->AsFloat();
    }
}

// The counterpart of NumberOf. An integer attribute takes the rounded number, so 2.6 is stored as
// 3.
void SetNumber(TAttribute* aAttribute, double aValue)
{
    switch (aAttribute->Kind()) {
    case TAttributeKind::Integer: aAttribute->SetAsInteger(qRound(aValue)); break;
    case TAttributeKind::Currency: aAttribute->SetAsCurrency(Currency::FromDouble(aValue)); break;
    default: aAttribute->SetAsFloat(aValue); break;
    }
}

// A read-only field wears the window's colour where an editable one has
// the base colour, as read-only fields do on every desktop.
void ShowReadOnly(QWidget* aControl, bool aReadOnly)
{
    static const char* const cMarked = "kvReadOnlyLook";
    // An unset property reads as false, so a control that was never marked keeps the palette it
    // came with; only one marked earlier is set back to the default palette.
    if (aReadOnly == aControl->property(cMarked).toBool())
        return;
    aControl->setProperty(cMarked, aReadOnly);
    if (aReadOnly) {
        QPalette palette = aControl->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        aControl->setPalette(palette);
    } else {
        aControl->setPalette(QPalette());
    }
}

// A date-time edit shows no date as its blank minimum: a step from there
// starts at today, and deleting the whole text goes back to no date.
bool IsEmptyDate(const QDateTimeEdit* aEdit)
{
    return aEdit->dateTime() == aEdit->minimumDateTime();
}

} // namespace

TkvBindingError::TkvBindingError(const QString& aMessage, QWidget* aControl)
    : EkvError(aMessage)
    , fControl(aControl)
{
}

TkvBindingError::~TkvBindingError() = default;

// Finds the name by which a user knows the control, for error messages. The first text found wins:
// a label that has the control as its buddy, the label of its form layout row, a button's own
// text, and last the accessible name, which may be empty.
QString kvControlCaption(const QWidget* aControl)
{
    if (!aControl)
        return QString();
    // The whole window is searched, because a buddy label need not share the control's parent.
    for (const QLabel* label : aControl->window()->findChildren<QLabel*>())
        if (label->buddy() == aControl && !label->text().isEmpty())
            return kvCaptionName(label->text());
    if (const QWidget* parent = aControl->parentWidget())
        for (const QFormLayout* form : parent->findChildren<QFormLayout*>())
            if (const auto* label = qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(aControl))))
                if (!label->text().isEmpty())
                    return kvCaptionName(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(aControl))
        if (!button->text().isEmpty())
            return kvCaptionName(button->text());
    return aControl->accessibleName();
}

TkvObjectBinding::TkvObjectBinding(QObject* aParent)
    : QObject(aParent)
{
}

TkvObjectBinding::~TkvObjectBinding()
{
    // The observer's callback holds this binding, so it must not stay with an object that may live
    // longer.
    if (fSubject && fObserver)
        fSubject->RemoveChangeObserver(fObserver);
}

// Names the class before there is an object, so that paths can be checked and controls set up
// early. An unknown class throws and leaves the former one in place.
void TkvObjectBinding::SetSubjectClass(const QString& aClassName)
{
    const TClassMetadata* aClass = TPersistentModel::Live()->FindClass(aClassName);
    if (!aClass)
        throw EkvError(QStringLiteral("The model has no class %1.").arg(aClassName));
    fClass = aClass;
    for (TBinding& b : fBindings)
        Configure(b);
}

// The subject's own class goes before the one named by SetSubjectClass.
const TClassMetadata* TkvObjectBinding::BoundClass() const
{
    return fSubject ? fSubject->ClassMetadata() : fClass;
}

void TkvObjectBinding::SetSubject(TPersistentObject* aObject)
{
    // Every path is the new object's before anything changes.
    if (aObject)
        for (const TBinding& b : fBindings)
            kvAttributePathMetadata(aObject->ClassMetadata(), b.Path);
    // The old object's observer goes before fSubject is replaced, since it can only be removed
    // from the object it was added to.
    if (fSubject && fObserver)
        fSubject->RemoveChangeObserver(fObserver);
    fObserver = 0;
    fSnapshot.reset();
    fSubject = aObject;
    if (aObject) {
        fSnapshot = std::make_unique<TkvObjectSnapshot>(aObject);
        fObserver = aObject->AddChangeObserver([this](TPersistentObject*) { ObjectChanged(); });
    }
    for (TBinding& b : fBindings) {
        // Edits not applied to the former object are dropped, not carried over to the new one.
        b.Pending = false;
        Configure(b);
    }
    RefreshControls();
    // RefreshControls returns early while controls are suspended, so the modified state is brought
    // up to date here as well.
    UpdateModified();
}

void TkvObjectBinding::Bind(QWidget* aControl, const QString& aPath, TkvPostMode aMode, const QString& aDisplayFormat)
{
    TBinding binding{aControl, aPath, aMode, aDisplayFormat, false, false, QString()};
    // A line edit that is read-only at this moment stays so for as long as it is bound, even after
    // SetReadOnly(false). Other controls start without a read-only mark of their own.
    if (const auto* edit = qobject_cast<QLineEdit*>(aControl))
        binding.ReadOnlyControl = edit->isReadOnly();
    Configure(binding); // a path the model lacks fails here, bound to nothing
    Unbind(aControl);
    fBindings.push_back(binding);
    Connect(aControl);
    ApplyReadOnly(fBindings.back());
    if (!ControlsSuspended())
        Show(fBindings.back());
}

// Fits the control to the attribute's kind. It runs again with each new class or subject, so it
// fills in only what is not set yet: a validator, placeholder or blank text given by the form is
// kept.
void TkvObjectBinding::Configure(TBinding& aBinding)
{
    const TClassMetadata* boundClass = BoundClass();
    if (!boundClass)
        return; // checked when the subject comes
    const TAttributeMetadata* attribute = kvAttributePathMetadata(boundClass, aBinding.Path);
    if (auto* date = qobject_cast<QDateTimeEdit*>(aBinding.Control.data())) {
        // Qt shows the special text in place of the minimum date only when that text is not empty,
        // hence a blank and not nothing.
        if (date->specialValueText().isEmpty())
            date->setSpecialValueText(QStringLiteral(" "));
        const QString format = kvWithFourDigitYear(date->displayFormat());
        if (format != date->displayFormat())
            date->setDisplayFormat(format);
        date->installEventFilter(this);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(aBinding.Control.data());
    if (!edit)
        return;
    switch (attribute->Kind()) {
    case TAttributeKind::String:
        // The limit is only ever lowered: for a size of 40, a box that allows 100 goes down to 40,
        // and one that allows 20 stays at 20.
        if (attribute->Size() > 0 && edit->maxLength() > attribute->Size())
            edit->setMaxLength(attribute->Size());
        break;
    case TAttributeKind::Integer:
        if (!edit->validator())
            edit->setValidator(new TkvNumberValidator(true, edit));
        break;
    case TAttributeKind::Float:
    case TAttributeKind::Currency:
        // A display format whose text does not read back as a number gets no validator.
        if (!edit->validator() && kvFormatReadsBack(aBinding.Format))
            edit->setValidator(new TkvNumberValidator(false, edit));
        break;
    case TAttributeKind::DateTime:
        if (!edit->validator())
            edit->setValidator(new TkvDateValidator(edit));
        if (edit->placeholderText().isEmpty())
            edit->setPlaceholderText(kvDateFormat());
        break;
    default:
        break;
    }
}

// Gives bound date edits a way in and out of the empty state. Returning true swallows the event,
// so Qt does not also step on from the date just set; the change itself reaches ControlChanged
// through dateTimeChanged like any other edit.
bool TkvObjectBinding::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    auto* date = qobject_cast<QDateTimeEdit*>(aWatched);
    if (!date || date->isReadOnly() || !Find(date))
        return false;
    const bool empty = IsEmptyDate(date);
    if (aEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        const bool step = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (empty && step) {
            date->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
            return true;
        }
        const auto* line = date->findChild<QLineEdit*>();
        // Only with the whole text selected does Delete or Backspace clear the date; otherwise the
        // key goes on to Qt's own handling of the section.
        if (!empty && (key == Qt::Key_Delete || key == Qt::Key_Backspace) && line
            && line->selectedText() == line->text()) {
            date->setDateTime(date->minimumDateTime());
            return true;
        }
    } else if (aEvent->type() == QEvent::Wheel && empty) {
        date->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        return true;
    }
    return false;
}

void TkvObjectBinding::Unbind(QWidget* aControl)
{
    if (aControl) {
        // Drops every connection from the control to this object. That works because Connect names
        // this object as the context of each one; connections to other receivers stay.
        aControl->disconnect(this);
        aControl->removeEventFilter(this);
    }
    fBindings.erase(std::remove_if(fBindings.begin(), fBindings.end(),
                                   [aControl](const TBinding& b) { return b.Control == aControl; }),
                    fBindings.end());
}

TkvObjectBinding::TBinding* TkvObjectBinding::Find(QWidget* aControl)
{
    for (TBinding& b : fBindings)
        if (b.Control == aControl)
            return &b;
    return nullptr;
}

// Looked up anew on every call and not kept in the binding. It is null without a subject, so
// callers have to check.
TAttribute* TkvObjectBinding::AttributeOf(const TBinding& aBinding) const
{
    return fSubject ? kvResolveAttribute(fSubject.Get(), aBinding.Path) : nullptr;
}

// Joins the signal that tells of an edit for each kind of control. qobject_cast also accepts
// subclasses, so a QDateEdit takes the QDateTimeEdit branch. A QLabel has no branch: it is shown
// but never read.
void TkvObjectBinding::Connect(QWidget* aControl)
{
    // Makes the handler for a signal. aCommit tells whether the value is complete (true) or still
    // being typed (false). Write can throw, and an exception must not pass through Qt's signal
    // delivery, so the call goes through kvGuarded.
    const auto changed = [this, aControl](bool aCommit) {
        return kvGuarded([this, aControl, aCommit] { ControlChanged(aControl, aCommit); });
    };
    if (auto* lookup = qobject_cast<TkvLookupCombo*>(aControl)) {
        connect(lookup, &TkvLookupCombo::KeyChanged, this, changed(true));
    } else if (auto* combo = qobject_cast<QComboBox*>(aControl)) {
        connect(combo, &QComboBox::currentIndexChanged, this, changed(true));
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, changed(true));
    } else if (auto* edit = qobject_cast<QLineEdit*>(aControl)) {
        // textEdited comes only from the user's typing, not from setText.
        connect(edit, &QLineEdit::textEdited, this, changed(false));
        // Leaving a field (Tab, a click elsewhere, a menu dropped down) is
        // no edit while it still shows the object's value.
        connect(edit, &QLineEdit::editingFinished, this, kvGuarded([this, edit] {
                    // Without this test, a field showing 1.2345 as 1.23 could write the shorter
                    // number back when the user merely tabs through it.
                    const TBinding* binding = Find(edit);
                    if (binding && (binding->Pending || edit->text() != binding->ShownText))
                        ControlChanged(edit, true);
                }));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(aControl)) {
        connect(plain, &QPlainTextEdit::textChanged, this, changed(true));
    } else if (auto* rich = qobject_cast<QTextEdit*>(aControl)) {
        connect(rich, &QTextEdit::textChanged, this, changed(true));
    } else if (auto* check = qobject_cast<QCheckBox*>(aControl)) {
        connect(check, &QCheckBox::toggled, this, changed(true));
    } else if (auto* spin = qobject_cast<QSpinBox*>(aControl)) {
        connect(spin, &QSpinBox::valueChanged, this, changed(true));
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(aControl)) {
        connect(dspin, &QDoubleSpinBox::valueChanged, this, changed(true));
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(aControl)) {
        connect(date, &QDateTimeEdit::dateTimeChanged, this, changed(true));
    }
}

void TkvObjectBinding::ControlChanged(QWidget* aControl, bool aCommit)
{
    // Show itself sets the control, and the signals that causes are no edits.
    if (fShowing)
        return;
    TBinding* binding = Find(aControl);
    if (!binding)
        return;
    TAttribute* attribute = AttributeOf(*binding);
    if (fReadOnly || binding->ReadOnlyControl || !attribute) {
        Show(*binding); // refused: the control shows the object again
        return;
    }
    // Marked before anything is written, so those who listen to Changed or ModifiedChanged hear of
    // the edit even when the write is still to come or fails.
    binding->Pending = true;
    emit Changed();
    UpdateModified();
    // A text goes in letter by letter; a number or date once it is typed.
    if (binding->Mode == TkvPostMode::AtOnce && (aCommit || IsText(attribute))) {
        Write(*binding);
        // Other controls may show the same attribute or one that depends on it. Those with an edit
        // of their own waiting are left alone.
        if (!ControlsSuspended())
            for (TBinding& other : fBindings)
                if (&other != binding && !other.Pending)
                    Show(other);
    }
}

// Always throws, with the control attached to the error. Without a caption the last part of the
// path stands in: "Customer.Name" gives "Name: ...".
void TkvObjectBinding::Fail(const TBinding& aBinding, const QString& aMessage)
{
    QString caption = kvControlCaption(aBinding.Control);
    if (caption.isEmpty())
        caption = aBinding.Path.section(QLatin1Char('.'), -1);
    // Both texts go into one arg call, so a "%1" or "%2" inside the caption or message is not
    // replaced in turn.
    throw TkvBindingError(QStringLiteral("%1: %2").arg(caption, aMessage), aBinding.Control);
}

void TkvObjectBinding::Write(TBinding& aBinding)
{
    TAttribute* attribute = AttributeOf(aBinding);
    QWidget* control = aBinding.Control;
    if (!attribute || !control)
        return;
    try {
        WriteValue(attribute, control);
    } catch (const TkvBindingError&) {
        throw;
    } catch (const EkvError& e) {
        Fail(aBinding, e.Message()); // the value stays in the control
    }
    // Cleared only after the write succeeded. Until then ObjectChanged, which the write itself may
    // set off, passes over this control and leaves the user's text and cursor alone.
    aBinding.Pending = false;
}

void TkvObjectBinding::WriteValue(TAttribute* attribute, QWidget* control)
{
    if (auto* lookup = qobject_cast<TkvLookupCombo*>(control)) {
        if (attribute->Kind() == TAttributeKind::Reference) {
            // An empty key clears the reference. Otherwise the lookup's own key class is used, and
            // when it names none, the attribute's target class.
            if (lookup->Key().isEmpty())
                attribute->SetValueObject(nullptr);
            else
                attribute->SetReference(lookup->KeyClass().isEmpty() ? attribute->Metadata()->TargetClassName()
                                                                     : lookup->KeyClass(),
                                        lookup->Key());
        } else {
            // An attribute that is no reference takes the text shown, not the key.
            attribute->SetAsString(lookup->currentText());
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An integer stands for the position in the list: the third row stores 2, and no choice
        // stores -1. The order of the items is therefore part of the stored meaning.
        if (attribute->Kind() == TAttributeKind::Integer)
            attribute->SetAsInteger(combo->currentIndex());
        else
            attribute->SetAsString(combo->currentText());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        kvSetAttributeText(attribute, edit->text());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        attribute->SetAsString(plain->toPlainText());
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        attribute->SetAsString(rich->toPlainText());
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        attribute->SetAsBoolean(check->isChecked());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        SetNumber(attribute, spin->value());
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control)) {
        SetNumber(attribute, dspin->value());
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(control)) {
        // The blank minimum is no date; a date-only edit keeps the time of
        // day the value had.
        const bool dateOnly = !(date->displayedSections() & QDateTimeEdit::TimeSections_Mask);
        // Read before it is overwritten: 5 March 14:30 changed to 7 March in a date-only edit
        // stays at 14:30, while a value that had no date starts at 0:00.
        const QDateTime old = attribute->AsDateTime();
        if (IsEmptyDate(date))
            attribute->SetAsDateTime(QDateTime());
        else
            attribute->SetAsDateTime(dateOnly ? QDateTime(date->date(), old.isValid() ? old.time() : QTime(0, 0))
                                              : date->dateTime());
    }
}

// Fills a control from the object and drops its pending edit, so callers that mean to keep an edit
// must test Pending first. Without an attribute a check box is off, a number is 0 and a date is
// blank.
void TkvObjectBinding::Show(TBinding& aBinding)
{
    QWidget* control = aBinding.Control;
    if (!control)
        return;
    // The rollback restores the former value on every way out, also after an exception or when one
    // Show runs inside another.
    const QScopedValueRollback<bool> showing(fShowing, true);
    const TAttribute* attribute = AttributeOf(aBinding);
    const QString text = kvAttributeText(attribute, aBinding.Format);
    aBinding.Pending = false;
    if (auto* lookup = qobject_cast<TkvLookupCombo*>(control)) {
        if (attribute && attribute->Kind() == TAttributeKind::Reference) {
            // When the key cannot be set, the attribute's text is shown instead.
            if (!lookup->SetKey(attribute->ReferenceId()))
                lookup->setEditText(text);
        } else {
            const int row = lookup->FindName(text);
            if (row >= 0)
                lookup->setCurrentIndex(row);
            else
                lookup->setEditText(text);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The same reading as in WriteValue: an integer is the row's index. In a box without
        // typing, a text not in the list leaves nothing chosen.
        if (attribute && attribute->Kind() == TAttributeKind::Integer)
            combo->setCurrentIndex(attribute->AsInteger());
        else if (combo->isEditable())
            combo->setCurrentText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        // A text longer than the field then shows its beginning.
        edit->setCursorPosition(0);
        // Kept for the editingFinished handler, which compares it with the field to tell an edit
        // from a mere visit.
        aBinding.ShownText = text;
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        // setPlainText moves the cursor to the start and clears the undo history, so it is called
        // only for a different text.
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        if (rich->toPlainText() != text)
            rich->setPlainText(text);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(attribute && attribute->AsBoolean());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(attribute ? qRound(NumberOf(attribute)) : 0);
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control)) {
        dspin->setValue(attribute ? NumberOf(attribute) : 0);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(control)) {
        const QDateTime value = attribute ? attribute->AsDateTime() : QDateTime();
        date->setDateTime(value.isValid() ? value : date->minimumDateTime()); // blank: no date
    }
}

void TkvObjectBinding::ApplyReadOnly(TBinding& aBinding)
{
    QWidget* control = aBinding.Control;
    if (!control)
        return;
    // Either reason is enough: the whole binding is read-only, or this control was when it was
    // bound.
    const bool readOnly = fReadOnly || aBinding.ReadOnlyControl;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setReadOnly(readOnly);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setReadOnly(readOnly);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->setReadOnly(readOnly);
    else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QComboBox*>(control))
        control->setEnabled(!readOnly); // greyed: looks read-only already
    // The spin box base class covers number and date edits alike, and the scroll area covers both
    // kinds of text edit.
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractScrollArea*>(control)
        || qobject_cast<QAbstractSpinBox*>(control))
        ShowReadOnly(control, readOnly);
}

void TkvObjectBinding::SetReadOnly(bool aReadOnly)
{
    fReadOnly = aReadOnly;
    for (TBinding& b : fBindings)
        ApplyReadOnly(b);
    if (aReadOnly)
        RefreshControls(); // edits not applied yet are dropped
}

// Writes the waiting edits in binding order. The first that fails throws: those before it are
// already in the object, and it and those after it stay pending.
void TkvObjectBinding::ApplyChanges()
{
    if (fReadOnly)
        return;
    for (TBinding& b : fBindings)
        if (b.Pending)
            Write(b);
    // Done before the length check, which may throw.
    UpdateModified();
    // A text too long for its column is refused here, not by the store.
    for (TBinding& b : fBindings) {
        // Every bound string is checked, edited or not.
        const TAttribute* attribute = AttributeOf(b);
        if (!attribute || attribute->Kind() != TAttributeKind::String || attribute->Metadata()->Size() <= 0)
            continue;
        const QString text = attribute->AsString();
        const int size = attribute->Metadata()->Size();
        // size() counts UTF-16 units, where some characters take two. Ten emoji are 20 units but
        // 10 characters and fit a size of 10. The costlier count by character runs only when the
        // cheap one is already over.
        if (text.size() > size && text.toUcs4().size() > size)
            Fail(b, QCoreApplication::translate("kvuiObjectBinding", "The text is longer than %1 characters.").arg(size));
    }
}

void TkvObjectBinding::PostChanges()
{
    if (fReadOnly)
        throw EkvError(QCoreApplication::translate("kvuiObjectBinding", "This record is read-only and cannot be saved."));
    if (!fSubject)
        return;
    // The order matters: if applying or storing throws, the old snapshot is still there and
    // CancelChanges can go back to it. Only a stored object becomes the new state to return to.
    ApplyChanges();
    fSubject->Store();
    TakeSnapshot();
    RefreshControls();
    UpdateModified();
}

void TkvObjectBinding::CancelChanges()
{
    if (fSnapshot)
        fSnapshot->Restore();
    // Needed after the restore, because ObjectChanged leaves pending edits in place; this drops
    // them too.
    RefreshControls();
    UpdateModified();
}

void TkvObjectBinding::TakeSnapshot()
{
    fSnapshot.reset();
    if (fSubject)
        fSnapshot = std::make_unique<TkvObjectSnapshot>(fSubject.Get());
}

void TkvObjectBinding::ObjectChanged()
{
    if (fShowing)
        return;
    if (ControlsSuspended()) {
        // One flag is enough for many changes: the last ResumeControls refreshes once.
        fRefreshWaiting = true;
    } else {
        // An edit that waits is the user's: it stays until applied.
        for (TBinding& b : fBindings)
            if (!b.Pending)
                Show(b);
    }
    UpdateModified();
}

void TkvObjectBinding::UpdateModified()
{
    // Signals only when the answer flips. fModified is set before the signal, so a handler that
    // leads back here finds the new state and does not signal again.
    const bool modified = IsModified();
    if (modified == fModified)
        return;
    fModified = modified;
    emit ModifiedChanged(modified);
}

// Shows every control again, including those with pending edits, which are lost; ObjectChanged
// spares them. While suspended it only notes that a refresh is due.
void TkvObjectBinding::RefreshControls()
{
    if (ControlsSuspended()) {
        fRefreshWaiting = true;
        return;
    }
    fRefreshWaiting = false;
    for (TBinding& b : fBindings)
        Show(b);
    UpdateModified();
}

// Calls nest: two suspensions need two ResumeControls before the controls are filled again.
void TkvObjectBinding::SuspendControls()
{
    ++fSuspended;
}

void TkvObjectBinding::ResumeControls()
{
    // Testing for more than 0 first keeps a surplus call from driving the count below zero.
    if (fSuspended > 0 && --fSuspended == 0 && fRefreshWaiting)
        RefreshControls();
}

bool TkvObjectBinding::HasPendingEdits() const
{
    return std::any_of(fBindings.begin(), fBindings.end(), [](const TBinding& b) { return b.Pending; });
}

// An edit still waiting in a control counts as much as a change already in the object.
bool TkvObjectBinding::IsModified() const
{
    return HasPendingEdits() || (fSubject && fSubject->IsChanged());
}
