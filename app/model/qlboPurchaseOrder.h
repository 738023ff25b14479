#pragma once

// An order of material from a vendor: a flat list of order lines, a
// discount, one sales tax on the discounted taxable lines, and the vendor's
// and the shop's addresses as text. Its amounts keep four decimals.

#include "qlboBaseDoc.h"

class TQLboDiscount;
class TQLboPOLineItem;
class TQLboSalesTax;
class TQLboTerms;
class TQLboUser;
class TQLboVendor;

inline const QString kvPurchaseOrderCounter = QStringLiteral("HighPurchaseOrderNumber");

class TQLboPurchaseOrder : public TQLboBaseDoc
{
public:
    explicit TQLboPurchaseOrder(const TClassMetadata* aClass);
    // A new order created by that user (the logged-in one).
    static TObjectRef<TQLboPurchaseOrder> Create(TQLboUser* aCreatedByUser);

    QString Number() const;
    void SetNumber(const QString& aValue);
    qint32 NumericNumber() const;
    QDateTime Date() const;
    void SetDate(const QDateTime& aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);
    TQLboVendor* Vendor() const;
    // Fills the vendor address and the account number; none keeps them.
    void SetVendor(TQLboVendor* aValue);
    QString VendorAddress() const;
    void SetVendorAddress(const QString& aValue);
    QString AccountNumber() const;
    void SetAccountNumber(const QString& aValue);
    QString BillingAddress() const;
    void SetBillingAddress(const QString& aValue);
    QString ShippingAddress() const;
    void SetShippingAddress(const QString& aValue);
    TQLboUser* CreatedByUser() const;
    void SetCreatedByUser(TQLboUser* aValue);
    TQLboTerms* Terms() const;
    void SetTerms(TQLboTerms* aValue);
    TQLboDiscount* Discount() const;
    void SetDiscount(TQLboDiscount* aValue);
    TQLboSalesTax* SalesTax() const;
    void SetSalesTax(TQLboSalesTax* aValue);
    Currency Subtotal() const;
    Currency DiscountAmount() const;
    Currency NegativeDiscountAmt() const { return -DiscountAmount(); }
    Currency SalesTaxAmount() const;
    Currency Total() const;
    bool InventoryAdjustmentsApplied() const;
    void SetInventoryAdjustmentsApplied(bool aValue);

    int AddLineItem(TQLboPOLineItem* aLineItem);
    void InsertLineItem(int aIndex, TQLboPOLineItem* aLineItem);
    void DeleteLineItem(int aIndex);
    int RemoveLineItem(TQLboPOLineItem* aLineItem);
    int IndexOfLineItem(const TQLboPOLineItem* aLineItem) const;
    void ClearLineItems();
    void ExchangeLineItemsAtIndexes(int aIndex1, int aIndex2);
    TQLboPOLineItem* GetLineItems(int aIndex) const;
    void SetLineItems(int aIndex, TQLboPOLineItem* aLineItem);
    int LineItemCount() const;

protected:
    void InitializeDefaults() override;
    // A new order: dated now, the counter's next number, the shop's
    // addresses.
    void AfterCreate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    // The first store takes a reliable number; every store keeps the
    // numeric number in step.
    void BeforeStore() override;
    void DoRecalculate() override;
};

void qlboPurchaseOrderRegister();
