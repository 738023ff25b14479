/*
 * Shared helpers for the pricing tests: they turn literals into amounts, build upcharges and add
 * up a line's breakdown. The tests compare that sum with the line's total.
 */
#pragma once

#include "NewObject.h"
#include "TestHost.h"
#include "TestLineItem.h"

#include <gtest/gtest.h>

// Takes the amount as decimal text, so an expected value such as 0.3950 is exact and never passes
// through a double.
inline Currency C(const char* aText)
{
    return Currency::FromString(QString::fromLatin1(aText)).value();
}

// Prints amounts readably in failure messages.
inline void PrintTo(const Currency& aValue, std::ostream* aStream)
{
    *aStream << aValue.ToString().toStdString();
}

// The sum of the breakdown that a line writes: it must equal the line total.
inline Currency BreakdownSum(IkvHardNumbers* h)
{
    // A new breakdown figure has to be added here as well, or the sums no longer match.
    return h->GetMaterialCost() + h->GetMaterialMarkup() + h->GetDesignLabor() + h->GetProductionLabor()
         + h->GetMiscAdjustments() + h->GetShopWorkloadAdjustment() + h->GetMarketLevelAdjustment()
         + h->GetMarginAdjustment() + h->GetQuantityDiscount() + h->GetOverriddenPriceAdjustment();
}

inline TObjectRef<TkvpboHarnessedUpcharge> NewUpcharge(TkvUpchargeType aType, double aValue, double aQuantity,
                                                       const QString& aDescription = QString())
{
    auto u = NewObject<TkvpboHarnessedUpcharge>(QStringLiteral("TkvpboHarnessedUpcharge"));
    u->SetUpchargeType(aType);
    u->SetValue(aValue);
    u->SetQuantity(aQuantity);
    u->SetDescription(aDescription);
    return u;
}
