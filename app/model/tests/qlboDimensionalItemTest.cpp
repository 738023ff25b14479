// Materials sold by length, area, volume and coverage, and garments: their
// units, their cost and price per unit, and the interfaces plug-ins read.
#include "ItemsTestSupport.h"
#include "qlboErrors.h"
#include "qlboGarment.h"
#include "qlboLiquidItem.h"
#include "qlboOneDimensionalItem.h"
#include "qlboThreeDimensionalItem.h"
#include "qlboTwoDimensionalItem.h"

namespace {

// Returns the message with which CostPer refuses a unit, or an empty string if it accepts it. Only
// EQLboError is caught; any other exception leaves the helper and fails the test. Assertions are
// therefore read through AssertionMessage instead.
QString RefusedUnit(TQLboDimensionalItem* aItem, TQLUnit aUnit)
{
    try {
        aItem->CostPer(aUnit);
    } catch (const EQLboError& e) {
        return e.Message();
    }
    return {};
}

// Length, area and block items share this text, so it names the common class and not the kind that
// was asked.
const QString kInvalidUnit = QStringLiteral("Invalid unit of measure passed to TQLboDimensionalItem.CostPer");

} // namespace

TEST(QLboDimensionalItem, SheetSoldByArea)
{
    // 48 x 96 inches are 4,608 square inches, or 32 square feet, so a cost of 32 makes exactly 1
    // per square foot.
    auto sheet = NewObject<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
    EXPECT_EQ(sheet->ListID(), QStringLiteral("TwoDimensionalItems_AcctLink"));
    sheet->SetDimensions(48, 96, euInches, euInches);
    sheet->SetCost(Money("32"));
    EXPECT_DOUBLE_EQ(sheet->Area(euSqFeet), 32);
    EXPECT_DOUBLE_EQ(sheet->TotalSquareUnits(euSqInches), 4608);
    EXPECT_DOUBLE_EQ(sheet->CostPer(euSqFeet), 1.0);
    // No markup is set in this file, and the price per unit comes out at twice the cost. The roll,
    // the paint and the interface checks below show the same factor.
    EXPECT_DOUBLE_EQ(sheet->TotalPer(euSqFeet), 2.0);
    // One square metre is about 10.7639 square feet, at 1 each.
    EXPECT_NEAR(sheet->CostPer(euSqMeters), 10.7639104, 1e-7);
    EXPECT_EQ(RefusedUnit(sheet.Get(), euFeet), kInvalidUnit);
    EXPECT_THROW(sheet->TotalPer(euFeet), EQLboError);
    // Area reports a wrong unit as an assertion with its own text, while CostPer and TotalPer
    // raise EQLboError. Callers that catch only one kind miss the other.
    EXPECT_EQ(AssertionMessage([&] { sheet->Area(euCubicFeet); }),
              QStringLiteral("Invalid unit passed to TwoDimensionalItem.Area"));
    // Sides take length units only; an area unit for a side is refused with the general assertion
    // text.
    EXPECT_EQ(AssertionMessage([&] { sheet->SetDimensions(1, 2, euSqInches, euInches); }),
              QStringLiteral("Assertion failure"));

    // Metric sides: the height's flags decide the units; the cost still
    // works through inches.
    sheet->SetDimensions(1, 2, euMeters, euMeters);
    EXPECT_NEAR(sheet->Area(euSqMeters), 2, 1e-12);
    sheet->Height()->SetAllowEnglish(false);
    EXPECT_FALSE(sheet->ValidUnits().Contains(euSqFeet));
    EXPECT_EQ(RefusedUnit(sheet.Get(), euSqFeet), kInvalidUnit);
    // ... so a height without English units gives no area and no cost.
    EXPECT_FALSE(AssertionMessage([&] { sheet->CostPer(euSqMeters); }).isEmpty());

    // A sheet without area costs nothing per unit.
    auto empty = NewObject<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
    // This sheet has a cost but was never given dimensions, so the division by its area has to be
    // avoided.
    empty->SetCost(Money("5"));
    EXPECT_EQ(empty->CostPer(euSqFeet), 0);
}

