// A pricing plug-in's line item writing its cost breakdown into a document
// line's hard numbers, and the line and its group taking the price. The
// environment of the program also adds the Fundamod classes, whose
// worksheet the shared hourly-rate tests compare with the program's.
#include "NewObject.h"
#include "PersistentModel.h"
#include "QuillaryModel.h"
#include "Quillmods.h"
#include "TestSupport.h"
#include "kvFundamodModel.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

class PluginLineItemEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryModelLibrary, QuillmodsLibrary});
        RegisterTestClasses();
        FundamodModelRegister();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gPluginLineItemEnvironment = ::testing::AddGlobalTestEnvironment(new PluginLineItemEnvironment);

TEST(PluginLineItem, WritesItsBreakdownIntoTheDocumentLine)
{
    THostScope host;
    host->AddLaborRates(C("0.75"), C("0.75"));
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetQuantityDiscount(nullptr);
    group->SetIsGroupItem(true);
    group->AddLineItem(line.Get());

    // The plug-in prices through the line's contract, as the host hands it
    // over: materials 12.3456 / 30.1234, 45 and 60 minutes at 0.75.
    TkvIntfPtr<IkvLineItem> contract = qlQueryBo<IkvLineItem>(line.Get());
    ASSERT_TRUE(contract);
    auto priced = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    priced->SetHardNumbers(contract->_GetHardNumbers().Get());
    priced->RecalculateOff();
    priced->SetMatCost(C("12.3456"));
    priced->SetMatTotal(C("30.1234"));
    priced->SetDesignMinutes(45);
    priced->SetProductionMinutes(60);
    priced->SetQuantity(2);
    priced->RecalculateOn();
    priced->Recalculate();

    contract->RecalculateOff();
    contract->SetQuantity(priced->Quantity());
    contract->SetNonDiscountedEachPrice(priced->NonDiscountedEachPrice());
    contract->SetEach(priced->Each());
    contract->RecalculateOn();
    line->Recalculate();

    TQLboHardNumbers* h = line->HardNumbers();
    EXPECT_EQ(h->GetMaterialCost(), C("12.35"));
    EXPECT_EQ(h->GetMaterialMarkup(), C("17.77"));
    EXPECT_EQ(h->GetDesignLabor(), C("33.75"));
    EXPECT_EQ(h->GetProductionLabor(), C("45.00"));
    EXPECT_EQ(line->Total(), priced->Total());
    EXPECT_EQ(BreakdownSum(h), line->Total());
    EXPECT_GT(h->ProfitPercentage(), 0);

    // The group sums the breakdowns of its lines, times its quantity.
    group->SetQuantity(3);
    EXPECT_EQ(group->Total(), line->Total() * qint64(3));
    EXPECT_EQ(group->HardNumbers()->GetDesignLabor(), C("101.25"));
    EXPECT_EQ(BreakdownSum(group->HardNumbers()), group->Total());
}

TEST(PluginLineItem, EmptyBreakdownHasNoProfitShare)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    EXPECT_EQ(line->HardNumbers()->ProfitPercentage(), 0);
}

} // namespace
