/*
 * Keeps cost, markup and selling price consistent and moves quantities between the inventory
 * counters. A change to one of the three amounts first records in fCalcState which it was, then
 * goes to the base class, and DoRecalculate uses that state to choose which amount to derive. The
 * markup is a separate object with its own percentage, so it reports edits through MarkupEdited
 * instead of through an attribute of this class.
 */
#include "qlboMaterialItem.h"

#include "Attribute.h"
#include "qlboErrors.h"

TQLboMaterialItem::TQLboMaterialItem(const TClassMetadata* aClass)
    : TQLboItem(aClass), fCost(Attribute(QStringLiteral("Cost"))), fMarkup(Attribute(QStringLiteral("Markup")))
{
}

QString TQLboMaterialItem::PartNumber() const { return StringValue(QStringLiteral("PartNumber")); }
void TQLboMaterialItem::SetPartNumber(const QString& aValue) { SetStringValue(QStringLiteral("PartNumber"), aValue); }
Currency TQLboMaterialItem::Cost() const { return fCost->AsCurrency(); }
void TQLboMaterialItem::SetCost(Currency aValue) { fCost->SetAsCurrency(aValue); }
TQLboMarkup* TQLboMaterialItem::Markup() const { return static_cast<TQLboMarkup*>(fMarkup->ValueObject()); }
void TQLboMaterialItem::SetMarkup(TQLboMarkup* aMarkup) { fMarkup->SetValueObject(aMarkup); }
double TQLboMaterialItem::InventoryOnHand() const { return FloatValue(QStringLiteral("InventoryOnHand")); }
void TQLboMaterialItem::SetInventoryOnHand(double aValue) { SetFloatValue(QStringLiteral("InventoryOnHand"), aValue); }
double TQLboMaterialItem::InventoryReserved() const { return FloatValue(QStringLiteral("InventoryReserved")); }
void TQLboMaterialItem::SetInventoryReserved(double aValue) { SetFloatValue(QStringLiteral("InventoryReserved"), aValue); }
double TQLboMaterialItem::InventoryOnOrder() const { return FloatValue(QStringLiteral("InventoryOnOrder")); }
void TQLboMaterialItem::SetInventoryOnOrder(double aValue) { SetFloatValue(QStringLiteral("InventoryOnOrder"), aValue); }

qint32 TQLboMaterialItem::GetMarkupPercentage() const
{
    return Markup()->WholePercentage();
}

void TQLboMaterialItem::InitializeDefaults()
{
    TQLboItem::InitializeDefaults();
    // Total is not listed here, although AttributeChanged below does react to it.
    AddRecalcTriggers({QStringLiteral("Cost"), QStringLiteral("Markup")});
    AddExportableAttribute(QStringLiteral("Cost"));
    SetInventoryOnHand(0);
    SetInventoryReserved(0);
    SetInventoryOnOrder(0);
}

void TQLboMaterialItem::MarkupEdited()
{
    // DoRecalculate writes the percentage itself when the total leads, and that write comes back
    // here through TQLboMarkup::AttributeChanged. The second test keeps it from being taken for a
    // user's edit.
    if (CanRecalculate() && !IsRecalculating())
        fCalcState = csMarkup;
}

void TQLboMaterialItem::AttributeChanged(TAttribute* aAttribute)
{
    // Changes to other attributes leave the state alone, so the last edited amount keeps leading.
    if (CanRecalculate()) {
        if (aAttribute == fCost)
            fCalcState = csCost;
        else if (aAttribute == fTotal)
            fCalcState = csTotal;
        else if (aAttribute == fMarkup)
            fCalcState = csMarkup;
    }
    // Must follow the state change, so that a recalculation started by the base class already
    // knows which amount leads.
    TQLboItem::AttributeChanged(aAttribute);
}

void TQLboMaterialItem::DoRecalculate()
{
    TQLboMarkup* markup = Markup();
    const Currency cost = Cost();
    // Cost and markup edits both derive the total: 10.00 at 50 % has a factor of 1.5 and gives
    // 15.00. A total edited while the cost is zero falls through both branches, because no
    // percentage could produce it.
    if (fCalcState != csTotal) {
        SetTotal(cost * markup->Factor());
    } else if (!cost.IsZero()) {
        // The percentage of the factor Total / Cost, worked out from the
        // exact amounts: 10.00 and 11.00 give 10, not 10.000000000000009.
        const long double difference = static_cast<long double>(Total().Raw() - cost.Raw());
        // Both raw amounts have the same scale, which cancels out: a cost of 8.00 and a total of
        // 10.00 give 2 * 100 / 8 = 25. SetPercentage raises ERangeError if a tiny cost under a
        // huge total takes the result out of range.
        markup->SetPercentage(double(difference * 100 / static_cast<long double>(cost.Raw())));
    }
}

double TQLboMaterialItem::CostFor(double aQuantity) const
{
    // Divides in long double and narrows only the result: a cost of 12.00 that buys 32 ounces is
    // 0.375 per ounce.
    return aQuantity == 0 ? 0 : double(Cost().ToLongDouble() / aQuantity);
}

void TQLboMaterialItem::AdjustInventory(double aQuantity, TInventoryAdjustmentStatus aFromStatus,
                                        TInventoryAdjustmentStatus aToStatus)
{
    // Both forbidden moves are rejected before any counter is written, so a throw leaves the
    // inventory unchanged.
    if (aFromStatus == isOnReserve && aToStatus == isOnOrder)
        throw EQLboError(QStringLiteral("Cannot move inventory from On Reserve to On Order"));
    if (aFromStatus == isOnOrder && aToStatus == isOnReserve)
        throw EQLboError(QStringLiteral("Cannot move inventory from On Order to On Reserve"));
    if (aFromStatus == aToStatus)
        return;
    // Maps a status to its attribute name; a status without a counter gives null, and that side of
    // the move is skipped.
    const auto counter = [](TInventoryAdjustmentStatus aStatus) -> const char* {
        switch (aStatus) {
        case isOnReserve: return "InventoryReserved";
        case isOnOrder: return "InventoryOnOrder";
        case isOnHand: return "InventoryOnHand";
        default: return nullptr;
        }
    };
    // With 20 on hand and 2 reserved, moving 5 from hand to reserve leaves 15 and 7.
    if (const char* from = counter(aFromStatus))
        SetFloatValue(QString::fromLatin1(from), FloatValue(QString::fromLatin1(from)) - aQuantity);
    if (const char* to = counter(aToStatus))
        SetFloatValue(QString::fromLatin1(to), FloatValue(QString::fromLatin1(to)) + aQuantity);
}