TEST(QLboDimensionalItem, LengthAndBlock)
{
    // Ten feet for 5 cost 0.5 a foot. A yard costs 1.5 and sells for twice that, 3.
    auto roll = NewObject<TQLboOneDimensionalItem>("TQLboOneDimensionalItem");
    EXPECT_EQ(roll->ListID(), QStringLiteral("OneDimensionalItems_AcctLink"));
    roll->Length()->SetMeasurement(10, euFeet);
    roll->SetCost(Money("5"));
    EXPECT_DOUBLE_EQ(roll->CostPer(euFeet), 0.5);
    // The exact figure is 0.041667; the tolerance also admits one rounded to four decimals.
    EXPECT_NEAR(roll->CostPer(euInches), 0.0417, 0.0001);
    EXPECT_DOUBLE_EQ(roll->TotalPer(euYards), 3);
    // Width and length of a roll are one object, so a measurement set through one is seen through
    // the other.
    EXPECT_EQ(roll->GetWidth(), roll->Length());
    EXPECT_EQ(RefusedUnit(roll.Get(), euSqFeet), kInvalidUnit);
    // A roll without length gives 0 per unit instead of dividing by zero, although its cost is
    // still 5.
    roll->Length()->SetValue(0);
    EXPECT_EQ(roll->CostPer(euFeet), 0);

    // Three sides of one foot, each in another unit: 12 inches and 30.48 centimetres equal a foot.
    // A side taken without conversion would spoil the 1,728 cubic inches, and with them the cost
    // of 17.28 / 1,728 = 0.01.
    auto block = NewObject<TQLboThreeDimensionalItem>("TQLboThreeDimensionalItem");
    // A block has no list of its own, unlike the sheet and the roll.
    EXPECT_TRUE(block->ListID().isEmpty());
    block->Height()->SetMeasurement(1, euFeet);
    block->Width()->SetMeasurement(12, euInches);
    block->Depth()->SetMeasurement(30.48, euCentimeters);
    block->SetCost(Money("17.28"));
    EXPECT_NEAR(block->CubicVolume(euCubicInches), 1728, 1e-9);
    EXPECT_NEAR(block->CostPer(euCubicInches), 0.01, 1e-12);
    EXPECT_NEAR(block->CostPer(euCubicFeet), 17.28, 1e-9);
    EXPECT_EQ(AssertionMessage([&] { block->CubicVolume(euSqFeet); }),
              QStringLiteral("Invalid unit passed to ThreeDimensionalItem.Volume"));
    EXPECT_EQ(RefusedUnit(block.Get(), euFeet), kInvalidUnit);
}

// The plug-ins see each kind through its own interface only.
TEST(QLboDimensionalItem, InterfacesOfTheKinds)
{
    auto roll = NewObject<TQLboOneDimensionalItem>("TQLboOneDimensionalItem");
    auto sheet = NewObject<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
    auto block = NewObject<TQLboThreeDimensionalItem>("TQLboThreeDimensionalItem");
    // A query for an interface the item does not offer gives an empty pointer, so a caller has to
    // test the result before using it.
    EXPECT_TRUE(qlQueryBo<IkvOneDimensionalItem>(roll.Get()));
    EXPECT_FALSE(qlQueryBo<IkvThreeDimensionalItem>(roll.Get()));
    EXPECT_TRUE(qlQueryBo<IkvThreeDimensionalItem>(block.Get()));
    EXPECT_FALSE(qlQueryBo<IkvOneDimensionalItem>(block.Get()));
    EXPECT_FALSE(qlQueryBo<IkvTwoDimensionalItem>(roll.Get()));

    // 2 x 3 feet are 6 square feet; 12 / 6 = 2 for the cost, and 4 for the price.
    sheet->SetDimensions(2, 3, euFeet, euFeet);
    sheet->SetCost(Money("12"));
    auto intf = qlQueryBo<IkvTwoDimensionalItem>(sheet.Get());
    ASSERT_TRUE(intf);
    EXPECT_DOUBLE_EQ(intf->GetWidth_()->ValueAsUnit(euInches), 24);
    EXPECT_DOUBLE_EQ(intf->CostPer(euSqFeet), 2);
    EXPECT_DOUBLE_EQ(intf->TotalPer(euSqFeet), 4);
    EXPECT_TRUE(intf->ValidUnits().Contains(euSqMeters));
    // Set through the interface and read from the item: both work on the same state, not on a
    // copy.
    intf->SetAutoEnterSize(true);
    EXPECT_TRUE(sheet->GetAutoEnterSize());
    // Besides its own interface, a block answers to the general one, through which a caller can
    // ask for valid units without knowing the kind.
    auto dimensional = qlQueryBo<IkvDimensionalItem>(block.Get());
    ASSERT_TRUE(dimensional);
    EXPECT_TRUE(dimensional->ValidUnits().Contains(euCubicYards));
}

