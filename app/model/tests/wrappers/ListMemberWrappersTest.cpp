// The wrappers through which plug-ins work with the host's list members,
// bound to the model's real items, rates and machines: each typed wrapper
// reaches its own kind of member. (A wrapper on a stored member, served by
// the real host services, is tested with the editing library.)
#include "ItemsTestSupport.h"
#include "QuillaryModel.h"
#include "Quillmods.h"
#include "TestHost.h"
#include "kvPluginListMembers.h"
#include "kvPluginObject.h"
#include "qlboGarment.h"
#include "qlboLiquidItem.h"
#include "qlboMachine.h"
#include "qlboOneDimensionalItem.h"

#include <optional>

namespace {

class WrapperTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryModelLibrary, QuillmodsLibrary});
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new WrapperTestEnvironment);

// The host's lists hold the real members.
void Serve(TTestHost& aHost, TQLboListMember* aMember)
{
    aHost.Lists[aMember->ListID()][aMember->Id()] = qlQueryBo<IkvListMember>(aMember);
}

template <class T>
TObjectRef<T> Wrapper(const char* aClass, const QString& aListName, const QString& aID)
{
    auto w = NewObject<T>(aClass);
    w->SetListName(aListName);
    w->SetListMemberID(aID);
    return w;
}

} // namespace

// Each typed wrapper reaches its own kind of member, and only that kind.
TEST(ListMemberWrapperKinds, RatesMachinesAndMaterials)
{
    THostScope host;
    auto rate = NewObject<TQLboLaborRate>("TQLboLaborRate");
    rate->SetRate(45, briHour);
    rate->SetIsDesignRate(true);
    Serve(*host, rate.Get());
    auto rateWrapper = Wrapper<TkvpboLaborRate>("TkvpboLaborRate", rate->ListID(), rate->Id());
    EXPECT_EQ(rateWrapper->RatePerMinute(), Money("0.75"));
    EXPECT_TRUE(rateWrapper->IsADesignRate());

    auto printer = NewObject<TQLboMachine>("TQLboMachine");
    printer->SetListID(QStringLiteral("WideFormatPrinters"));
    printer->SetLaborRate(rate.Get());
    Serve(*host, printer.Get());
    auto printerWrapper = NewObject<TkvpboPrinter>("TkvpboPrinter");
    printerWrapper->SetListMemberID(printer->Id());
    ASSERT_TRUE(printerWrapper->Machine());
    EXPECT_EQ(printerWrapper->Machine()->_GetLaborRate()->GetRatePerHour(), Money("45"));

    auto roll = NewObject<TQLboOneDimensionalItem>("TQLboOneDimensionalItem");
    roll->Length()->SetMeasurement(50, euYards);
    roll->SetCost(Money("75"));
    Serve(*host, roll.Get());
    auto rollWrapper = Wrapper<TkvpboOneDimensionalItem>("TkvpboOneDimensionalItem", roll->ListID(), roll->Id());
    EXPECT_DOUBLE_EQ(rollWrapper->Length()->ValueAsUnit(euFeet), 150);
    EXPECT_DOUBLE_EQ(rollWrapper->CostPer(euFeet), 0.5);
    // A block wrapper on a roll finds no block.
    auto blockWrapper =
        Wrapper<TkvpboThreeDimensionalItem>("TkvpboThreeDimensionalItem", roll->ListID(), roll->Id());
    EXPECT_FALSE(blockWrapper->ThreeDimensionalItem());
    EXPECT_THROW(blockWrapper->Depth(), EkvAssertionFailed);

    auto ink = NewObject<TQLboLiquidItem>("TQLboLiquidItem");
    ink->SetListID(QStringLiteral("Inks"));
    ink->GetVolume()->SetMeasurement(1, euLiters);
    ink->SetCost(Money("120"));
    Serve(*host, ink.Get());
    auto inkWrapper = Wrapper<TkvpboLiquidItem>("TkvpboLiquidItem", ink->ListID(), ink->Id());
    EXPECT_DOUBLE_EQ(inkWrapper->CostPer(euMilliliters), 0.12);
    EXPECT_DOUBLE_EQ(inkWrapper->Volume()->ValueAsUnit(euMilliliters), 1000);

    auto shirt = NewObject<TQLboGarment>("TQLboGarment");
    shirt->SetListID(QStringLiteral("Garments"));
    shirt->AddImageArea(NewObject<TQLboGarmentImageArea>("TQLboGarmentImageArea").Get());
    Serve(*host, shirt.Get());
    auto shirtWrapper = Wrapper<TkvpboGarment>("TkvpboGarment", shirt->ListID(), shirt->Id());
    ASSERT_TRUE(shirtWrapper->Garment());
    EXPECT_EQ(shirtWrapper->Garment()->GetImageAreaCount(), 1);
}
