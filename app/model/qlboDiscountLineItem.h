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

    // The tax the discount takes away (or adds): of the lines above it, the
    // share of their tax that the percentage names, negated for a discount.
    Currency GetSalesTaxAmt() override;
    void FetchSalesTaxDetails(TQLSalesTaxDetails& aDetails, double aDiscountPercent,
                              bool aIgnoreNonPrintingLineItems, double aForceQuantity) override;

protected:
    void InitializeDefaults() override;
    void DoRecalculate() override;
};

void qlboDiscountLineItemRegister();
