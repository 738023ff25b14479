// The material steps: costs as four-decimal money, the silk-screening ink
// priced by the litre, vendors found by name, garments one per size with
// "Merged " names met again, the dimensional items by how they are sold,
// and the sheet materials with the foils' plug-in XML.
#include "Q1ImportTestSupport.h"

#include "kvRegistry.h"
#include "qlboGarment.h"
#include "qlboGarmentImageArea.h"
#include "qlboLiquidItem.h"
#include "qlboMarkup.h"
#include "qlboMeasure.h"
#include "qlboOneDimensionalItem.h"
#include "qlboPartItem.h"
#include "qlboTwoDimensionalItem.h"
#include "qlboVendor.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

class Q1MaterialsSteps : public Q1ImportTest
{
protected:
    void SetUp() override
    {
        Q1ImportTest::SetUp();
        fgWriteImportTable(fFolder, QStringLiteral("supplier"), {{{"Company", QStringLiteral("Sign Supply Co")}}});
        RunStep(&TkvQ1Importer::ImportVendors);
        fLog.clear();
    }
};

TEST_F(Q1MaterialsSteps, InksWithTheirVolumesVendorsAndTheFourLitreCost)
{
    fgWriteImportTable(fFolder, QStringLiteral("einkjetink"),
                       {{{"Code", QStringLiteral("Eco Cyan")}, {"Markup", 80.0}, {"Cost", 12.34567},
                         {"ContainerSize", 220.0}, {"ContainerUnits", QStringLiteral("ml")},
                         {"Supplier", QStringLiteral("Sign Supply Co")}},
                        {{"Code", QStringLiteral("Odd Ink")}, {"Supplier", QStringLiteral("Nobody Ltd")}}});
    fgWriteImportTable(fFolder, QStringLiteral("scrninks"),
                       {{{"Code", QStringLiteral("Plastisol White")}, {"Cost", 40.0}, {"Size", QStringLiteral("4-LITER")},
                         {"Coverage", 300.0}},
                        {{"Code", QStringLiteral("Enamel Red")}, {"Cost", 40.0}, {"Size", QStringLiteral("gallon")}}});
    RunStep(&TkvQ1Importer::ImportInkjetInks);
    RunStep(&TkvQ1Importer::ImportSilkScreeningInks);

    auto cyan = Member<TQLboLiquidItem>(QStringLiteral("InkjetInks"), QStringLiteral("Eco Cyan"));
    ASSERT_TRUE(cyan);
    EXPECT_EQ(cyan->Cost(), Currency::Parse(QStringLiteral("12.3457")));
    EXPECT_DOUBLE_EQ(cyan->Markup()->GetPercentage(), 80.0);
    EXPECT_EQ(cyan->GetVolume()->GetUnitType(), euMilliliters);
    EXPECT_DOUBLE_EQ(cyan->GetVolume()->GetValue(), 220.0);
    ASSERT_TRUE(cyan->Vendor());
    EXPECT_EQ(cyan->Vendor()->UniqueListName(), QStringLiteral("Sign Supply Co"));
    // A supplier that names no vendor: imported without one.
    EXPECT_FALSE(Member<TQLboLiquidItem>(QStringLiteral("InkjetInks"), QStringLiteral("Odd Ink"))->Vendor());

    // 40.00 for four litres: 10.00 a litre; a gallon keeps its cost.
    auto white = Member<TQLboLiquidItem>(QStringLiteral("SilkScreeningInks"), QStringLiteral("Plastisol White"));
    EXPECT_EQ(white->Cost(), Currency::FromUnits(10));
    EXPECT_EQ(white->GetVolume()->GetUnitType(), euLiters);
    EXPECT_DOUBLE_EQ(white->GetVolume()->GetValue(), 1.0);
    EXPECT_EQ(white->Coverage()->GetUnitType(), euSqFeet);
    EXPECT_DOUBLE_EQ(white->Coverage()->GetValue(), 300.0);
    auto red = Member<TQLboLiquidItem>(QStringLiteral("SilkScreeningInks"), QStringLiteral("Enamel Red"));
    EXPECT_EQ(red->Cost(), Currency::FromUnits(40));
    EXPECT_EQ(red->GetVolume()->GetUnitType(), euGallons);
}

