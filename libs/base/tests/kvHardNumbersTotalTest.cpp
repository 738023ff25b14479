#include "kvIntf.h"
#include "kvUtils.h"

#include <gtest/gtest.h>

namespace {

// A breakdown held in plain fields; it lives on the stack, so it does not count.
class TFixedHardNumbers : public IkvHardNumbers
{
public:
    Currency Design, JobDisc, Margin, Market, Material, Markup, Overridden, Production, QuanDisc, Workload, Misc;

    bool QueryInterface(const QUuid&, void** aObj) override
    {
        *aObj = nullptr;
        return false;
    }
    int AddRef() override { return -1; }
    int Release() override { return -1; }
    Currency GetDesignLabor() override { return Design; }
    Currency GetJobDiscount() override { return JobDisc; }
    Currency GetMarginAdjustment() override { return Margin; }
    Currency GetMarketLevelAdjustment() override { return Market; }
    Currency GetMaterialCost() override { return Material; }
    Currency GetMaterialMarkup() override { return Markup; }
    Currency GetOverriddenPriceAdjustment() override { return Overridden; }
    Currency GetProductionLabor() override { return Production; }
    Currency GetQuantityDiscount() override { return QuanDisc; }
    Currency GetShopWorkloadAdjustment() override { return Workload; }
    void SetDesignLabor(Currency v) override { Design = v; }
    void SetJobDiscount(Currency v) override { JobDisc = v; }
    void SetMarginAdjustment(Currency v) override { Margin = v; }
    void SetMarketLevelAdjustment(Currency v) override { Market = v; }
    void SetMaterialCost(Currency v) override { Material = v; }
    void SetMaterialMarkup(Currency v) override { Markup = v; }
    void SetOverriddenPriceAdjustment(Currency v) override { Overridden = v; }
    void SetProductionLabor(Currency v) override { Production = v; }
    void SetQuantityDiscount(Currency v) override { QuanDisc = v; }
    void SetShopWorkloadAdjustment(Currency v) override { Workload = v; }
    void Add(IkvHardNumbers*) override {}
    Currency OverheadDesignLabor() override { return {}; }
    Currency OverheadProductionLabor() override { return {}; }
    Currency ProfitDesignLabor() override { return {}; }
    Currency ProfitProductionLabor() override { return {}; }
    Currency ProfitAmount() override { return {}; }
    Currency ExpenseAmount() override { return {}; }
    qint32 ProfitPercentage() override { return 0; }
    qint32 ExpensePercentage() override { return 0; }
    Currency GetMiscAdjustments() override { return Misc; }
    bool IsProfitable() override { return true; }
    void SetMiscAdjustments(Currency v) override { Misc = v; }
};

} // namespace

TEST(kvHardNumbersTotal, SumsTheTenAmountsButNotTheMiscAdjustments)
{
    TFixedHardNumbers h;
    h.Misc = Currency::FromUnits(500);
    EXPECT_EQ(kvHardNumbersTotal(&h), Currency());

    // Distinct powers of two show that each amount is counted exactly once.
    Currency* amounts[] = {&h.Design, &h.JobDisc, &h.Margin, &h.Market, &h.Material,
                           &h.Markup, &h.Overridden, &h.Production, &h.QuanDisc, &h.Workload};
    qint64 expected = 0;
    for (int i = 0; i < 10; ++i) {
        *amounts[i] = Currency::FromRaw(qint64(1) << i);
        expected += qint64(1) << i;
    }
    h.QuanDisc = -h.QuanDisc;
    expected -= 2 * (qint64(1) << 8);
    EXPECT_EQ(kvHardNumbersTotal(&h).Raw(), expected);
    EXPECT_EQ(kvHardNumbersTotal(nullptr), Currency());
}
