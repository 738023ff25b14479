/*
 * Keeps one order line as named attributes, with each accessor reading or writing the attribute of
 * its own name. Quantity, Each and Total are registered as recalculation triggers, and the
 * recalculation derives Total from the other two. The ordered list item is held by class name and
 * Id, not by pointer, so it is fetched through a broker each time it is asked for.
 */
#include "qlboPurchaseOrderLineItem.h"

#include "Attribute.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "qlboMaterialItem.h"
#include "qlboServices.h"

TQLboPOLineItem::TQLboPOLineItem(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

qint32 TQLboPOLineItem::Quantity() const { return IntValue(QStringLiteral("Quantity")); }
void TQLboPOLineItem::SetQuantity(qint32 aValue) { SetIntValue(QStringLiteral("Quantity"), aValue); }
Currency TQLboPOLineItem::Each() const { return Attribute(QStringLiteral("Each"))->AsCurrency(); }
void TQLboPOLineItem::SetEach(Currency aValue) { Attribute(QStringLiteral("Each"))->SetAsCurrency(aValue); }
Currency TQLboPOLineItem::Total() const { return Attribute(QStringLiteral("Total"))->AsCurrency(); }
void TQLboPOLineItem::SetTotal(Currency aValue) { Attribute(QStringLiteral("Total"))->SetAsCurrency(aValue); }
QString TQLboPOLineItem::Description() const { return StringValue(QStringLiteral("Description")); }
void TQLboPOLineItem::SetDescription(const QString& aValue) { SetStringValue(QStringLiteral("Description"), aValue); }
QString TQLboPOLineItem::PartNumber() const { return StringValue(QStringLiteral("PartNumber")); }
void TQLboPOLineItem::SetPartNumber(const QString& aValue) { SetStringValue(QStringLiteral("PartNumber"), aValue); }
bool TQLboPOLineItem::Taxable() const { return BoolValue(QStringLiteral("Taxable")); }
void TQLboPOLineItem::SetTaxable(bool aValue) { SetBoolValue(QStringLiteral("Taxable"), aValue); }
QString TQLboPOLineItem::ItemClass() const { return StringValue(QStringLiteral("ItemClass")); }
void TQLboPOLineItem::SetItemClass(const QString& aValue) { SetStringValue(QStringLiteral("ItemClass"), aValue); }
QString TQLboPOLineItem::ItemID() const { return StringValue(QStringLiteral("ItemID")); }
void TQLboPOLineItem::SetItemID(const QString& aValue) { SetStringValue(QStringLiteral("ItemID"), aValue); }
QString TQLboPOLineItem::ItemUNL() const { return StringValue(QStringLiteral("ItemUNL")); }
void TQLboPOLineItem::SetItemUNL(const QString& aValue) { SetStringValue(QStringLiteral("ItemUNL"), aValue); }

TObjectRef<TQLboMaterialItem> TQLboPOLineItem::MaterialItem() const
{
    const QString cls = ItemClass();
    const QString id = ItemID();
    // The class name is stored text, so it is looked up in the model first; an unknown or
    // non-storable class or an empty Id ends here without a broker call.
    const TClassMetadata* c = cls.isEmpty() ? nullptr : ClassMetadata()->Model()->FindClass(cls);
    if (!c || !c->IsStorable() || id.isEmpty())
        return {};
    // The line's own broker comes first; qlBroker() serves only a line that has none.
    auto item = TPersistentObject::Retrieve(cls, id, Broker() ? Broker() : qlBroker());
    // An object of some other class becomes null in the cast, so callers must test the result even
    // when class and Id are filled in.
    return TObjectRef<TQLboMaterialItem>(dynamic_cast<TQLboMaterialItem*>(item.Get()));
}

void TQLboPOLineItem::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    // DoRecalculate overwrites Total, so a value given to SetTotal lasts only until the next
    // recalculation.
    AddRecalcTriggers({QStringLiteral("Each"), QStringLiteral("Total"), QStringLiteral("Quantity")});
    SetQuantity(1);
    SetEach(Currency());
    SetTaxable(false);
}

void TQLboPOLineItem::DoRecalculate()
{
    // The quantity enters as a whole number, not as a double: 3 pieces at 1.2525 give 3.7575.
    SetTotal(Each() * qint64(Quantity()));
}

void qlboPurchaseOrderLineItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboPOLineItem"), MakeObjectFactory<TQLboPOLineItem>());
}
