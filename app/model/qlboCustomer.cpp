#include "qlboCustomer.h"

#include "PersistentModel.h"
#include "qlboDiscount.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboTerms.h"

TQLboCustomer::TQLboCustomer(const TClassMetadata* aClass) : TQLboCompanyIntf(aClass)
{
}

TQLboSalesTax* TQLboCustomer::GetDefaultSalesTax() const
{
    return ObjectValue<TQLboSalesTax>(QStringLiteral("DefaultSalesTax"));
}
void TQLboCustomer::SetDefaultSalesTax(TQLboSalesTax* aValue)
{
    SetObjectValue(QStringLiteral("DefaultSalesTax"), aValue);
}
TQLboDiscount* TQLboCustomer::DefaultDiscount() const
{
    return ObjectValue<TQLboDiscount>(QStringLiteral("DefaultDiscount"));
}
void TQLboCustomer::SetDefaultDiscount(TQLboDiscount* aValue)
{
    SetObjectValue(QStringLiteral("DefaultDiscount"), aValue);
}
TQLboTerms* TQLboCustomer::DefaultEstimateTerms() const
{
    return ObjectValue<TQLboTerms>(QStringLiteral("DefaultEstimateTerms"));
}
void TQLboCustomer::SetDefaultEstimateTerms(TQLboTerms* aValue)
{
    SetObjectValue(QStringLiteral("DefaultEstimateTerms"), aValue);
}
TQLboTerms* TQLboCustomer::DefaultInvoiceTerms() const
{
    return ObjectValue<TQLboTerms>(QStringLiteral("DefaultInvoiceTerms"));
}
void TQLboCustomer::SetDefaultInvoiceTerms(TQLboTerms* aValue)
{
    SetObjectValue(QStringLiteral("DefaultInvoiceTerms"), aValue);
}
TQLboSalesperson* TQLboCustomer::DefaultSalesperson() const
{
    return ObjectValue<TQLboSalesperson>(QStringLiteral("DefaultSalesperson"));
}
void TQLboCustomer::SetDefaultSalesperson(TQLboSalesperson* aValue)
{
    SetObjectValue(QStringLiteral("DefaultSalesperson"), aValue);
}
bool TQLboCustomer::TaxExempt() const { return BoolValue(QStringLiteral("TaxExempt")); }
void TQLboCustomer::SetTaxExempt(bool aValue) { SetBoolValue(QStringLiteral("TaxExempt"), aValue); }

void TQLboCustomer::AfterCreate()
{
    TQLboCompany::AfterCreate();
    SetListID(QStringLiteral("Customers"));
}

void TQLboCustomer::InitializeDefaults()
{
    TQLboCompany::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("TaxExempt"));
}

void qlboCustomerRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCustomer"), MakeObjectFactory<TQLboCustomer>());
}
