// The vehicle's surfaces in whole square inches and the dimensions its body
// style gives it.
#include "kvAutofoilVehicle.h"

#include "NewObject.h"
#include "kvPluginObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TObjectRef<TkvpboVehicle> NewVehicle()
{
    return NewObject<TkvpboVehicle>("TkvpboVehicle");
}

TEST(AutofoilVehicle, TheDefaultVehicleHasTwoSidesAndARearButNoHoodOrRoof)
{
    auto vehicle = NewVehicle();
    EXPECT_EQ(vehicle->BodyStyle(), bsNone);
    EXPECT_EQ(vehicle->Units(), euInches);
    // 150 x 50 a side, 80 x 50 the rear.
    EXPECT_EQ(vehicle->DSPanelSqIn(), 7500);
    EXPECT_EQ(vehicle->PSPanelSqIn(), 7500);
    EXPECT_EQ(vehicle->RearPanelSqIn(), 4000);
    EXPECT_EQ(vehicle->DSWindowSqIn(), 0);
    EXPECT_EQ(vehicle->HoodSqIn(), 0);
    EXPECT_EQ(vehicle->RoofSqIn(), 0);
}

TEST(AutofoilVehicle, AsAWagonItGainsHoodRoofAndWindows)
{
    auto vehicle = NewVehicle();
    vehicle->SetBodyStyle(bsWagon);
    vehicle->UpdateDimensionsForBodyStyle();
    EXPECT_EQ(vehicle->HoodLength(), 45);  // 150 x 0.3
    EXPECT_EQ(vehicle->RoofLength(), 105); // 150 x 0.7
    EXPECT_EQ(vehicle->DSWindowSqIn(), 4875); // 65 % of 7,500
    EXPECT_EQ(vehicle->DSPanelSqIn(), 2625);
    EXPECT_EQ(vehicle->PSWindowSqIn(), 4875);
    EXPECT_EQ(vehicle->RearWindowSqIn(), 2000); // 50 % of 4,000
    EXPECT_EQ(vehicle->RearPanelSqIn(), 2000);
    EXPECT_EQ(vehicle->HoodSqIn(), 80 * 45);
    EXPECT_EQ(vehicle->RoofSqIn(), 80 * 105);
    EXPECT_EQ(vehicle->CompoundCurves(), ccMedium);
}

TEST(AutofoilVehicle, EachBodyStyleSetsHoodRoofWindowsAndDifficulty)
{
    struct TRow
    {
        TkvBodyStyle Style;
        double Hood, Roof;
        qint32 DS, PS, Rear;
        TkvRivets Rivets;
        TkvCorrugation Corrugation;
        TkvCompoundCurves Curves;
    };
    // A length of 207: 0.3 of it is 62.1, 0.25 is 51.75, 0.2 is 41.4, 0.7 is
    // 144.9, 0.15 is 31.05, 0.85 is 175.95, 0.95 is 196.65; half of it,
    // 103.5, rounds to the even 104.
    const TRow rows[] = {
        {bsCoupe, 62, 62, 25, 25, 50, rNone, cNone, ccMedium},
        {bsWagon, 62, 145, 65, 65, 50, rNone, cNone, ccMedium},
        {bsPickup, 52, 41, 20, 20, 50, rNone, cNone, ccMedium},
        {bsPickupExtended, 52, 62, 20, 30, 50, rNone, cNone, ccMedium},
        {bsVan, 31, 176, 50, 50, 50, rNone, cNone, ccEasy},
        {bsBox, 104, 197, 0, 0, 0, rSome, cSome, ccEasy},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(int(row.Style));
        auto vehicle = NewVehicle();
        vehicle->SetLength(207);
        vehicle->SetBodyStyle(row.Style);
        vehicle->UpdateDimensionsForBodyStyle();
        EXPECT_EQ(vehicle->HoodLength(), row.Hood);
        EXPECT_EQ(vehicle->RoofLength(), row.Roof);
        EXPECT_EQ(vehicle->DSWindowPercent(), row.DS);
        EXPECT_EQ(vehicle->PSWindowPercent(), row.PS);
        EXPECT_EQ(vehicle->RearWindowPercent(), row.Rear);
        EXPECT_EQ(vehicle->Rivets(), row.Rivets);
        EXPECT_EQ(vehicle->Corrugation(), row.Corrugation);
        EXPECT_EQ(vehicle->CompoundCurves(), row.Curves);
    }
}

