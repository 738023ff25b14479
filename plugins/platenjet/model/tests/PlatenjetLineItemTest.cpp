// The flatbed line item priced against an in-memory shop: media packed on
// sheets and along a roll, the money and minute figures, the settings
// dialog's two examples priced to the ten-thousandth, and the texts.
#include "NewObject.h"
#include "kvPlatenjetModel.h"

#include "Bin.h"
#include "BinPacker.h"
#include "Piece.h"
#include "Rolls.h"
#include "PluginTestShop.h"
#include "TestHost.h"
#include "kvAssert.h"
#include "kvObjectXML.h"

#include <gtest/gtest.h>

namespace {

// Expected amounts are written as decimal text, so comparisons with four-decimal results do not
// pass through binary floating point.
Currency C(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

// googletest builds a new fixture for each test, so each one starts from the same small shop: one
// sheet, one roll, one ink and one printer. Items reach these members by ID, so a test changes the
// price either through the item's setters or by adding another member.
class PlatenjetLineItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shop rates are 1.00 a minute, so labor not covered by the printer's own rate costs
        // as many currency units as it takes minutes.
        fHost->AddLaborRates(C("1.00"), C("1.00"));
        Sheet = AddSheet(QStringLiteral("Coroplast 4x8"), 48, 96, C("37.00"));
        // Three times 54 is 162, far short of 1800, so these proportions make the media a roll.
        Roll = AddSheet(QStringLiteral("Banner roll"), 54, 1800, C("150.00"));
        auto* ink = fHost->AddMember<TLiquid>(QStringLiteral("FlatbedInks"), QStringLiteral("INK"));
        ink->Data.UniqueListName = QStringLiteral("UV ink");
        ink->Cost = C("124.00");
        // 440 sq ft is 63,360 sq in, the divisor behind the ink costs expected below. With a
        // volume of 440 ml, one milliliter covers one square foot.
        ink->Coverage = new TAnyMeasure(440, euSqFeet);
        ink->Volume = new TAnyMeasure(440, euMilliliters);
        Ink = ink;
        auto* printer = fHost->AddMember<TPrinterMember>(QStringLiteral("FlatbedPrinters"), QStringLiteral("PRN"));
        printer->Data.UniqueListName = QStringLiteral("Flatbed 1");
        // The printer gets a single print speed, named "1". FirstExample must select that same
        // name for the item to have a speed.
        printer->Data.PluginDataObject = PrinterExtras(QStringLiteral("FlatbedPrinters"), QStringLiteral("1"), 109, euSqFeet);
        auto* rate = new TTestLaborRate;
        rate->PerMinute = C("2.00");
        printer->Rate = rate;

        Item = NewObject<TkvpboPlatenjetLineItem>("TkvpboPlatenjetLineItem");
        Item->SetUnits(euInches);
        HardNumbers = NewObject<TkvpboHardNumbers>("TkvpboHardNumbers");
        // The linked hard numbers receive the rounded material and labor results that the tests
        // read back.
        Item->SetHardNumbers(HardNumbers.Get());
    }

    // The ID doubles as the list name, and the description adds " media" to it, so a test can tell
    // which of the two a text was built from. Markup is left at its default, which the first
    // example's prices show to be 100 %.
    TSheetMaterial* AddSheet(const QString& aID, double aHeight, double aWidth, Currency aCost,
                             const QString& aList = QStringLiteral("FlatbedMedia"))
    {
        auto* media = fHost->AddMember<TSheetMaterial>(aList, aID);
        media->Data.UniqueListName = aID;
        media->Data.Description = aID + QStringLiteral(" media");
        media->Height = new TAnyMeasure(aHeight, euInches);
        media->Width = new TAnyMeasure(aWidth, euInches);
        media->Cost = aCost;
        return media;
    }

