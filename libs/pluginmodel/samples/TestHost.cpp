/*
 * Backs the in-memory host: lists hold live member objects, while plug-in objects are kept as XML
 * text. A member from CreateNewListMember joins its list only when its StoreMe calls Stored;
 * RetrieveItemByID then hands out that same object. THostScope makes a host reachable through
 * HostServices.
 */
#include "TestHost.h"

#include "PersistentXML.h"
#include "kvPluginObject.h"

double TTestMeasure::ValueAsUnit(TQLUnit aUnit)
{
    return QLConvertDistance(Value, Unit, aUnit);
}

TTestTwoDimItem::TTestTwoDimItem() : Width(new TTestMeasure), Height(new TTestMeasure) {}

TTestHost::TTestHost() : SystemSettings(new TTestSystemSettings)
{
    // The settings log into the host's own list through a plain pointer, so StoreMe may be called
    // on them only while the host exists.
    SystemSettings->StoreLog = &StoreLog;
}

void TTestHost::AddLaborRates(Currency aDesignPerMinute, Currency aProductionPerMinute)
{
    AddMember<TTestLaborRate>(QStringLiteral("LaborRates_AcctLink"), QStringLiteral("qSystem - Design Labor Rate"))
        ->PerMinute = aDesignPerMinute;
    AddMember<TTestLaborRate>(QStringLiteral("LaborRates_AcctLink"),
                              QStringLiteral("qSystem - Production Labor Rate"))
        ->PerMinute = aProductionPerMinute;
}

TTestQuantityDiscount* TTestHost::AddQuantityDiscount(const QString& aID, double aPerStep, qint32 aPieces,
                                                      double aMax)
{
    auto* discount = AddMember<TTestQuantityDiscount>(QStringLiteral("QuantityDiscounts"), aID);
    discount->PerStep = aPerStep;
    discount->Pieces = aPieces;
    discount->Max = aMax;
    return discount;
}

void TTestHost::Stored(IkvListMember* aMember)
{
    StoreLog.append(aMember->GetID());
    // Filed under the IDs the member has now; after a change of ID, the entry under the old one
    // stays.
    Lists[aMember->GetListID()][aMember->GetID()] = TkvIntfPtr<IkvListMember>(aMember);
}

TPersistentObject* TTestHost::RetrievePluginObject(const QString& aPluginID, const QString& aUniqueID)
{
    ++RetrievePluginObjectCalls;
    const auto it = PluginObjects.constFind({aPluginID, aUniqueID});
    if (it == PluginObjects.constEnd())
        return nullptr;
    // Each successful call builds a new object that the caller owns; changes to it reach the store
    // only through StorePluginObject.
    return TPersistentXML::ObjectFromXML(it.value()).Detach();
}

bool TTestHost::DeletePluginObject(const QString& aPluginID, const QString& aUniqueID)
{
    return PluginObjects.remove({aPluginID, aUniqueID}) > 0;
}

void TTestHost::StorePluginObject(const QString& aPluginID, const QString& aUniqueID, TPersistentObject* aPluginObject)
{
    PluginObjects[{aPluginID, aUniqueID}] = TPersistentXML::ObjectToXML(aPluginObject);
}

TkvIntfPtr<IkvListMember> TTestHost::CreateNewListMember(const QString& AListID)
{
    ++CreatedMembers;
    TTestMemberData* data = nullptr;
    TkvIntfPtr<IkvListMember> member;
    // The list ID picks the class, and data points at the new member's Data so that the shared
    // fields are filled in once below.
    if (AListID == QLatin1String("QuantityDiscounts")) {
        auto* m = new TTestQuantityDiscount;
        data = &m->Data;
        member = m;
    } else if (AListID == QLatin1String("SalesTaxes")) {
        auto* m = new TTestSalesTax;
        data = &m->Data;
        member = m;
    } else if (AListID == QLatin1String("Vinyls")) {
        auto* m = new TTestTwoDimItem;
        data = &m->Data;
        member = m;
    } else {
        auto* m = new TTestCustomMember;
        data = &m->Data;
        member = m;
    }
    data->ID = TPersistentObject::GenerateId();
    data->ListID = AListID;
    data->Host = this;
    return member;
}

TkvIntfPtr<IkvListMember> TTestHost::RetrieveItemByID(const QString& AListID, const QString& aListMemberID)
{
    ++RetrieveItemCalls;
    // value() adds no entry for an unknown list or ID; the result is then an empty pointer.
    return Lists.value(AListID).value(aListMemberID);
}

THostScope::THostScope() : fHost(new TTestHost)
{
    HostServices = static_cast<IQLHostServices*>(fHost.Get());
}

THostScope::~THostScope()
{
    // Runs before fHost lets go of the host. It leaves the variable empty rather than restoring a
    // previous host, so scopes must not be nested.
    HostServices = nullptr;
}
