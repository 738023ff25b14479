#include "qlboEstimate.h"

#include "PersistentModel.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

namespace {
const QString kCounter = QStringLiteral("HighEstimateNumber");
}

TQLboEstimate::TQLboEstimate(const TClassMetadata* aClass) : TQLboFinDocIntf(aClass)
{
}

double TQLboEstimate::ProductionDays() const { return FloatValue(QStringLiteral("ProductionDays")); }
void TQLboEstimate::SetProductionDays(double aValue) { SetFloatValue(QStringLiteral("ProductionDays"), aValue); }

void TQLboEstimate::InitializeDefaults()
{
    SetProductionDays(SystemSettings ? SystemSettings->DefaultProductionDays() : 0);
    SetTerms(SystemSettings ? SystemSettings->DefaultEstimateTerms() : nullptr);
    TQLboFinDocIntf::InitializeDefaults();
}

void TQLboEstimate::AfterCreate()
{
    const QString number = qlPlaceholderNumber(kCounter);
    if (!number.isEmpty())
        TQLboFinDoc::SetNumber(number);
    TQLboFinDocIntf::AfterCreate();
}

void TQLboEstimate::BeforeStore()
{
    TQLboFinDocIntf::BeforeStore();
    TakeReliableNumber(kCounter);
}

void qlboEstimateRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboEstimate"), MakeObjectFactory<TQLboEstimate>());
}
