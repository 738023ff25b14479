/*
 * Stores a vendor's catalogue number and account number as attributes, and puts each new vendor in
 * its list with no catalogue record.
 */
#include "qlboVendor.h"

#include "PersistentModel.h"

TQLboVendor::TQLboVendor(const TClassMetadata* aClass) : TQLboCompanyIntf(aClass)
{
}

qint32 TQLboVendor::CataloxID() const { return IntValue(QStringLiteral("CataloxID")); }
void TQLboVendor::SetCataloxID(qint32 aValue) { SetIntValue(QStringLiteral("CataloxID"), aValue); }
QString TQLboVendor::AccountNumber() const { return StringValue(QStringLiteral("AccountNumber")); }
void TQLboVendor::SetAccountNumber(const QString& aValue) { SetStringValue(QStringLiteral("AccountNumber"), aValue); }

void TQLboVendor::AfterCreate()
{
    // The base class goes first, so that the list and the -1 set below stand over whatever it
    // sets.
    TQLboCompany::AfterCreate();
    SetListID(QStringLiteral("Vendors"));
    SetCataloxID(-1);
}

void qlboVendorRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboVendor"), MakeObjectFactory<TQLboVendor>());
}
