#pragma once

// The cost and profit breakdown of a line item ("hard numbers"): what the
// material and the labour cost the shop and which part of the price is
// profit. A pricing plug-in fills it for its line; a group line sums its
// children's; the document puts its discount into the root line's.

#include "PersistentObject.h"
#include "kvIntf.h"

#include <array>

class TAttribute;

class TQLboHardNumbers : public TkvCountedBy<TPersistentObject, IkvHardNumbers>
{
public:
    // The eleven amounts, in the order of Amounts().
    enum TAmount {
        hnMaterialCost,
        hnMaterialMarkup,
        hnDesignLabor,
        hnProductionLabor,
        hnQuantityDiscount,
        hnMarketLevelAdjustment,
        hnShopWorkloadAdjustment,
        hnOverriddenPriceAdjustment,
        hnMarginAdjustment,
        hnJobDiscount,
        hnMiscAdjustments,
        hnAmountCount
    };
    using TAmounts = std::array<Currency, hnAmountCount>;

    explicit TQLboHardNumbers(const TClassMetadata* aClass);

    Currency Amount(TAmount aAmount) const;
    void SetAmount(TAmount aAmount, Currency aValue);
    TAmounts Amounts() const;
    // Writes only the amounts that differ.
    void SetAmounts(const TAmounts& aAmounts);

    // Adds every amount of the other breakdown to this one's.
    void Add(TQLboHardNumbers* aOther);
    // Every amount x aValue, rounded to four decimals (halves to even).
    void MultiplyBy(double aValue);
    void Clear();

    // With P the shop's profit labour percentage, each rounded to four
    // decimals: the profit and overhead parts of the two labours, the
    // expense (material cost and labour overheads) and the profit (every
    // other amount and the labour profits).
    Currency ProfitDesignLabor() override;
    Currency ProfitProductionLabor() override;
    Currency OverheadDesignLabor() override;
    Currency OverheadProductionLabor() override;
    Currency ProfitAmount() override;
    Currency ExpenseAmount() override;
    // The profit's share of the price as a whole percentage (halves to
    // even), never below 0; 0 for a breakdown whose price is 0.
    qint32 ProfitPercentage() override;
    // The same figures of amounts read elsewhere (a stored breakdown's
    // text), by the same rules.
    static Currency ExpenseAmountOf(const TAmounts& aAmounts);
    static Currency ProfitAmountOf(const TAmounts& aAmounts);
    static qint32 ProfitPercentageOf(const TAmounts& aAmounts);
    qint32 ExpensePercentage() override { return 100 - ProfitPercentage(); }
    bool IsProfitable() override { return ProfitAmount() >= Currency(); }

    // IkvHardNumbers
    Currency GetDesignLabor() override { return Amount(hnDesignLabor); }
    Currency GetJobDiscount() override { return Amount(hnJobDiscount); }
    Currency GetMarginAdjustment() override { return Amount(hnMarginAdjustment); }
    Currency GetMarketLevelAdjustment() override { return Amount(hnMarketLevelAdjustment); }
    Currency GetMaterialCost() override { return Amount(hnMaterialCost); }
    Currency GetMaterialMarkup() override { return Amount(hnMaterialMarkup); }
    Currency GetOverriddenPriceAdjustment() override { return Amount(hnOverriddenPriceAdjustment); }
    Currency GetProductionLabor() override { return Amount(hnProductionLabor); }
    Currency GetQuantityDiscount() override { return Amount(hnQuantityDiscount); }
    Currency GetShopWorkloadAdjustment() override { return Amount(hnShopWorkloadAdjustment); }
    Currency GetMiscAdjustments() override { return Amount(hnMiscAdjustments); }
    void SetDesignLabor(Currency aValue) override { SetAmount(hnDesignLabor, aValue); }
    void SetJobDiscount(Currency aValue) override { SetAmount(hnJobDiscount, aValue); }
    void SetMarginAdjustment(Currency aValue) override { SetAmount(hnMarginAdjustment, aValue); }
    void SetMarketLevelAdjustment(Currency aValue) override { SetAmount(hnMarketLevelAdjustment, aValue); }
    void SetMaterialCost(Currency aValue) override { SetAmount(hnMaterialCost, aValue); }
    void SetMaterialMarkup(Currency aValue) override { SetAmount(hnMaterialMarkup, aValue); }
    void SetOverriddenPriceAdjustment(Currency aValue) override { SetAmount(hnOverriddenPriceAdjustment, aValue); }
    void SetProductionLabor(Currency aValue) override { SetAmount(hnProductionLabor, aValue); }
    void SetQuantityDiscount(Currency aValue) override { SetAmount(hnQuantityDiscount, aValue); }
    void SetShopWorkloadAdjustment(Currency aValue) override { SetAmount(hnShopWorkloadAdjustment, aValue); }
    void SetMiscAdjustments(Currency aValue) override { SetAmount(hnMiscAdjustments, aValue); }
    void Add(IkvHardNumbers* aOther) override;

    // The amounts' attribute names, in TAmount order.
    static const std::array<QString, hnAmountCount>& AmountNames();

private:
    std::array<TAttribute*, hnAmountCount> fAmounts;
};

void qlboHardNumbersRegister();