TEST(QLboLiquidItem, VolumeAndCoverage)
{
    // A gallon is 128 ounces and covers 400 square feet. 144 square inches are one square foot,
    // which takes 128 / 400 = 0.32 ounces. The cost of 40 is spread over either measure: 40 / 128
    // = 0.3125 an ounce, 40 / 400 = 0.1 a square foot.
    auto paint = NewObject<TQLboLiquidItem>("TQLboLiquidItem");
    paint->GetVolume()->SetMeasurement(1, euGallons);
    paint->Coverage()->SetMeasurement(400, euSqFeet);
    paint->SetCost(Money("40"));
    EXPECT_NEAR(paint->OzForSqIn(144), 0.32, 1e-9);
    EXPECT_DOUBLE_EQ(paint->CostPer(euGallons), 40);
    EXPECT_NEAR(paint->CostPer(euOunces), 0.3125, 1e-8);
    EXPECT_DOUBLE_EQ(paint->CostPer(euSqFeet), 0.1);
    EXPECT_DOUBLE_EQ(paint->TotalPer(euSqFeet), 0.2);
    // A liquid takes volume and area units, but not lengths. It refuses with an assertion and its
    // own text, not with kInvalidUnit.
    EXPECT_EQ(AssertionMessage([&] { paint->CostPer(euFeet); }),
              QStringLiteral("Invalid Unit Type in TQLboLiquidItem.CostPer"));

    auto intf = qlQueryBo<IkvLiquidItem>(paint.Get());
    ASSERT_TRUE(intf);
    EXPECT_DOUBLE_EQ(intf->GetCoverage_()->ValueAsUnit(euSqFeet), 400);
    EXPECT_DOUBLE_EQ(intf->CostPer(euGallons), 40);

    // No coverage, no volume: nothing to divide by gives 0.
    paint->Coverage()->SetValue(0);
    // The volume is still one gallon here, so these two zeros come from the missing coverage
    // alone; the volume is cleared only afterwards.
    EXPECT_EQ(paint->OzForSqIn(144), 0);
    EXPECT_EQ(paint->CostPer(euSqFeet), 0);
    paint->GetVolume()->SetValue(0);
    EXPECT_EQ(paint->CostPer(euGallons), 0);
}

TEST(QLboGarment, NeedsAnImageArea)
{
    // Name and list are filled in first, so the missing image area is the only complaint left. The
    // whole list is compared, and any further message would fail the test.
    auto shirt = NewObject<TQLboGarment>("TQLboGarment");
    shirt->SetUniqueListName(QStringLiteral("Tee"));
    shirt->SetListID(QStringLiteral("Garments"));
    EXPECT_FALSE(shirt->IsValid());
    EXPECT_EQ(shirt->ValidationResults(), QStringList{QStringLiteral("There must be at least one image area defined")});

    auto front = NewObject<TQLboGarmentImageArea>("TQLboGarmentImageArea");
    front->SetDescription(QStringLiteral("Front"));
    front->Width()->SetMeasurement(12, euInches);
    front->Height()->SetMeasurement(14, euInches);
    // Adding returns the index of the new area, and this one area is enough to make the garment
    // valid.
    EXPECT_EQ(shirt->AddImageArea(front.Get()), 0);
    EXPECT_TRUE(shirt->IsValid());

    auto intf = qlQueryBo<IkvGarment>(shirt.Get());
    ASSERT_TRUE(intf);
    // ASSERT stops the test here if the count is wrong, before index 0 is read.
    ASSERT_EQ(intf->GetImageAreaCount(), 1);
    auto area = intf->_GetImageAreas(0);
    EXPECT_EQ(area->GetDescription(), QStringLiteral("Front"));
    // The height was entered as 14 inches and is read in feet, so the interface hands out a
    // measurement that converts, not a bare number.
    EXPECT_DOUBLE_EQ(area->_GetHeight()->ValueAsUnit(euFeet), 14.0 / 12);
    // Removal returns the index the area had; after that, looking it up gives -1.
    EXPECT_EQ(shirt->RemoveImageArea(front.Get()), 0);
    EXPECT_EQ(shirt->IndexOfImageArea(front.Get()), -1);
}
