#include "qlboCommission.h"

#include "PersistentModel.h"

namespace {
const QString kCommissionPercent = QStringLiteral("CommissionPercent");
const QString kPayOnProfitsOnly = QStringLiteral("PayOnProfitsOnly");
} // namespace

TQLboCommission::TQLboCommission(const TClassMetadata* aClass) : TQLboObjectIntf(aClass)
{
}

double TQLboCommission::CommissionPercent() const { return FloatValue(kCommissionPercent); }
bool TQLboCommission::PayOnProfitsOnly() const { return BoolValue(kPayOnProfitsOnly); }
void TQLboCommission::SetCommissionPercent(double aValue) { SetFloatValue(kCommissionPercent, aValue); }
void TQLboCommission::SetPayOnProfitsOnly(bool aValue) { SetBoolValue(kPayOnProfitsOnly, aValue); }

void TQLboCommission::AfterCreate()
{
    TQLboObject::AfterCreate();
    SetCommissionPercent(0);
    SetPayOnProfitsOnly(false);
}

void TQLboCommission::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    AddRecalcTriggers({kCommissionPercent});
}

void qlboCommissionRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCommission"), MakeObjectFactory<TQLboCommission>());
}