    // The first example of the settings dialog: 20 prints of 36 x 48 in on
    // 4 ft x 8 ft sheets, 10 minutes of media setup per sheet, 30 RIP minutes.
    void FirstExample()
    {
        // Recalculation stays off while the inputs change one by one, then a single explicit pass
        // prices the complete set.
        Item->RecalculateOff();
        Item->SetQuantity(20);
        Item->SetWidth(36);
        Item->SetLength(48);
        Item->SetPrintMediaID(QStringLiteral("Coroplast 4x8"));
        Item->SetInkID(QStringLiteral("INK"));
        Item->SetPrinterID(QStringLiteral("PRN"));
        Item->SetPrintSpeedName(QStringLiteral("1"));
        Item->SetTrimDifficultyPercent(5);
        Item->SetMaterialSetupChargeForEachSheet(true);
        Item->SetSetupMinPerPiece(10);
        Item->SetRipTimeInMinutes(30);
        Item->SetQDiscID(QString());
        Item->RecalculateOn();
        Item->Recalculate();
    }

    // Declared first, so it is destroyed last: Item and HardNumbers are released while the host
    // still exists.
    THostScope fHost;
    TSheetMaterial* Sheet = nullptr;
    TSheetMaterial* Roll = nullptr;
    TLiquid* Ink = nullptr;
    TObjectRef<TkvpboPlatenjetLineItem> Item;
    TObjectRef<TkvpboHardNumbers> HardNumbers;
};

TEST_F(PlatenjetLineItemTest, TheFirstSettingsExampleIsPricedToTheTenThousandth)
{
    FirstExample();
    // Two prints a sheet: ten sheets, a quarter of them waste.
    ASSERT_TRUE(Item->PackedBins());
    EXPECT_EQ(Item->PackedBins()->GetBinsRequired(), 10);
    EXPECT_DOUBLE_EQ(Item->MaterialArea(), 10 * 4608.0);
    EXPECT_DOUBLE_EQ(Item->WastePercent(), 25);
    // The same sizes packed by the packer alone agree.
    TBinPacker packer;
    const auto alone = packer.Pack(std::make_shared<TBin>(48, 96), std::make_shared<TPiece>(36, 48, 0), 20);
    EXPECT_EQ(alone->GetBinsRequired(), Item->PackedBins()->GetBinsRequired());
    EXPECT_EQ(alone->GetEfficiencyPercent(), Item->PackedBins()->GetEfficiencyPercent());

    // Media: all ten sheets at cost; 75 % at the sale price, the waste at
    // cost doubled by the media's own 100 % markup.
    EXPECT_EQ(Item->PrintMediaCost(), C("370.0000"));
    EXPECT_EQ(Item->PrintMediaTotal(), C("740.0000"));
    // Ink: 34,560 sq in at 124.00 per 63,360 sq in.
    EXPECT_EQ(Item->InkCost(), C("67.6364"));
    // The total is rounded from the sale price itself, not doubled from the rounded cost, which
    // would give 135.2728.
    EXPECT_EQ(Item->InkTotal(), C("135.2727"));
    EXPECT_EQ(HardNumbers->GetMaterialCost(), C("437.64"));
    // Both sides are rounded to cents before subtracting: 875.27 less 437.64 leaves 437.63, one
    // cent below the cost.
    EXPECT_EQ(HardNumbers->GetMaterialMarkup(), C("875.27") - C("437.64"));

    // 109 sq ft an hour is 261.6 sq in a minute.
    EXPECT_NEAR(Item->PrintingMinutes(), 34560 / 261.6, 1e-9);
    // 34,560 sq in is 26.67 sq yd, which at 1.5 minutes each makes 40 minutes.
    EXPECT_DOUBLE_EQ(Item->TrimmingMinutes(), 34560 / 1296.0 * 1.5);
    // Ten minutes for each of the ten sheets, because the setup charge is set per sheet.
    EXPECT_DOUBLE_EQ(Item->SetupMinutes(), 100);
    EXPECT_NEAR(Item->Calc_TotalProductionMinutes(), 34560 / 261.6 + 40 + 100 + 30, 1e-9);
    // The printing minutes at the printer's 2.00 instead of the shop's 1.00.
    EXPECT_EQ(HardNumbers->GetProductionLabor(), C("434.22"));
    // Rounded materials of 875.27 plus labor of 434.22.
    EXPECT_EQ(Item->Total(), C("1309.49"));
    EXPECT_EQ(Item->Each(), 65.4745);
}

