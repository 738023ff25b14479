#include "kvuiObjectBinding.h"

#include "Attribute.h"
#include "AttributeMetadata.h"
#include "kvCurrency.h"
#include "kvError.h"
#include "kvuiAttributeText.h"
#include "kvuiGuard.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectSnapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>

namespace {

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

void SetNumber(TAttribute* aAttribute, double aValue)
{
    switch (aAttribute->Kind()) {
    case TAttributeKind::Integer: aAttribute->SetAsInteger(qRound(aValue)); break;
    case TAttributeKind::Currency: aAttribute->SetAsCurrency(Currency::FromDouble(aValue)); break;
    default: aAttribute->SetAsFloat(aValue); break;
    }
}

} // namespace

TkvObjectBinding::TkvObjectBinding(QObject* aParent)
    : QObject(aParent)
{
}

TkvObjectBinding::~TkvObjectBinding() = default;

void TkvObjectBinding::SetSubject(TPersistentObject* aObject)
{
    fSnapshot.reset();
    fSubject = aObject;
    if (aObject)
        fSnapshot = std::make_unique<TkvObjectSnapshot>(aObject);
    for (TBinding& b : fBindings)
        b.Pending = false;
    RefreshControls();
}

void TkvObjectBinding::Bind(QWidget* aControl, const QString& aPath, TkvPostMode aMode, const QString& aDisplayFormat)
{
    Unbind(aControl);
    fBindings.push_back({aControl, aPath, aMode, aDisplayFormat, false});
    Connect(aControl);
    ApplyReadOnly(fBindings.back());
    if (!ControlsSuspended())
        Show(fBindings.back());
}

void TkvObjectBinding::Unbind(QWidget* aControl)
{
    if (aControl)
        aControl->disconnect(this);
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

TAttribute* TkvObjectBinding::AttributeOf(const TBinding& aBinding) const
{
    return fSubject ? kvResolveAttribute(fSubject.Get(), aBinding.Path) : nullptr;
}

void TkvObjectBinding::Connect(QWidget* aControl)
{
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
        connect(edit, &QLineEdit::textEdited, this, changed(false));
        connect(edit, &QLineEdit::editingFinished, this, changed(true));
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
    if (fShowing)
        return;
    TBinding* binding = Find(aControl);
    if (!binding)
        return;
    TAttribute* attribute = AttributeOf(*binding);
    if (fReadOnly || !attribute) {
        Show(*binding); // refused: the control shows the object again
        return;
    }
    binding->Pending = true;
    emit Changed();
    // A text goes in letter by letter; a number or date once it is typed.
    if (binding->Mode == TkvPostMode::AtOnce && (aCommit || IsText(attribute))) {
        Write(*binding);
        if (!ControlsSuspended())
            for (TBinding& other : fBindings)
                if (&other != binding && !other.Pending)
                    Show(other);
    }
}

void TkvObjectBinding::Write(TBinding& aBinding)
{
    TAttribute* attribute = AttributeOf(aBinding);
    QWidget* control = aBinding.Control;
    if (!attribute || !control)
        return;
    if (auto* lookup = qobject_cast<TkvLookupCombo*>(control)) {
        if (attribute->Kind() == TAttributeKind::Reference) {
            if (lookup->Key().isEmpty())
                attribute->SetValueObject(nullptr);
            else
                attribute->SetReference(lookup->KeyClass().isEmpty() ? attribute->Metadata()->TargetClassName()
                                                                     : lookup->KeyClass(),
                                        lookup->Key());
        } else {
            attribute->SetAsString(lookup->currentText());
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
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
        // A date-only edit keeps the time of day the value had.
        const bool dateOnly = !(date->displayedSections() & QDateTimeEdit::TimeSections_Mask);
        const QDateTime old = attribute->AsDateTime();
        attribute->SetAsDateTime(dateOnly ? QDateTime(date->date(), old.isValid() ? old.time() : QTime(0, 0))
                                          : date->dateTime());
    }
    aBinding.Pending = false;
}

void TkvObjectBinding::Show(TBinding& aBinding)
{
    QWidget* control = aBinding.Control;
    if (!control)
        return;
    const QScopedValueRollback<bool> showing(fShowing, true);
    const TAttribute* attribute = AttributeOf(aBinding);
    const QString text = kvAttributeText(attribute, aBinding.Format);
    aBinding.Pending = false;
    if (auto* lookup = qobject_cast<TkvLookupCombo*>(control)) {
        if (attribute && attribute->Kind() == TAttributeKind::Reference) {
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
        if (attribute && attribute->Kind() == TAttributeKind::Integer)
            combo->setCurrentIndex(attribute->AsInteger());
        else if (combo->isEditable())
            combo->setCurrentText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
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
        date->setDateTime(value.isValid() ? value : date->minimumDateTime());
    }
}

void TkvObjectBinding::ApplyReadOnly(TBinding& aBinding)
{
    QWidget* control = aBinding.Control;
    if (!control)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setReadOnly(fReadOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setReadOnly(fReadOnly);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setReadOnly(fReadOnly);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->setReadOnly(fReadOnly);
    else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QComboBox*>(control))
        control->setEnabled(!fReadOnly);
}

void TkvObjectBinding::SetReadOnly(bool aReadOnly)
{
    fReadOnly = aReadOnly;
    for (TBinding& b : fBindings)
        ApplyReadOnly(b);
    if (aReadOnly)
        RefreshControls(); // edits not applied yet are dropped
}

void TkvObjectBinding::ApplyChanges()
{
    if (fReadOnly)
        return;
    for (TBinding& b : fBindings)
        if (b.Pending)
            Write(b);
}

void TkvObjectBinding::PostChanges()
{
    if (fReadOnly)
        throw EkvError(QCoreApplication::translate("kvuiObjectBinding", "This record is read-only and cannot be saved."));
    if (!fSubject)
        return;
    ApplyChanges();
    fSubject->Store();
    TakeSnapshot();
    RefreshControls();
}

void TkvObjectBinding::CancelChanges()
{
    if (fSnapshot)
        fSnapshot->Restore();
    RefreshControls();
}

void TkvObjectBinding::TakeSnapshot()
{
    fSnapshot.reset();
    if (fSubject)
        fSnapshot = std::make_unique<TkvObjectSnapshot>(fSubject.Get());
}

void TkvObjectBinding::RefreshControls()
{
    if (ControlsSuspended()) {
        fRefreshWaiting = true;
        return;
    }
    fRefreshWaiting = false;
    for (TBinding& b : fBindings)
        Show(b);
}

void TkvObjectBinding::SuspendControls()
{
    ++fSuspended;
}

void TkvObjectBinding::ResumeControls()
{
    if (fSuspended > 0 && --fSuspended == 0 && fRefreshWaiting)
        RefreshControls();
}

bool TkvObjectBinding::HasPendingEdits() const
{
    return std::any_of(fBindings.begin(), fBindings.end(), [](const TBinding& b) { return b.Pending; });
}

bool TkvObjectBinding::IsModified() const
{
    return HasPendingEdits() || (fSubject && fSubject->IsChanged());
}
