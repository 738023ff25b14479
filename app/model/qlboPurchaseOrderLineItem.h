#pragma once

// One line of a purchase order: the list item it orders, a whole quantity
// and a unit price.

#include "qlboObject.h"

class TQLboMaterialItem;

class TQLboPOLineItem : public TQLboObject
{
public:
    explicit TQLboPOLineItem(const TClassMetadata* aClass);

    qint32 Quantity() const;
    void SetQuantity(qint32 aValue);
    Currency Each() const;
    void SetEach(Currency aValue);
    // Quantity x Each.
    Currency Total() const;
    void SetTotal(Currency aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);
    // The vendor's part number.
    QString PartNumber() const;
    void SetPartNumber(const QString& aValue);
    bool Taxable() const;
    void SetTaxable(bool aValue);
    // The class, Id and unique list name of the ordered list item.
    QString ItemClass() const;
    void SetItemClass(const QString& aValue);
    QString ItemID() const;
    void SetItemID(const QString& aValue);
    QString ItemUNL() const;
    void SetItemUNL(const QString& aValue);

    // The ordered list item; none when the line names no item, no class of
    // that name exists or the item is gone.
    TObjectRef<TQLboMaterialItem> MaterialItem() const;

protected:
    void InitializeDefaults() override;
    void DoRecalculate() override;
};

void qlboPurchaseOrderLineItemRegister();