TEST_F(PlatenjetLineItemTest, TheSecondSettingsExampleOnStyrene)
{
    AddSheet(QStringLiteral("Styrene"), 48, 96, C("9.00"));
    // Ink, printer, trim difficulty and per-sheet setup carry over from the first example; only
    // the values set below differ.
    FirstExample();
    Item->RecalculateOff();
    Item->SetQuantity(500);
    Item->SetWidth(10);
    Item->SetLength(8);
    Item->SetRipTimeInMinutes(10);
    Item->SetPrintMediaID(QStringLiteral("Styrene"));
    Item->RecalculateOn();
    Item->Recalculate();

    ASSERT_TRUE(Item->PackedBins());
    const int sheets = Item->PackedBins()->GetBinsRequired();
    // 57 prints fit a sheet (9 x 6 plus 3 turned), so 500 need 9 sheets.
    TBinPacker packer;
    const auto alone = packer.Pack(std::make_shared<TBin>(48, 96), std::make_shared<TPiece>(10, 8, 0), 500);
    EXPECT_EQ(sheets, alone->GetBinsRequired());
    // The expected waste is built from the packer's own efficiency figure rather than from 40,000
    // / 41,472, so both sides share whatever precision the packer reports.
    const double efficiency = alone->GetEfficiencyPercent();
    EXPECT_DOUBLE_EQ(Item->WastePercent(), 100 - efficiency);
    const double used = efficiency / 100 * sheets * 4608;
    const double waste = (100 - efficiency) / 100 * sheets * 4608;
    EXPECT_EQ(Item->PrintMediaCost(), Currency::FromDouble(sheets * 4608 * (9.0 / 4608)));
    // The waste is rounded at cost first and then doubled by the markup; multiplying before
    // rounding could change the last decimal.
    EXPECT_EQ(Item->PrintMediaTotal(),
              Currency::FromDouble(used * (18.0 / 4608)) + Currency::FromDouble(waste * (9.0 / 4608)) * 2.0L);
    EXPECT_EQ(Item->InkCost(), C("78.2828")); // 40,000 sq in of ink
    EXPECT_DOUBLE_EQ(Item->SetupMinutes(), 10.0 * sheets);
}

TEST_F(PlatenjetLineItemTest, SheetOrRollByTheMediaProportions)
{
    FirstExample();
    EXPECT_TRUE(Item->PrintMediaIsSheet()); // 48 x 3 >= 96
    // Three times 48 is 144, just under 150, so this media falls on the roll side of the rule.
    AddSheet(QStringLiteral("Long"), 48, 150, C("10.00"));
    Item->SetPrintMediaID(QStringLiteral("Long"));
    EXPECT_FALSE(Item->PrintMediaIsSheet());
    ASSERT_TRUE(Item->PackedRoll());
    // Changing to a roll must also drop the earlier sheet result, so that only one kind of packing
    // is held.
    EXPECT_FALSE(Item->PackedBins());
    // The roll used and its waste, as the roll packer gives them.
    TRollPacker packer;
    const auto alone = packer.Pack(48, std::make_shared<TPiece>(36, 48, 0), 20, true);
    EXPECT_DOUBLE_EQ(Item->MaterialArea(), alone->GetWidth() * alone->GetHeight());
    EXPECT_DOUBLE_EQ(Item->WastePercent(), 100 - alone->EfficiencyPercent());
}

