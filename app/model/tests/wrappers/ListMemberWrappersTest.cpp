// The wrappers through which plug-ins work with the host's list members,
// bound to the model's real items, rates and machines: what they pass
// through, the extras they keep in the member, and a store that reaches
// the database.
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "PersistentXML.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "TestHost.h"
#include "kvPluginListMembers.h"
#include "kvPluginObject.h"
#include "qlboGarment.h"
#include "qlboLiquidItem.h"
#include "qlboMachine.h"
#include "qlboOneDimensionalItem.h"
#include "qlboTwoDimensionalItem.h"

namespace {

class WrapperTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
    }
    void TearDown() override
    {
        QuillmodsFinalize();
        QuillaryModelFinalize();
        QuillbaseFinalize();
    }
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
    auto w = New<T>(aClass);
    w->SetListName(aListName);
    w->SetListMemberID(aID);
    return w;
}

class ListMemberWrappers : public ModelDbTest
{
protected:
    THostScope Host;
};

} // namespace

TEST_P(ListMemberWrappers, AVinylOnARealSheet)
{
    const QString vinyls = QStringLiteral("Vinyls");
    auto sheet = New<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
    sheet->SetListID(vinyls);
    sheet->SetUniqueListName(QStringLiteral("Gloss white"));
    sheet->SetDimensions(24, 10, euInches, euYards);
    sheet->SetCost(Money("30"));
    sheet->StoreMe();
    const QString id = sheet->Id();
    Serve(*Host, sheet.Get());

    auto vinyl = Wrapper<TkvpboVinyl>("TkvpboVinyl", vinyls, id);
    ASSERT_FALSE(vinyl->IsNew());
    EXPECT_EQ(vinyl->UniqueListName(), QStringLiteral("Gloss white"));
    EXPECT_DOUBLE_EQ(vinyl->Area(euSqFeet), 60);
    EXPECT_EQ(vinyl->ShortDimensionLength(), 24);
    EXPECT_EQ(vinyl->ShortDimensionUnits(), euInches);
    EXPECT_EQ(vinyl->LongDimensionLength(), 10);
    EXPECT_EQ(vinyl->LongDimensionUnits(), euYards);
    EXPECT_DOUBLE_EQ(vinyl->CostPer(euSqFeet), 0.5);
    EXPECT_DOUBLE_EQ(vinyl->TotalPer(euSqFeet), 1);
    EXPECT_EQ(vinyl->MarkupPercentage(), 100);

    // A cost written through the wrapper recalculates the real material.
    vinyl->SetCost(Money("45"));
    EXPECT_EQ(sheet->Total(), Money("90"));
    vinyl->SetColors(3);
    vinyl->SetPluginDataObject(TPersistentXML::ObjectToXML(vinyl.Get()));
    vinyl->StoreMe();

    // Read back from the database, the member brings the extras along.
    vinyl = {};
    sheet = {};
    Host->Lists.clear();
    auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboTwoDimensionalItem"), id);
    auto* back = dynamic_cast<TQLboTwoDimensionalItem*>(stored.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Cost(), Money("45"));
    EXPECT_EQ(back->Total(), Money("90"));
    Serve(*Host, back);
    auto again = Wrapper<TkvpboVinyl>("TkvpboVinyl", vinyls, id);
    EXPECT_EQ(again->Colors(), 3);
    EXPECT_EQ(again->Total(), Money("90"));
}

INSTANTIATE_BOTH_ENGINES(ListMemberWrappers);

// Each typed wrapper reaches its own kind of member, and only that kind.
TEST(ListMemberWrapperKinds, RatesMachinesAndMaterials)
{
    THostScope host;
    auto rate = New<TQLboLaborRate>("TQLboLaborRate");
    rate->SetRate(45, briHour);
    rate->SetIsDesignRate(true);
    Serve(*host, rate.Get());
    auto rateWrapper = Wrapper<TkvpboLaborRate>("TkvpboLaborRate", rate->ListID(), rate->Id());
    EXPECT_EQ(rateWrapper->RatePerMinute(), Money("0.75"));
    EXPECT_TRUE(rateWrapper->IsADesignRate());

    auto printer = New<TQLboMachine>("TQLboMachine");
    printer->SetListID(QStringLiteral("WideFormatPrinters"));
    printer->SetLaborRate(rate.Get());
    Serve(*host, printer.Get());
    auto printerWrapper = New<TkvpboPrinter>("TkvpboPrinter");
    printerWrapper->SetListMemberID(printer->Id());
    ASSERT_TRUE(printerWrapper->Machine());
    EXPECT_EQ(printerWrapper->Machine()->_GetLaborRate()->GetRatePerHour(), Money("45"));

    auto roll = New<TQLboOneDimensionalItem>("TQLboOneDimensionalItem");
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

    auto ink = New<TQLboLiquidItem>("TQLboLiquidItem");
    ink->SetListID(QStringLiteral("Inks"));
    ink->GetVolume()->SetMeasurement(1, euLiters);
    ink->SetCost(Money("120"));
    Serve(*host, ink.Get());
    auto inkWrapper = Wrapper<TkvpboLiquidItem>("TkvpboLiquidItem", ink->ListID(), ink->Id());
    EXPECT_DOUBLE_EQ(inkWrapper->CostPer(euMilliliters), 0.12);
    EXPECT_DOUBLE_EQ(inkWrapper->Volume()->ValueAsUnit(euMilliliters), 1000);

    auto shirt = New<TQLboGarment>("TQLboGarment");
    shirt->SetListID(QStringLiteral("Garments"));
    shirt->AddImageArea(New<TQLboGarmentImageArea>("TQLboGarmentImageArea").Get());
    Serve(*host, shirt.Get());
    auto shirtWrapper = Wrapper<TkvpboGarment>("TkvpboGarment", shirt->ListID(), shirt->Id());
    ASSERT_TRUE(shirtWrapper->Garment());
    EXPECT_EQ(shirtWrapper->Garment()->GetImageAreaCount(), 1);
}
