/*
 * Works out a discount line from the lines above it in its section. Each holds the percentage and
 * its sign the direction; DoRecalculate applies it to the sum of their totals, and TakeShareOf
 * applies it to their tax amounts.
 */
#include "qlboDiscountLineItem.h"

#include "Attribute.h"
#include "PersistentModel.h"

#include <QScopeGuard>

#include <cmath>

TQLboDiscountLineItem::TQLboDiscountLineItem(const TClassMetadata* aClass) : TQLboLineItem(aClass)
{
}

void TQLboDiscountLineItem::InitializeDefaults()
{
    TQLboLineItem::InitializeDefaults();
    // Written to the field directly, because SetQuantity ignores its argument in this class.
    fQuantity->SetAsFloat(1);
    SetEach(-10);
    SetDescription(QStringLiteral("Discount for all items above"));
    SetPluginName(kvDiscountLineItemClassName);
}

void TQLboDiscountLineItem::SetEach(double aValue)
{
    TQLboLineItem::SetEach(aValue);
    // The inherited setter runs first, then the result is clamped: -150 becomes -100.
    fEach->SetAsFloat(qBound(-100.0, Each(), 100.0));
}

void TQLboDiscountLineItem::SetQuantity(double)
{
}

void TQLboDiscountLineItem::SetTotal(Currency aValue)
{
    fTotal->SetAsCurrency(aValue);
}

void TQLboDiscountLineItem::DoRecalculate()
{
    fNonDiscountedEachPrice->SetAsFloat(Each());
    TPersistentObject* parent = Owner();
    // Without an owner the total is zero.
    if (!parent) {
        fTotal->SetAsCurrency(Currency());
        return;
    }
    parent->DisableChanges();
    // The guard enables changes again even if reading a line's total throws.
    const auto enable = qScopeGuard([parent] { parent->EnableChanges(); });
    Currency above;
    for (const TQLboLineItem* line : LinesAboveInSection())
        above += line->Total();
    const double each = Each();
    // The percentage is taken without its sign, which is put back afterwards: 200.00 above at -10
    // gives a share of 20.00 and a total of -20.00.
    const Currency share = above.Percent(std::fabs(each));
    fTotal->SetAsCurrency(each < 0 ? -share : share);
}

void TQLboDiscountLineItem::FetchSalesTaxShares(TQLSalesTaxDetails& aShares, bool)
{
    aShares.clear();
    TQLSalesTaxDetails line;
    for (TQLboLineItem* above : LinesAboveInSection()) {
        above->FetchSalesTaxShares(line);
        qlAddSalesTaxDetails(aShares, line);
    }
    TakeShareOf(aShares);
}

// The same share of the tax as DoRecalculate takes of the totals.
void TQLboDiscountLineItem::TakeShareOf(TQLSalesTaxDetails& aShares) const
{
    const double each = Each();
    for (TQLSalesTaxDetail& d : aShares) {
        const Currency share = d.Amount.Percent(std::fabs(each));
        d.Amount = each < 0 ? -share : share;
    }
}

// aAbove is passed by value because TakeShareOf overwrites the amounts; the caller's running sums
// stay as they are.
Currency TQLboDiscountLineItem::SalesTaxAmtOf(TQLSalesTaxDetails aAbove) const
{
    TakeShareOf(aAbove);
    return qlSalesTaxDetailsSum(aAbove);
}

Currency TQLboDiscountLineItem::GetSalesTaxAmt()
{
    TQLSalesTaxDetails shares;
    FetchSalesTaxShares(shares);
    return qlSalesTaxDetailsSum(shares);
}

void qlboDiscountLineItemRegister()
{
    TPersistentModel::RegisterFactory(kvDiscountLineItemClassName, MakeObjectFactory<TQLboDiscountLineItem>());
}
