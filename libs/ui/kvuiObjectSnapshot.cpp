#include "kvuiObjectSnapshot.h"

#include "Attribute.h"

#include <QScopeGuard>

TkvObjectSnapshot::TkvObjectSnapshot(TPersistentObject* aObject)
    : fObject(aObject)
    , fChanged(aObject->IsChanged())
{
    for (int a = 0; a < aObject->AttributeCount(); ++a) {
        TAttribute* attribute = aObject->AttributeAt(a);
        TValue value;
        value.Attribute = attribute;
        switch (attribute->Kind()) {
        case TAttributeKind::Reference:
            if (!attribute->ReferenceId().isEmpty())
                value.Items.push_back({attribute->ReferenceClass(), attribute->ReferenceId(),
                                       attribute->HasValueObject() ? attribute->ValueObject() : nullptr, nullptr});
            break;
        case TAttributeKind::Part:
            if (attribute->HasValueObject()) {
                TPersistentObject* part = attribute->ValueObject();
                value.Items.push_back({part->ClassName(), part->Id(), part, std::make_unique<TkvObjectSnapshot>(part)});
            }
            break;
        case TAttributeKind::References:
        case TAttributeKind::Parts:
            for (int i = 0; i < attribute->Count(); ++i) {
                TPersistentObject* item = attribute->Item(i);
                std::unique_ptr<TkvObjectSnapshot> part;
                if (item && attribute->Kind() == TAttributeKind::Parts)
                    part = std::make_unique<TkvObjectSnapshot>(item);
                value.Items.push_back({attribute->ItemClass(i), attribute->ItemId(i), item, std::move(part)});
            }
            break;
        default:
            value.Plain = attribute->Value();
            break;
        }
        fValues.push_back(std::move(value));
    }
}

TkvObjectSnapshot::~TkvObjectSnapshot() = default;

void TkvObjectSnapshot::Restore()
{
    fObject->DisableChanges();
    const auto enable = qScopeGuard([this] { fObject->EnableChanges(); });
    for (TValue& value : fValues)
        RestoreValue(value);
    fObject->SetChanged(fChanged);
}

void TkvObjectSnapshot::RestoreValue(TValue& aValue)
{
    TAttribute* attribute = aValue.Attribute;
    switch (attribute->Kind()) {
    case TAttributeKind::Reference:
        if (aValue.Items.empty())
            attribute->SetValueObject(nullptr);
        else if (aValue.Items.front().Object)
            attribute->SetValueObject(aValue.Items.front().Object.Get());
        else
            attribute->SetReference(aValue.Items.front().ClassName, aValue.Items.front().Id);
        break;
    case TAttributeKind::Part:
        attribute->SetValueObject(aValue.Items.empty() ? nullptr : aValue.Items.front().Object.Get());
        break;
    case TAttributeKind::References:
    case TAttributeKind::Parts: {
        bool same = attribute->Count() == int(aValue.Items.size());
        for (int i = 0; same && i < attribute->Count(); ++i)
            same = attribute->ItemId(i) == aValue.Items[size_t(i)].Id;
        if (!same) {
            attribute->Clear();
            for (const TItem& item : aValue.Items)
                if (item.Object)
                    attribute->Add(item.Object.Get());
                else
                    attribute->AddReference(item.ClassName, item.Id);
        }
        break;
    }
    default:
        attribute->SetValue(aValue.Plain);
        return;
    }
    for (TItem& item : aValue.Items)
        if (item.Part)
            item.Part->Restore();
}
