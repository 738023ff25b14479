/*
 * Keeps an upcharge's type, quantity and value as named attributes of the persistent object, so
 * each getter reads the current attribute and the total is worked out anew at each call.
 */
#include "qlboUpcharge.h"

#include "PersistentModel.h"

TQLboUpcharge::TQLboUpcharge(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

TkvUpchargeType TQLboUpcharge::GetUpchargeType() { return TkvUpchargeType(IntValue(QStringLiteral("UpchargeType"))); }
void TQLboUpcharge::SetUpchargeType(TkvUpchargeType aValue) { SetIntValue(QStringLiteral("UpchargeType"), aValue); }
double TQLboUpcharge::GetQuantity() { return FloatValue(QStringLiteral("Quantity")); }
void TQLboUpcharge::SetQuantity(double aValue) { SetFloatValue(QStringLiteral("Quantity"), aValue); }
double TQLboUpcharge::GetValue() { return FloatValue(QStringLiteral("Value")); }
void TQLboUpcharge::SetValue(double aValue) { SetFloatValue(QStringLiteral("Value"), aValue); }
// Calculated, not stored: a value of 12.5 and a quantity of 4 give 50, whatever the upcharge type.
double TQLboUpcharge::GetTotal() { return GetValue() * GetQuantity(); }

void qlboUpchargeRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboUpcharge"), MakeObjectFactory<TQLboUpcharge>());
}
