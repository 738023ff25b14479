#include "kvNewOpenListIntfImpl.h"

#include "PersistentModel.h"
#include "qlboServices.h"

TNewOpenListRef::TNewOpenListRef(const QString& aID, const QString& aClassName)
    : fID(aID), fInstantClassName(aClassName)
{
}

const TClassMetadata* TNewOpenListRef::GetInstantClass()
{
    return TPersistentModel::Live() ? TPersistentModel::Live()->FindClass(fInstantClassName) : nullptr;
}

TkvIntfPtr<INewOpenListItemRef> TNewOpenListSelection::GetItemRefs(qint32 aIndex)
{
    return fSelectionList.value(aIndex);
}

TObjectRef<TPersistentObject> TNewOpenListSelection::GetItems(qint32 aIndex)
{
    const TkvIntfPtr<INewOpenListItemRef> ref = GetItemRefs(aIndex);
    if (!ref)
        return {};
    return kvRetrieveDocument(ref->GetInstantClassName(), ref->GetID());
}

void TNewOpenListSelection::AddSelectionItem(const QString& aID, const QString& aClassName)
{
    if (FFrozen)
        return;
    fSelectionList.append(TkvIntfPtr<INewOpenListItemRef>(new TNewOpenListRef(aID, aClassName)));
}

void TNewOpenListSelection::Clear()
{
    if (!FFrozen)
        fSelectionList.clear();
}

void TNewOpenListSelection::Copy(INewOpenListSelection* aOpenListSelection)
{
    Clear();
    if (!aOpenListSelection)
        return;
    for (qint32 i = 0; i < aOpenListSelection->GetCount(); ++i) {
        const auto ref = aOpenListSelection->GetItemRefs(i);
        AddSelectionItem(ref->GetID(), ref->GetInstantClassName());
    }
}

TObjectRef<TPersistentObject> kvRetrieveDocument(const QString& aClassName, const QString& aID)
{
    if (aClassName.isEmpty() || aID.isEmpty() || !TPersistentModel::Live() ||
        !TPersistentModel::Live()->FindClass(aClassName))
        return {};
    return TPersistentObject::Retrieve(aClassName, aID, qlBroker());
}