TEST_F(PlatenjetLineItemTest, WasteChargedByTheChosenMethod)
{
    FirstExample();
    Item->SetWasteMaterialMarkupMethod(wmDoNotCharge);
    EXPECT_EQ(Item->PrintMediaCost(), C("277.5000")); // the used 75 % only
    EXPECT_EQ(Item->PrintMediaTotal(), C("555.0000"));
    Item->SetWasteMaterialMarkupMethod(wmCustomMarkup);
    Item->SetCustomWasteMarkupPercentage(50);
    EXPECT_EQ(Item->PrintMediaCost(), C("370.0000"));
    // The used part keeps its 100 % markup, while the 92.50 of waste takes the custom 50 %: 555.00
    // + 138.75 = 693.75.
    EXPECT_EQ(Item->PrintMediaTotal(), C("555.0000") + C("92.5000") * 1.5L);

    // Laminates carry their waste at cost even when the media's is not charged.
    auto* laminate = AddSheet(QStringLiteral("Gloss"), 54, 1800, C("90.00"), QStringLiteral("Laminates"));
    laminate->Markup = 50;
    Item->SetWasteMaterialMarkupMethod(wmDoNotCharge);
    Item->SetTopLaminateID(QStringLiteral("Gloss"));
    const double per = 90.0 / (54 * 1800);
    // The laminate follows the media's packing: 25 % of ten sheets is 11,520 sq in of waste. The
    // used area at the 135.00 sale price gives 48.00 and the waste at cost 10.6667.
    EXPECT_EQ(Item->TopLaminateTotal(),
              Currency::FromDouble(34560 * (135.0 / (54 * 1800))) + Currency::FromDouble(11520 * per));
    // Under this method the cost covers the used area alone, 32.00, although the total above
    // includes the waste.
    EXPECT_EQ(Item->TopLaminateCost(), Currency::FromDouble(34560 * per));
    // A speed of zero must give zero minutes instead of a division by zero.
    EXPECT_DOUBLE_EQ(Item->TopLaminatingMinutes(), 0); // no laminator speed
    Item->SetLaminatorSqFtPerMin(4);
    EXPECT_DOUBLE_EQ(Item->TopLaminatingMinutes(), 34560 / 144.0 / 4);
}

TEST_F(PlatenjetLineItemTest, DoubleHitAndWhiteBase)
{
    FirstExample();
    // The single-pass figures are taken before the options are switched on, as the later checks
    // are multiples of them.
    const double a = Item->PrintingMinutes();
    const Currency b = Item->InkCost();
    const double ml = Item->InkMilliliters();
    Item->SetDoubleHitPrint(true);
    Item->SetWhiteUnderprint(true);
    EXPECT_DOUBLE_EQ(Item->PrintingMinutes(), 3 * a);
    // The second hit costs as much as the first and the white base one and a half times as much,
    // so cost grows 3.5 times while minutes and milliliters grow 3 times.
    EXPECT_EQ(Item->InkCost(), b + b + b * 1.5L);
    EXPECT_DOUBLE_EQ(Item->InkMilliliters(), 3 * ml);
}

TEST_F(PlatenjetLineItemTest, AFractionalQuantityPacksWholePiecesButPricesItsArea)
{
    FirstExample();
    Item->SetQuantity(2.7);
    ASSERT_TRUE(Item->PackedBins());
    EXPECT_EQ(Item->PackedBins()->GetBinsRequired(), 1); // 2 pieces
    // The priced area is 4,665.6 sq in, more than the one 4,608 sq in sheet packed, because only
    // the packing drops the fraction.
    EXPECT_DOUBLE_EQ(Item->PrintArea(), 36 * 48 * 2.7);
}

TEST_F(PlatenjetLineItemTest, PiecesThatCannotBePackedGiveNoMediaAndSayWhy)
{
    FirstExample();
    // A zero side, a negative side, and a piece too large for the 48 x 96 sheet even when turned.
    for (const auto& [width, length] : std::vector<std::pair<double, double>>{{0, 48}, {-5, 48}, {60, 120}}) {
        SCOPED_TRACE(width);
        Item->SetWidth(width);
        Item->SetLength(length);
        EXPECT_FALSE(Item->PackedBins());
        EXPECT_FALSE(Item->PackingProblem().isEmpty());
        EXPECT_EQ(Item->PrintMediaCost(), Currency());
    }
    // Returning to a size that fits must clear the earlier problem text, not just pack again.
    Item->SetWidth(36);
    Item->SetLength(48);
    EXPECT_TRUE(Item->PackingProblem().isEmpty());
}