TEST_F(Q1MaterialsSteps, GarmentsOnePerSizeMergedByNameAndASizeWithoutAreasFails)
{
    // Image areas stay in inches whatever the shop's measurement.
    RegGate->RegLMQuillary1()->WriteString(QString(), QStringLiteral("UseMM"), QStringLiteral("True"));
    const auto restore = qScopeGuard([] { RegGate->RegLMQuillary1()->DeleteKey(QString(), QStringLiteral("UseMM")); });
    fgWriteImportTable(fFolder, QStringLiteral("textiles"),
                       {{{"Code", QStringLiteral("T100")},
                         {"Supplier", QStringLiteral("Sign Supply Co")},
                         {"Size1Desc", QStringLiteral("S")},
                         {"Size1Cost", 4.5},
                         {"Size1Markup", 100.0},
                         {"Size2Desc", QStringLiteral("M")},
                         {"Size2Cost", 5.0},
                         {"Size4Desc", QStringLiteral("XL")},
                         {"Area1Desc", QStringLiteral("Front")},
                         {"Area1W", 10.0},
                         {"Area1H", 12.0},
                         {"Area3Desc", QStringLiteral("Back")},
                         {"Area3W", 12.0},
                         {"Area3H", 14.0}},
                        {{"Code", QStringLiteral("t100")}, {"Size1Desc", QStringLiteral("s")},
                         {"Area1Desc", QStringLiteral("Front")}},
                        {{"Code", QStringLiteral("BARE")}, {"Size1Desc", QStringLiteral("L")}},
                        {{"Code", QStringLiteral("BARE")}, {"Size1Desc", QStringLiteral("L")},
                         {"Area1Desc", QStringLiteral("Pocket")}, {"Area1W", 3.0}, {"Area1H", 3.0}}});
    RunStep(&TkvQ1Importer::ImportGarments);

    EXPECT_EQ(Names(QStringLiteral("Garments_AcctLink")), (QStringList{"BARE - L", "T100 - M", "T100 - S", "T100 - XL"}));
    auto small = Member<TQLboGarment>(QStringLiteral("Garments_AcctLink"), QStringLiteral("T100 - S"));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Size(), QStringLiteral("S"));
    EXPECT_EQ(small->Cost(), Currency::Parse(QStringLiteral("4.5")));
    EXPECT_DOUBLE_EQ(small->Markup()->GetPercentage(), 100.0);
    EXPECT_EQ(small->Vendor()->UniqueListName(), QStringLiteral("Sign Supply Co"));
    ASSERT_EQ(small->ImageAreaCount(), 2);
    EXPECT_EQ(small->GetImageAreas(0)->Description(), QStringLiteral("Front"));
    EXPECT_EQ(small->GetImageAreas(1)->Description(), QStringLiteral("Back"));
    EXPECT_EQ(small->GetImageAreas(1)->Width()->GetUnitType(), euInches);
    EXPECT_DOUBLE_EQ(small->GetImageAreas(1)->Height()->GetValue(), 14.0);
    EXPECT_EQ(LogLines(QStringLiteral("Merged ")), QStringList{QStringLiteral("Merged t100 - s")});
    // The size without image areas failed; the same name with an area later
    // is imported, not merged into nothing.
    EXPECT_EQ(Member<TQLboGarment>(QStringLiteral("Garments_AcctLink"), QStringLiteral("BARE - L"))->ImageAreaCount(), 1);
}

TEST_F(Q1MaterialsSteps, LinearAndSquareItemsByExactSoldByAndRetailItems)
{
    fgWriteImportTable(fFolder, QStringLiteral("linesquare"),
                       {{{"Description", QStringLiteral("Banner")}, {"Markup", 50.0}, {"Cost", 2.25},
                         {"SoldBy", QStringLiteral("Square")}, {"SoldByUnits", QStringLiteral("ft")}},
                        {{"Description", QStringLiteral("Trim")}, {"SoldBy", QStringLiteral("Linear")},
                         {"SoldByUnits", QStringLiteral("yds")}},
                        {{"Description", QStringLiteral("Tape")}, {"SoldBy", QStringLiteral("linear")},
                         {"SoldByUnits", QStringLiteral("ft")}},
                        {{"Description", QStringLiteral("Odd")}, {"SoldBy", QStringLiteral("Square")},
                         {"SoldByUnits", QStringLiteral("furlongs")}}});
    fgWriteImportTable(fFolder, QStringLiteral("recur"),
                       {{{"Description", QStringLiteral("Grommet Kit")}, {"Cost", 3.0}, {"Markup", 40.0},
                         {"Partnum", QStringLiteral("GK-10")}, {"Longdesc", QStringLiteral("Brass, 100 pieces")},
                         {"DefQuantity", 2}}});
    RunStep(&TkvQ1Importer::ImportOneDimensionalItems);
    RunStep(&TkvQ1Importer::ImportTwoDimensionalItems);
    RunStep(&TkvQ1Importer::ImportRetailItems);

    EXPECT_EQ(Names(QStringLiteral("OneDimensionalItems_AcctLink")), QStringList{QStringLiteral("Trim")});
    EXPECT_EQ(Names(QStringLiteral("TwoDimensionalItems_AcctLink")), QStringList{QStringLiteral("Banner")});
    auto trim = Member<TQLboOneDimensionalItem>(QStringLiteral("OneDimensionalItems_AcctLink"), QStringLiteral("Trim"));
    EXPECT_EQ(trim->GetWidth()->GetUnitType(), euYards);
    auto banner = Member<TQLboTwoDimensionalItem>(QStringLiteral("TwoDimensionalItems_AcctLink"), QStringLiteral("Banner"));
    EXPECT_EQ(banner->Height()->GetUnitType(), euFeet);
    EXPECT_DOUBLE_EQ(banner->GetWidth()->GetValue(), 1.0);
    EXPECT_EQ(banner->Cost(), Currency::Parse(QStringLiteral("2.25")));

    auto kit = Member<TQLboPartItem>(QStringLiteral("RetailItems_AcctLink"), QStringLiteral("Grommet Kit"));
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->PartNumber(), QStringLiteral("GK-10"));
    EXPECT_EQ(kit->Description(), QStringLiteral("Brass, 100 pieces"));
    EXPECT_EQ(kit->DefaultQuantity(), 2);
}

