/*
 * Keeps eleven currency amounts in attributes of a persistent object and works out expense, profit
 * and profit percentage from them. The constructor finds each attribute by name once, and later
 * reads and writes use those pointers, indexed by TAmount. Sums and scalings copy the amounts into
 * an array, change the copy and write it back through SetAmounts. The derived figures are not
 * stored: each call computes them from the amounts and the labour percentage in force at that
 * moment, so a changed setting shows at the next call.
 */
#include "qlboHardNumbers.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvPricingRules.h"
#include "qlboSystemSettings.h"

namespace {

// P, from the loaded settings; 0 while none are loaded.
double ProfitLaborPercent()
{
    return SystemSettings ? SystemSettings->ProfitLaborPercentage() : 0.0;
}

} // namespace

const std::array<QString, TQLboHardNumbers::hnAmountCount>& TQLboHardNumbers::AmountNames()
{
    // The constructor pairs names and amounts by position alone, so this order must match TAmount.
    // Two names swapped here would still compile, but each amount would then use the other's
    // attribute.
    static const std::array<QString, hnAmountCount> names{
        QStringLiteral("MaterialCost"),
        QStringLiteral("MaterialMarkup"),
        QStringLiteral("DesignLabor"),
        QStringLiteral("ProductionLabor"),
        QStringLiteral("QuantityDiscount"),
        QStringLiteral("MarketLevelAdjustment"),
        QStringLiteral("ShopWorkloadAdjustment"),
        QStringLiteral("OverriddenPriceAdjustment"),
        QStringLiteral("MarginAdjustment"),
        QStringLiteral("JobDiscount"),
        QStringLiteral("MiscAdjustments"),
    };
    return names;
}

TQLboHardNumbers::TQLboHardNumbers(const TClassMetadata* aClass) : TkvCountedBy(aClass)
{
    for (int i = 0; i < hnAmountCount; ++i)
        fAmounts[size_t(i)] = Attribute(AmountNames()[size_t(i)]);
}

// Indexes without a bounds check: aAmount must be one of the eleven amounts, not hnAmountCount.
Currency TQLboHardNumbers::Amount(TAmount aAmount) const
{
    return fAmounts[size_t(aAmount)]->AsCurrency();
}

void TQLboHardNumbers::SetAmount(TAmount aAmount, Currency aValue)
{
    fAmounts[size_t(aAmount)]->SetAsCurrency(aValue);
}

TQLboHardNumbers::TAmounts TQLboHardNumbers::Amounts() const
{
    TAmounts amounts;
    for (int i = 0; i < hnAmountCount; ++i)
        amounts[size_t(i)] = fAmounts[size_t(i)]->AsCurrency();
    return amounts;
}

void TQLboHardNumbers::SetAmounts(const TAmounts& aAmounts)
{
    for (int i = 0; i < hnAmountCount; ++i)
        fAmounts[size_t(i)]->SetAsCurrency(aAmounts[size_t(i)]);
}

// aOther must not be null, as it is read at once; the interface overload tests for null before it
// calls this one.
void TQLboHardNumbers::Add(TQLboHardNumbers* aOther)
{
    // Read first: adding a breakdown to itself doubles it.
    const TAmounts other = aOther->Amounts();
    TAmounts sum = Amounts();
    for (int i = 0; i < hnAmountCount; ++i)
        sum[size_t(i)] += other[size_t(i)];
    SetAmounts(sum);
}