TEST_F(PlatenjetLineItemTest, NoMediaLeavesInkAndPrintingOnly)
{
    FirstExample();
    Item->SetPrintMediaID(QString());
    EXPECT_DOUBLE_EQ(Item->MaterialArea(), 0);
    EXPECT_EQ(HardNumbers->GetMaterialCost(), C("67.64"));
    EXPECT_GT(Item->PrintingMinutes(), 0);
    // Trimming depends on packed media, so it falls to zero here while printing time remains.
    EXPECT_DOUBLE_EQ(Item->TrimmingMinutes(), 0);
}

TEST_F(PlatenjetLineItemTest, SmallMinutesAndASpeedInSquareInchesFails)
{
    FirstExample();
    auto* prep = fHost->AddMember<TLiquid>(QStringLiteral("LiquidAdhesives"), QStringLiteral("AP"));
    prep->Data.UniqueListName = QStringLiteral("Promoter");
    prep->Coverage = new TAnyMeasure(100, euSqFeet);
    prep->Volume = new TAnyMeasure(1, euLiters);
    Item->SetQuantity(1);
    Item->SetWidth(2);
    Item->SetLength(2);
    Item->SetAdhesionPromoterID(QStringLiteral("AP"));
    // Even a print of 4 sq in is expected to take 1.5 minutes.
    EXPECT_DOUBLE_EQ(Item->AdhesionPromoterMinutes(), 1.5);

    auto* odd = fHost->AddMember<TPrinterMember>(QStringLiteral("FlatbedPrinters"), QStringLiteral("ODD"));
    odd->Data.UniqueListName = QStringLiteral("Odd");
    odd->Data.PluginDataObject = PrinterExtras(QStringLiteral("FlatbedPrinters"), QStringLiteral("1"), 500, euSqInches);
    // With recalculation off, changing the printer does not price the item, so the exception
    // arises inside the checked call.
    Item->RecalculateOff();
    Item->SetPrinterID(QStringLiteral("ODD"));
    EXPECT_THROW(Item->PrintSpeedPerMinute(), EkvAssertionFailed);
}

TEST_F(PlatenjetLineItemTest, DescriptionDetailsAndPricePerSquareFoot)
{
    FirstExample();
    Item->SetDoubleSidedPrint(true);
    EXPECT_EQ(Item->GetAutoDescriptionText(), QStringLiteral("36.00 in x 48.00 in Coroplast 4x8 media, double sided"));
    const QString order = Item->InternalGetWorkOrderDetailsXML();
    EXPECT_TRUE(order.contains(QStringLiteral("Flatbed 1"))) << order.toStdString();
    EXPECT_TRUE(order.contains(QStringLiteral("36.00 in x 48.00 in"))) << order.toStdString();
    const QString manifest = Item->InternalGetJobManifestDetailsXML();
    EXPECT_TRUE(manifest.contains(QStringLiteral("10 sheets"))) << manifest.toStdString();
    EXPECT_TRUE(manifest.contains(QStringLiteral("Print On: Coroplast 4x8"))) << manifest.toStdString();
    Currency perSF;
    ASSERT_TRUE(Item->Final_Total_Per_SF(perSF));
    // The area counts one face of each print, although the item is double sided here.
    EXPECT_EQ(perSF, Item->Total() / 240.0L); // 20 prints of 12 sq ft
    // Without a printable area there is no price per square foot, so the method reports false.
    Item->SetWidth(0);
    EXPECT_FALSE(Item->Final_Total_Per_SF(perSF));
}

} // namespace

// The settings' default printer is a member of the plug-in's own printer
// list, whose print speeds the settings offer.
TEST_F(PlatenjetLineItemTest, TheDefaultPrinterComesFromTheFlatbedPrinters)
{
    auto settings = NewObject<TkvpboPlatenjetSettings>("TkvpboPlatenjetSettings");
    settings->SetDefPrinterID(QStringLiteral("PRN"));
    TkvpboPrinter* printer = settings->DefaultPrinter();
    EXPECT_EQ(printer->ListName(), QStringLiteral("FlatbedPrinters"));
    // This must hold before the speed at index 0 is read; the single entry is the one SetUp gave
    // the printer.
    ASSERT_EQ(printer->PrintSpeedCount(), 1);
    EXPECT_EQ(printer->PrintSpeeds(0)->Description(), QStringLiteral("1"));
}
