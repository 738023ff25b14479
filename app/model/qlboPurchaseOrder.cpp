/*
 * Manages a purchase order from creation to store: it fills in date, number and addresses, keeps
 * the line items and works out the totals. A new order carries a placeholder number until
 * BeforeStore draws the real one. Choosing a vendor copies its address and account number into the
 * order. The list methods work on the LineItems attribute, and DoRecalculate derives the four
 * amounts from those lines, the discount and the sales tax.
 */
#include "qlboPurchaseOrder.h"

#include "Attribute.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "kvUtils.h"
#include "qlboDiscount.h"
#include "qlboObjectList.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboSalesTax.h"
#include "qlboServices.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"
#include "qlboUser.h"
#include "qlboVendor.h"

namespace {

const QString kLineItems = QStringLiteral("LineItems");

// A name followed by address lines, each line ended by a line break.
QString AddressText(const QString& aName, const QStringList& aLines)
{
    // The name N with the lines L1 and L2 gives N, L1 and L2, each followed by a break; without
    // lines only the name and its break remain.
    QString text = aName + QLatin1Char('\n');
    for (const QString& line : aLines)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace

TQLboPurchaseOrder::TQLboPurchaseOrder(const TClassMetadata* aClass) : TQLboBaseDoc(aClass)
{
}

TObjectRef<TQLboPurchaseOrder> TQLboPurchaseOrder::Create(TQLboUser* aCreatedByUser)
{
    auto order = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
    order->SetCreatedByUser(aCreatedByUser);
    return order;
}

QString TQLboPurchaseOrder::Number() const { return StringValue(QStringLiteral("Number")); }
void TQLboPurchaseOrder::SetNumber(const QString& aValue) { SetStringValue(QStringLiteral("Number"), aValue); }
// BeforeStore derives this from Number, so a call of SetNumber alone does not bring it up to date.
qint32 TQLboPurchaseOrder::NumericNumber() const { return IntValue(QStringLiteral("NumericNumber")); }
QDateTime TQLboPurchaseOrder::Date() const { return DateTimeValue(QStringLiteral("Date")); }
void TQLboPurchaseOrder::SetDate(const QDateTime& aValue) { SetDateTimeValue(QStringLiteral("Date"), aValue); }
QString TQLboPurchaseOrder::Description() const { return StringValue(QStringLiteral("Description")); }
void TQLboPurchaseOrder::SetDescription(const QString& aValue) { SetStringValue(QStringLiteral("Description"), aValue); }
TQLboVendor* TQLboPurchaseOrder::Vendor() const { return ObjectValue<TQLboVendor>(QStringLiteral("Vendor")); }
void TQLboPurchaseOrder::SetVendor(TQLboVendor* aValue) { SetObjectValue(QStringLiteral("Vendor"), aValue); }
QString TQLboPurchaseOrder::VendorAddress() const { return StringValue(QStringLiteral("VendorAddress")); }
void TQLboPurchaseOrder::SetVendorAddress(const QString& aValue) { SetStringValue(QStringLiteral("VendorAddress"), aValue); }
QString TQLboPurchaseOrder::AccountNumber() const { return StringValue(QStringLiteral("AccountNumber")); }
void TQLboPurchaseOrder::SetAccountNumber(const QString& aValue) { SetStringValue(QStringLiteral("AccountNumber"), aValue); }
QString TQLboPurchaseOrder::BillingAddress() const { return StringValue(QStringLiteral("BillingAddress")); }
void TQLboPurchaseOrder::SetBillingAddress(const QString& aValue) { SetStringValue(QStringLiteral("BillingAddress"), aValue); }
QString TQLboPurchaseOrder::ShippingAddress() const { return StringValue(QStringLiteral("ShippingAddress")); }
void TQLboPurchaseOrder::SetShippingAddress(const QString& aValue)
{
    SetStringValue(QStringLiteral("ShippingAddress"), aValue);
}
TQLboUser* TQLboPurchaseOrder::CreatedByUser() const { return ObjectValue<TQLboUser>(QStringLiteral("CreatedByUser")); }
void TQLboPurchaseOrder::SetCreatedByUser(TQLboUser* aValue) { SetObjectValue(QStringLiteral("CreatedByUser"), aValue); }
TQLboTerms* TQLboPurchaseOrder::Terms() const { return ObjectValue<TQLboTerms>(QStringLiteral("Terms")); }
void TQLboPurchaseOrder::SetTerms(TQLboTerms* aValue) { SetObjectValue(QStringLiteral("Terms"), aValue); }
TQLboDiscount* TQLboPurchaseOrder::Discount() const { return ObjectValue<TQLboDiscount>(QStringLiteral("Discount")); }
void TQLboPurchaseOrder::SetDiscount(TQLboDiscount* aValue) { SetObjectValue(QStringLiteral("Discount"), aValue); }
TQLboSalesTax* TQLboPurchaseOrder::SalesTax() const { return ObjectValue<TQLboSalesTax>(QStringLiteral("SalesTax")); }
void TQLboPurchaseOrder::SetSalesTax(TQLboSalesTax* aValue) { SetObjectValue(QStringLiteral("SalesTax"), aValue); }
// This and the next three amounts are results that DoRecalculate writes, not values to enter.
Currency TQLboPurchaseOrder::Subtotal() const { return Attribute(QStringLiteral("Subtotal"))->AsCurrency(); }
Currency TQLboPurchaseOrder::DiscountAmount() const { return Attribute(QStringLiteral("DiscountAmount"))->AsCurrency(); }
Currency TQLboPurchaseOrder::SalesTaxAmount() const { return Attribute(QStringLiteral("SalesTaxAmount"))->AsCurrency(); }
Currency TQLboPurchaseOrder::Total() const { return Attribute(QStringLiteral("Total"))->AsCurrency(); }
bool TQLboPurchaseOrder::InventoryAdjustmentsApplied() const
{
    return BoolValue(QStringLiteral("InventoryAdjustmentsApplied"));
}
void TQLboPurchaseOrder::SetInventoryAdjustmentsApplied(bool aValue)
{
    SetBoolValue(QStringLiteral("InventoryAdjustmentsApplied"), aValue);
}

int TQLboPurchaseOrder::AddLineItem(TQLboPOLineItem* aLineItem)
{
    // The helper holds only the attribute pointer, so one can be made for each call; the list
    // itself stays in the attribute.
    return TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Add(aLineItem);
}
void TQLboPurchaseOrder::InsertLineItem(int aIndex, TQLboPOLineItem* aLineItem)
{
    TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Insert(aIndex, aLineItem);
}
void TQLboPurchaseOrder::DeleteLineItem(int aIndex) { TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Delete(aIndex); }
int TQLboPurchaseOrder::RemoveLineItem(TQLboPOLineItem* aLineItem)
{
    return TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Remove(aLineItem);
}
int TQLboPurchaseOrder::IndexOfLineItem(const TQLboPOLineItem* aLineItem) const
{
    return TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).IndexOf(aLineItem);
}
void TQLboPurchaseOrder::ClearLineItems() { TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Clear(); }

void TQLboPurchaseOrder::ExchangeLineItemsAtIndexes(int aIndex1, int aIndex2)
{
    // The two moves are one edit of the order.
    TQLboRecalculationBatch batch;
    // The higher place is emptied first so that the lower index stays valid. With A B C D and the
    // places 1 and 3, the list goes to A B C, A C, A D C and then A D C B.
    TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Exchange(aIndex1, aIndex2);
}

TQLboPOLineItem* TQLboPurchaseOrder::GetLineItems(int aIndex) const
{
    return TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Get(aIndex);
}
void TQLboPurchaseOrder::SetLineItems(int aIndex, TQLboPOLineItem* aLineItem)
{
    // Set takes the old item out before it puts the new one in. The batch lives to the end of the
    // method and so spans both steps, as the totals should not be worked out from a list that is
    // one item short.
    TQLboRecalculationBatch batch;
    TQLboObjectList<TQLboPOLineItem>(Attribute(kLineItems)).Set(aIndex, aLineItem);
}
int TQLboPurchaseOrder::LineItemCount() const { return Attribute(kLineItems)->Count(); }

void TQLboPurchaseOrder::InitializeDefaults()
{
    TQLboBaseDoc::InitializeDefaults();
    // Besides the inputs Discount, SalesTax and the line items, this names the four amounts that
    // DoRecalculate writes. If DoRecalculate comes to read another attribute of the order, add it
    // here too.
    AddRecalcTriggers({QStringLiteral("Discount"), QStringLiteral("DiscountAmount"), kLineItems,
                       QStringLiteral("SalesTax"), QStringLiteral("SalesTaxAmount"), QStringLiteral("Subtotal"),
                       QStringLiteral("Total")});
    SetArchived(false);
    SetInventoryAdjustmentsApplied(false);
}

void TQLboPurchaseOrder::AfterCreate()
{
    SetDate(qlServerNow());
    SetNumber(qlPlaceholderNumber(kvPurchaseOrderCounter));
    // Without system settings or shop information both addresses are left as they are.
    if (TQLboShopInfo* shop = SystemSettings ? SystemSettings->ShopInfo() : nullptr) {
        QStringList lines;
        shop->FetchBAddress(lines);
        SetBillingAddress(AddressText(shop->CompanyName(), lines));
        shop->FetchSAddress(lines);
        SetShippingAddress(AddressText(shop->CompanyName(), lines));
    }
    // The base runs last here, unlike in the other overrides, so it sees the date, number and
    // addresses already filled in.
    TQLboBaseDoc::AfterCreate();
}

void TQLboPurchaseOrder::AttributeChanged(TAttribute* aAttribute)
{
    TQLboBaseDoc::AttributeChanged(aAttribute);
    // The setters below change other attributes, which this test turns away, so the copying does
    // not set itself off again.
    if (aAttribute->Name() != QLatin1String("Vendor"))
        return;
    // The order keeps its own text, so later edits of the vendor do not alter it. Choosing another
    // vendor overwrites what was typed, while clearing the vendor leaves the last address and
    // account number in place.
    if (TQLboVendor* vendor = Vendor()) {
        QStringList lines;
        vendor->FetchBAddress(lines);
        SetVendorAddress(AddressText(vendor->UniqueListName(), lines));
        SetAccountNumber(vendor->AccountNumber());
    }
}

void TQLboPurchaseOrder::BeforeStore()
{
    TQLboBaseDoc::BeforeStore();
    // Inside the store's transaction: a store that rolls back gives the
    // number back, and the order, still new, takes it again.
    if (IsNew())
        SetNumber(qlReliableNumber(kvPurchaseOrderCounter));
    // Comes after the number is settled, so that a new order gets the value of its final number
    // and not of the placeholder. It also runs for an order stored before, which picks up an
    // edited Number.
    SetIntValue(QStringLiteral("NumericNumber"), kvExtractNumbersFromString(Number()));
}

void TQLboPurchaseOrder::DoRecalculate()
{
    Currency subtotal, taxable;
    // Every line counts towards the subtotal, but only taxable ones towards the base of the tax.
    // An order without lines ends with all four amounts at zero.
    for (int i = 0; i < LineItemCount(); ++i) {
        const TQLboPOLineItem* line = GetLineItems(i);
        subtotal += line->Total();
        if (line->Taxable())
            taxable += line->Total();
    }
    // Percentages are taken from the exact amounts, rounded once, halves to
    // even, as on a document: a factor of 0.075 in binary lies below 7.5 %
    // and would lose the half of 7.5 % of 1.01.
    Currency discount;
    // The discount covers the whole order, so the taxable part shrinks by the same percentage
    // before tax is taken. With lines of 100 taxable and 50 untaxed, 10 % off and 8 % tax, the
    // discount is 15, the taxable part 90 and the tax 7.20.
    if (const TQLboDiscount* d = Discount()) {
        const double percent = d->Percentage();
        discount = subtotal.Percent(percent);
        taxable -= taxable.Percent(percent);
    }
    TQLboSalesTax* tax = SalesTax();
    const Currency salesTax = tax ? taxable.Percent(tax->Percentage()) : Currency();
    Attribute(QStringLiteral("Subtotal"))->SetAsCurrency(subtotal);
    Attribute(QStringLiteral("DiscountAmount"))->SetAsCurrency(discount);
    Attribute(QStringLiteral("SalesTaxAmount"))->SetAsCurrency(salesTax);
    // Uses the local amounts just stored; in the example above, 150 - 15 + 7.20 gives 142.20.
    Attribute(QStringLiteral("Total"))->SetAsCurrency(subtotal - discount + salesTax);
}

void qlboPurchaseOrderRegister()
{
    // The name must match the one Create passes to NewObject.
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboPurchaseOrder"), MakeObjectFactory<TQLboPurchaseOrder>());
}