TEST_F(Q1MaterialsSteps, SheetMaterialsAndFoilsWithTheirPluginXml)
{
    fgWriteImportTable(fFolder, QStringLiteral("thermsub"),
                       {{{"Code", QStringLiteral("Gold Vinyl")}, {"Cost", 30.0}, {"Height", 10.0},
                         {"H_Units", QStringLiteral("yds")}, {"Width", 24.0}, {"W_Units", QStringLiteral("in")}}});
    fgWriteImportTable(fFolder, QStringLiteral("material"),
                       {{{"Code", QStringLiteral("PVC 3mm")}, {"Height", 4.0}, {"H_Units", QStringLiteral("ft")},
                         {"Width", 8.0}, {"W_Units", QStringLiteral("ft")}, {"AutoEnterWH", true}}});
    fgWriteImportTable(fFolder, QStringLiteral("elaminate"),
                       {{{"Code", QStringLiteral("Gloss Lam")}, {"Length", 150.0}, {"L_Units", QStringLiteral("feet")},
                         {"Width", 54.0}, {"W_Units", QStringLiteral("in")}}});
    fgWriteImportTable(fFolder, QStringLiteral("foils"),
                       {{{"Code", QStringLiteral("Silver Foil")}, {"Height", 100.0}, {"H_Units", QStringLiteral("ft")},
                         {"Width", 12.0}, {"W_Units", QStringLiteral("in")}, {"MinInches", 6.5}, {"NumPanels", 2}}});
    for (auto step : {&TkvQ1Importer::ImportThermalSubstrates, &TkvQ1Importer::ImportPrintMedia,
                      &TkvQ1Importer::ImportSubstrates, &TkvQ1Importer::ImportLaminates, &TkvQ1Importer::ImportFoils})
        RunStep(step);

    // The same row in two lists, as two members.
    auto substrate =
        Member<TQLboTwoDimensionalItem>(QStringLiteral("ThermalSubstrates_AcctLink"), QStringLiteral("Gold Vinyl"));
    auto media =
        Member<TQLboTwoDimensionalItem>(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("Gold Vinyl"));
    ASSERT_TRUE(substrate && media);
    EXPECT_NE(substrate->Id(), media->Id());
    EXPECT_EQ(substrate->Height()->GetUnitType(), euYards);
    EXPECT_DOUBLE_EQ(substrate->Height()->GetValue(), 10.0);
    EXPECT_EQ(substrate->GetWidth()->GetUnitType(), euInches);
    EXPECT_TRUE(Member<TQLboTwoDimensionalItem>(QStringLiteral("Substrates_AcctLink"), QStringLiteral("PVC 3mm"))
                    ->GetAutoEnterSize());
    auto laminate = Member<TQLboTwoDimensionalItem>(QStringLiteral("Laminates"), QStringLiteral("Gloss Lam"));
    EXPECT_EQ(laminate->Height()->GetUnitType(), euFeet);
    EXPECT_DOUBLE_EQ(laminate->Height()->GetValue(), 150.0);

    auto foil = Member<TQLboTwoDimensionalItem>(QStringLiteral("ThermalFoils"), QStringLiteral("Silver Foil"));
    ASSERT_TRUE(foil);
    const QString xml = foil->PluginDataObject();
    const QRegularExpression shape(QStringLiteral("^<TkvpboFoil><MinSqIn>6.5</MinSqIn><UsualPasses>2</UsualPasses>"
                                                  "<Id>([^<]+)</Id><ListName>ThermalFoils</ListName>"
                                                  "<ListMemberID>([^<]+)</ListMemberID></TkvpboFoil>$"));
    const QRegularExpressionMatch match = shape.match(xml);
    ASSERT_TRUE(match.hasMatch()) << xml.toStdString();
    EXPECT_EQ(match.captured(2), foil->Id());
    EXPECT_NE(match.captured(1), foil->Id());
}

} // namespace
