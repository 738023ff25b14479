#include "kvMaterialWrappers.h"

#include "kvAssert.h"

TkvMaterialWrappers::TkvMaterialWrappers(std::vector<TRow> aRows)
    : fRows(std::move(aRows))
    , fWrappers(fRows.size())
{
}

TkvpboListMember* TkvMaterialWrappers::Wrapper(int aIndex)
{
    kvAssert(aIndex >= 0 && aIndex < Count(), QStringLiteral("Assertion failure"));
    TPersistentObjectRef& wrapper = fWrappers[size_t(aIndex)];
    if (!wrapper) {
        wrapper = TPersistentObject::Create(QLatin1String(fRows[size_t(aIndex)].Class));
        auto* member = dynamic_cast<TkvpboListMember*>(wrapper.Get());
        kvAssert(member != nullptr, QStringLiteral("Assertion failure"));
        member->SetListName(QLatin1String(fRows[size_t(aIndex)].List));
    }
    return static_cast<TkvpboListMember*>(wrapper.Get());
}

bool TkvMaterialWrappers::Chosen(int aIndex, const QString& aID)
{
    if (aID.isEmpty())
        return false;
    TkvpboListMember* wrapper = Wrapper(aIndex);
    wrapper->SetListMemberID(aID);
    return !wrapper->UniqueListName().isEmpty();
}

void TkvMaterialWrappers::Point(const QStringList& aIDs)
{
    kvAssert(aIDs.size() == Count(), QStringLiteral("Assertion failure"));
    for (int i = 0; i < Count(); ++i)
        Wrapper(i)->SetListMemberID(aIDs[i]);
}
