/*
 * Keeps a discount's percentage as a stored attribute that starts at 0, is exportable and belongs
 * to an object in the Discounts list.
 */
#include "qlboDiscount.h"

#include "PersistentModel.h"

TQLboDiscount::TQLboDiscount(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

double TQLboDiscount::Percentage() const
{
    return FloatValue(QStringLiteral("Percentage"));
}

void TQLboDiscount::SetPercentage(double aValue)
{
    SetFloatValue(QStringLiteral("Percentage"), aValue);
}

void TQLboDiscount::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    // Names Percentage as a recalculation trigger before the starting value is written.
    AddRecalcTriggers({QStringLiteral("Percentage")});
    SetListID(QStringLiteral("Discounts"));
    SetPercentage(0);
    AddExportableAttribute(QStringLiteral("Percentage"));
}

void qlboDiscountRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboDiscount"), MakeObjectFactory<TQLboDiscount>());
}