void TQLboHardNumbers::Add(IkvHardNumbers* aOther)
{
    if (!aOther)
        return;
    // The static type of mine picks the other overload, so this does not call itself.
    if (auto* mine = dynamic_cast<TQLboHardNumbers*>(aOther))
        return Add(mine);
    // A foreign implementation can only be read through its getters. Their order here must be that
    // of TAmount, since position decides which amount each is added to.
    const TAmounts other{aOther->GetMaterialCost(),        aOther->GetMaterialMarkup(),
                         aOther->GetDesignLabor(),         aOther->GetProductionLabor(),
                         aOther->GetQuantityDiscount(),    aOther->GetMarketLevelAdjustment(),
                         aOther->GetShopWorkloadAdjustment(), aOther->GetOverriddenPriceAdjustment(),
                         aOther->GetMarginAdjustment(),    aOther->GetJobDiscount(),
                         aOther->GetMiscAdjustments()};
    TAmounts sum = Amounts();
    for (int i = 0; i < hnAmountCount; ++i)
        sum[size_t(i)] += other[size_t(i)];
    SetAmounts(sum);
}

// Each amount is rounded on its own, so the scaled amounts may not add up to the scaled sum: two
// amounts of 0.0001 x 0.5 both become 0, while their sum x 0.5 would be 0.0001.
void TQLboHardNumbers::MultiplyBy(double aValue)
{
    TAmounts amounts = Amounts();
    for (Currency& a : amounts)
        a = a * aValue;
    SetAmounts(amounts);
}

void TQLboHardNumbers::Clear()
{
    SetAmounts(TAmounts{});
}

Currency TQLboHardNumbers::ProfitDesignLabor()
{
    return kvLaborProfitShare(Amount(hnDesignLabor), ProfitLaborPercent());
}

Currency TQLboHardNumbers::ProfitProductionLabor()
{
    return kvLaborProfitShare(Amount(hnProductionLabor), ProfitLaborPercent());
}

Currency TQLboHardNumbers::OverheadDesignLabor()
{
    return kvLaborOverhead(Amount(hnDesignLabor), ProfitLaborPercent());
}

Currency TQLboHardNumbers::OverheadProductionLabor()
{
    return kvLaborOverhead(Amount(hnProductionLabor), ProfitLaborPercent());
}

Currency TQLboHardNumbers::ExpenseAmount()
{
    return ExpenseAmountOf(Amounts());
}

Currency TQLboHardNumbers::ProfitAmount()
{
    return ProfitAmountOf(Amounts());
}

qint32 TQLboHardNumbers::ProfitPercentage()
{
    return ProfitPercentageOf(Amounts());
}

Currency TQLboHardNumbers::ExpenseAmountOf(const TAmounts& aAmounts)
{
    const double p = ProfitLaborPercent();
    // Labour counts here with its overhead part only; its profit part goes into ProfitAmountOf.
    // Together the two functions cover all eleven amounts, which makes their sum the price.
    return aAmounts[hnMaterialCost] + kvLaborOverhead(aAmounts[hnDesignLabor], p) +
           kvLaborOverhead(aAmounts[hnProductionLabor], p);
}

Currency TQLboHardNumbers::ProfitAmountOf(const TAmounts& aAmounts)
{
    const double p = ProfitLaborPercent();
    Currency profit = kvLaborProfitShare(aAmounts[hnDesignLabor], p) + kvLaborProfitShare(aAmounts[hnProductionLabor], p);
    // Discounts are added like the rest, so one lowers the profit only when it is stored as a
    // negative amount.
    for (TAmount a : {hnMaterialMarkup, hnQuantityDiscount, hnMarketLevelAdjustment, hnShopWorkloadAdjustment,
                      hnOverriddenPriceAdjustment, hnMarginAdjustment, hnJobDiscount, hnMiscAdjustments})
        profit += aAmounts[size_t(a)];
    return profit;
}

qint32 TQLboHardNumbers::ProfitPercentageOf(const TAmounts& aAmounts)
{
    // A profit of 25 on an expense of 75 gives 25, and ExpensePercentage then gives 75. A loss
    // gives 0 here and so 100 there.
    return kvProfitPercentage(ProfitAmountOf(aAmounts), ExpenseAmountOf(aAmounts));
}

void qlboHardNumbersRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHardNumbers"), MakeObjectFactory<TQLboHardNumbers>());
}
