#pragma once

// A line that takes a percentage off (or adds it to) the lines above it in
// the same group, back to the previous discount line, and takes their sales
// tax down (or up) by the same share.

#include "qlboLineItem.h"

class TQLboDiscountLineItem : public TQLboLineItem
{
public:
    explicit TQLboDiscountLineItem(const TClassMetadata* aClass);

    // The percentage, kept within -100 (a discount) and 100 (a surcharge).
    void SetEach(double aValue) override;
    // Always 1.
    void SetQuantity(double aValue) override;
    // Stores the total only.
    void SetTotal(Currency aValue) override;

    // The tax the discount takes away (or adds), per sales tax: of the tax
    // of the lines above it, the percentage its total takes of their
    // totals, negated for a discount. Every line above counts, printing or
    // not, as it does for the total.
    void FetchSalesTaxShares(TQLSalesTaxDetails& aShares, bool aPrintingOnly = false) override;
    // The sum of its shares.
    Currency GetSalesTaxAmt() override;
    // The same sum from the shares of the lines above it, already summed
    // per sales tax (a group's walk gathers them as it goes).
    Currency SalesTaxAmtOf(TQLSalesTaxDetails aAbove) const;

protected:
    void InitializeDefaults() override;
    // Each share of aShares becomes the discount's percentage of it.
    void TakeShareOf(TQLSalesTaxDetails& aShares) const;
    void DoRecalculate() override;
};

void qlboDiscountLineItemRegister();
