/*
 * Gives a list member a price, a vendor, a default quantity and catalogue numbers, all kept in
 * attributes. The price and vendor attributes are looked up once at construction, the others by
 * name at each use. The vendor's name and phone are copies, refreshed in AttributeChanged when the
 * vendor attribute changes.
 */
#include "qlboItem.h"

#include "Attribute.h"

TQLboItem::TQLboItem(const TClassMetadata* aClass)
    : TQLboListMember(aClass), fTotal(Attribute(QStringLiteral("Total"))), fVendor(Attribute(QStringLiteral("Vendor")))
{
}

Currency TQLboItem::Total() const { return fTotal->AsCurrency(); }
void TQLboItem::SetTotal(Currency aValue) { fTotal->SetAsCurrency(aValue); }
QString TQLboItem::VendorName() const { return StringValue(QStringLiteral("VendorName")); }
void TQLboItem::SetVendorName(const QString& aValue) { SetStringValue(QStringLiteral("VendorName"), aValue); }
QString TQLboItem::VendorPhone() const { return StringValue(QStringLiteral("VendorPhone")); }
void TQLboItem::SetVendorPhone(const QString& aValue) { SetStringValue(QStringLiteral("VendorPhone"), aValue); }
qint32 TQLboItem::DefaultQuantity() const { return IntValue(QStringLiteral("DefaultQuantity")); }
void TQLboItem::SetDefaultQuantity(qint32 aValue) { SetIntValue(QStringLiteral("DefaultQuantity"), aValue); }
qint32 TQLboItem::CXItemID() const { return IntValue(QStringLiteral("CXItemID")); }
void TQLboItem::SetCXItemID(qint32 aValue) { SetIntValue(QStringLiteral("CXItemID"), aValue); }
qint32 TQLboItem::CXVendorID() const { return IntValue(QStringLiteral("CXVendorID")); }
void TQLboItem::SetCXVendorID(qint32 aValue) { SetIntValue(QStringLiteral("CXVendorID"), aValue); }

TQLboListMember* TQLboItem::Vendor() const
{
    return dynamic_cast<TQLboListMember*>(fVendor->ValueObject());
}

void TQLboItem::SetVendor(TQLboListMember* aVendor)
{
    // Stores the reference only. The name and phone are copied in AttributeChanged, so a vendor
    // set directly on the attribute is handled the same way.
    fVendor->SetValueObject(aVendor);
}

void TQLboItem::InitializeDefaults()
{
    // The base class goes first, so that the defaults set below have the last word.
    TQLboListMember::InitializeDefaults();
    AddRecalcTriggers({QStringLiteral("Total")});
    SetDefaultQuantity(1);
    AddExportableAttribute(QStringLiteral("DefaultQuantity"));
}

void TQLboItem::AttributeChanged(TAttribute* aAttribute)
{
    TQLboListMember::AttributeChanged(aAttribute);
    // Changes of other attributes end here, so writing VendorName and VendorPhone below cannot
    // start another copy.
    if (aAttribute != fVendor)
        return;
    TQLboListMember* vendor = Vendor();
    if (!vendor)
        return;
    // A vendor that is no contact still passes on its name, while the phone keeps its earlier
    // value.
    SetVendorName(vendor->UniqueListName());
    // The phone is the vendor's as a contact.
    if (const auto contact = qlQueryBo<IkvContact>(vendor))
        SetVendorPhone(contact->GetPhone1());
}