TEST(AutofoilVehicle, HoodAndRoofLengthsThatAreHalvesGoToTheEvenNeighbour)
{
    struct TTie
    {
        TkvBodyStyle Style;
        double Length;
        double Hood, Roof;
    };
    const TTie ties[] = {
        {bsCoupe, 255, 76, 76},          // 76.5 and 76.5
        {bsPickupExtended, 255, 64, 76}, // 63.75; 255 x 0.2 x 1.5 = 76.5, as the coupe's roof
        {bsPickupExtended, 15, 4, 4},    // 3.75; 4.5
        {bsWagon, 45, 14, 32},           // 13.5; 31.5
        {bsPickup, 210, 52, 42},         // 52.5; 42
        {bsPickup, 12.5, 3, 2},          // 3.125; 2.5
        {bsVan, 170, 26, 144},           // 25.5; 144.5
        {bsBox, 15, 8, 14},              // 7.5; 14.25
    };
    for (const TTie& tie : ties) {
        SCOPED_TRACE(testing::Message() << int(tie.Style) << " at " << tie.Length);
        auto vehicle = NewVehicle();
        vehicle->SetLength(tie.Length);
        vehicle->SetBodyStyle(tie.Style);
        vehicle->UpdateDimensionsForBodyStyle();
        EXPECT_EQ(vehicle->HoodLength(), tie.Hood);
        EXPECT_EQ(vehicle->RoofLength(), tie.Roof);
    }
}

TEST(AutofoilVehicle, AShareIsRoundedOnceFromTheDecimalDigitsOfBoth)
{
    struct TCase
    {
        double Value;
        double Percent;
        qint32 Rounded;
    };
    const TCase cases[] = {
        {255, 30, 76}, {257, 30, 77}, {0.1, 30, 0}, {1.5, 30, 0}, {1.7, 30, 1}, {-255, 30, -76}, {-45, 70, -32},
        {0, 95, 0}, {1e-300, 95, 0}, {3e9, 50, 1500000000}, {1e300, 95, std::numeric_limits<qint32>::max()},
        {-1e300, 95, std::numeric_limits<qint32>::min()}, {std::nan(""), 30, 0},
        // Ties whose binary products fall below and above the half.
        {5770, 35, 2020}, {90, 35, 32}, {4550, 7, 318}, {150, 7, 10},
        // A percent with decimals, and a negative one.
        {300, 3.5, 10}, {4550, 3.5, 159}, {3500, 1.1, 38}, {255, -30, -76}, {-255, -30, 76},
        {100, std::numeric_limits<double>::infinity(), 0}, {4e9, 100, std::numeric_limits<qint32>::max()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(kvRoundEvenShare(c.Value, c.Percent), c.Rounded) << c.Value << " x " << c.Percent << " %";
}

TEST(AutofoilVehicle, WithoutABodyStyleItKeepsItsValues)
{
    auto vehicle = NewVehicle();
    vehicle->SetHoodLength(12);
    vehicle->SetDSWindowPercent(40);
    vehicle->SetCompoundCurves(ccHard);
    vehicle->UpdateDimensionsForBodyStyle();
    EXPECT_EQ(vehicle->HoodLength(), 12);
    EXPECT_EQ(vehicle->DSWindowPercent(), 40);
    EXPECT_EQ(vehicle->CompoundCurves(), ccHard);
}

TEST(AutofoilVehicle, LengthsInFeetAreMeasuredInInches)
{
    auto vehicle = NewVehicle();
    vehicle->SetUnits(euFeet);
    vehicle->SetLength(15);
    vehicle->SetHeight(5);
    vehicle->SetWidth(6.5);
    vehicle->SetHoodLength(3.5);
    // 180 x 60 a side, 78 x 60 the rear, 78 x 42 the hood.
    EXPECT_EQ(vehicle->DSPanelSqIn(), 10800);
    EXPECT_EQ(vehicle->RearPanelSqIn(), 4680);
    EXPECT_EQ(vehicle->HoodSqIn(), 3276);
}

TEST(AutofoilVehicle, ADimensionThatIsNotPositiveIsNamed)
{
    auto vehicle = NewVehicle();
    EXPECT_EQ(vehicle->DimensionProblem(), QString());
    vehicle->SetHeight(0);
    EXPECT_TRUE(vehicle->DimensionProblem().contains(QStringLiteral("Height"))) << qPrintable(vehicle->DimensionProblem());
    vehicle->SetHeight(50);
    vehicle->SetRoofLength(-1);
    EXPECT_TRUE(vehicle->DimensionProblem().contains(QStringLiteral("Roof Length")));
}

} // namespace
