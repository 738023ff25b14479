// The program's cost breakdown and quantity discount and the plug-in side's
// compute the same figures: one table of cases runs over both.
#include "NewObject.h"
#include "PersistentModel.h"
#include "TestSupport.h"
#include "kvPluginLineItem.h"
#include "kvPluginListMembers.h"
#include "qlboHardNumbers.h"
#include "qlboQuantityDiscount.h"
#include "qlboSystemSettings.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The program's side: its breakdown, its quantity-discount record and the
// loaded system settings.
class THostSide
{
public:
    THostSide() : fSettings(NewObject<TQLboSystemSettings>("TQLboSystemSettings")) { SetSystemSettings(fSettings.Get()); }
    ~THostSide() { SetSystemSettings(nullptr); }

    void SetProfitLaborPercent(double aPercent) { fSettings->SetProfitLaborPercentage(aPercent); }
    IkvHardNumbers* NewBreakdown()
    {
        fBreakdowns.push_back(NewObject<TQLboHardNumbers>("TQLboHardNumbers"));
        return fBreakdowns.back().Get();
    }
    double DiscountPercent(double aQuantity, double aPerStep, qint32 aPieces, double aMax)
    {
        auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount");
        rule->SetDiscountPerNumPieces(aPerStep);
        rule->SetNumPieces(aPieces);
        rule->SetMaxDiscount(aMax);
        return rule->DiscountPercentForQuantity(aQuantity);
    }

private:
    TObjectRef<TQLboSystemSettings> fSettings;
    std::vector<TObjectRef<TQLboHardNumbers>> fBreakdowns;
};

// The plug-in side: its breakdown and its wrapper of a host quantity
// discount, served by the test host.
class TPluginSide
{
public:
    void SetProfitLaborPercent(double aPercent) { fHost->SystemSettings->ProfitLaborPercentage = aPercent; }
    IkvHardNumbers* NewBreakdown()
    {
        fBreakdowns.push_back(NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers")));
        return fBreakdowns.back().Get();
    }
    double DiscountPercent(double aQuantity, double aPerStep, qint32 aPieces, double aMax)
    {
        fHost->AddQuantityDiscount(QStringLiteral("QD"), aPerStep, aPieces, aMax);
        auto wrapper = NewObject<TkvpboQuantityDiscount>(QStringLiteral("TkvpboQuantityDiscount"));
        wrapper->SetListMemberID(QStringLiteral("QD"));
        return wrapper->DiscountPercentForQuantity(aQuantity);
    }

private:
    THostScope fHost;
    std::vector<TObjectRef<TkvpboHardNumbers>> fBreakdowns;
};

template <class TSide>
class SharedPricingRules : public ::testing::Test
{
protected:
    TSide Side;
};

using TSides = ::testing::Types<THostSide, TPluginSide>;
TYPED_TEST_SUITE(SharedPricingRules, TSides);

// The profit share of each labour is P % of it, rounded once from the exact
// product, halves to even; the overhead is the rest.
TYPED_TEST(SharedPricingRules, LaborProfitShare)
{
    struct Case {
        double percent;
        const char* labor;
        const char* profit;
        const char* overhead;
    };
    const Case cases[] = {
        {30, "0.0005", "0.0002", "0.0003"}, // 0.00015
        {30, "0.0025", "0.0008", "0.0017"}, // 0.00075
        {30, "-0.0005", "-0.0002", "-0.0003"},
        {20, "50.00", "10.00", "40.00"},
        {12.5, "0.0001", "0", "0.0001"},    // 0.0000125
        {0, "123.4567", "0", "123.4567"},
    };
    for (const Case& c : cases) {
        this->Side.SetProfitLaborPercent(c.percent);
        IkvHardNumbers* h = this->Side.NewBreakdown();
        h->SetDesignLabor(C(c.labor));
        h->SetProductionLabor(C(c.labor));
        EXPECT_EQ(h->ProfitDesignLabor(), C(c.profit)) << c.labor << " at " << c.percent;
        EXPECT_EQ(h->ProfitProductionLabor(), C(c.profit)) << c.labor << " at " << c.percent;
        EXPECT_EQ(h->OverheadDesignLabor(), C(c.overhead)) << c.labor << " at " << c.percent;
        EXPECT_EQ(h->OverheadProductionLabor(), C(c.overhead)) << c.labor << " at " << c.percent;
    }
}

// Profit / (expense + profit) as a whole percent: halves to even, never
// below 0, 0 for a price of 0, and held at the largest 32-bit value where
// a price of a ten-thousandth stands against a huge profit.
TYPED_TEST(SharedPricingRules, ProfitPercentage)
{
    struct Case {
        const char* cost;
        const char* markup;
        qint32 expected;
    };
    constexpr qint32 largest = std::numeric_limits<qint32>::max();
    const Case cases[] = {
        {"7", "1", 12}, // 12.5
        {"5", "1", 17}, // 16.67
        {"0", "0", 0},
        {"10", "-4", 0},
        {"-900000000000000", "900000000000000.0001", largest},
        {"900000000000000.0001", "-900000000000000", 0},
        {"922337203685477.5807", "922337203685477.5807", 50}, // the price is beyond the amounts' range
    };
    this->Side.SetProfitLaborPercent(0);
    for (const Case& c : cases) {
        IkvHardNumbers* h = this->Side.NewBreakdown();
        h->SetMaterialCost(C(c.cost));
        h->SetMaterialMarkup(C(c.markup));
        EXPECT_EQ(h->ProfitPercentage(), c.expected) << c.cost << " + " << c.markup;
        EXPECT_EQ(h->ExpensePercentage(), 100 - c.expected) << c.cost << " + " << c.markup;
    }
}

// Steps of whole pieces, truncated, up to the ceiling. A quantity that is
// whole in decimal keeps its last piece (0.3 / 0.1 is 2.9999999999999996);
// a negative quantity takes the discount of its magnitude.
TYPED_TEST(SharedPricingRules, QuantityDiscountPercent)
{
    struct Case {
        double quantity;
        double perStep;
        qint32 pieces;
        double max;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {3, 5, 4, 12, 0},
        {8, 5, 4, 12, 10},
        {20, 5, 4, 12, 12},
        {0.3 / 0.1, 5, 3, 25, 5},
        {0.6 * 10, 5, 4, 25, 5},
        {2.9, 5, 1, 25, 10},
        {5.9999, 5, 3, 25, 5},
        {-12, 5, 5, 25, 10},
        {-0.3 / 0.1, 5, 3, 25, 5},
        {-1, 5, 1, 25, 0},
        {1.00005, 5, 1, 25, 0},
        {2, 5, 1, 25, 10},
        {2, 5, 0, 25, 0},
        {50, 5, -5, 25, 0},
        {1e300, 5, 1, 25, 25},
        {inf, 5, 1, 25, 0},
        {std::nan(""), 5, 1, 25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(this->Side.DiscountPercent(c.quantity, c.perStep, c.pieces, c.max), c.expected)
            << c.quantity << " at " << c.perStep << " % per " << c.pieces;
}

} // namespace
