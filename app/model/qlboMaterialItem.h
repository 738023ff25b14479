#pragma once

// A material of a price list: its purchase cost, its markup and its selling
// price (Total) kept in step, whichever of the three the user changed last,
// and the inventory counters with the moves between them.

#include "qlboItem.h"
#include "qlboMarkup.h"

// Which of cost, markup and total was changed last.
enum TMaterialItemCalcState : int {
    csCost = 0,
    csMarkup = 1,
    csTotal = 2,
};

class TQLboMaterialItem : public TQLboItem
{
public:
    explicit TQLboMaterialItem(const TClassMetadata* aClass);

    QString PartNumber() const;
    void SetPartNumber(const QString& aValue);
    Currency Cost() const;
    void SetCost(Currency aValue);
    TQLboMarkup* Markup() const;
    void SetMarkup(TQLboMarkup* aMarkup);
    double InventoryOnHand() const;
    void SetInventoryOnHand(double aValue);
    double InventoryReserved() const;
    void SetInventoryReserved(double aValue);
    double InventoryOnOrder() const;
    void SetInventoryOnOrder(double aValue);
    TMaterialItemCalcState CalcState() const { return fCalcState; }

    // The markup percentage without its decimals.
    qint32 GetMarkupPercentage() const;
    // Moves aQuantity from one counter to another (none: in from or out to
    // nowhere). Between reserve and order nothing moves: that raises before
    // any counter changes. Counters may go below zero.
    void AdjustInventory(double aQuantity, TInventoryAdjustmentStatus aFromStatus,
                         TInventoryAdjustmentStatus aToStatus);

    // Called by the markup part when its percentage is about to be handled.
    void MarkupEdited();

protected:
    void AttributeChanged(TAttribute* aAttribute) override;
    void InitializeDefaults() override;
    // The cost of one unit when the cost buys aQuantity units; 0 for a
    // quantity of 0.
    double CostFor(double aQuantity) const;
    // csCost, csMarkup: Total := Cost x markup factor. csTotal: the markup
    // follows Total / Cost; with no cost nothing changes.
    void DoRecalculate() override;

private:
    TAttribute* const fCost;
    TAttribute* const fMarkup;
    TMaterialItemCalcState fCalcState = csCost;
};

// Joins a material class to its contract interface (IkvMaterialItem or one
// derived from it).
template <class TBase, class TIntf>
class TQLboMaterialItemIntf : public TQLboListItemIntf<TBase, TIntf>
{
public:
    using TQLboListItemIntf<TBase, TIntf>::TQLboListItemIntf;

    Currency GetCost() override { return TBase::Cost(); }
    QString GetPartNumber() override { return TBase::PartNumber(); }
    qint32 GetMarkupPercentage() override { return TBase::GetMarkupPercentage(); }
    void SetCost(Currency aValue) override { TBase::SetCost(aValue); }
    void SetPartNumber(const QString& aValue) override { TBase::SetPartNumber(aValue); }
};
