// The sandblasted-sign line item priced against an in-memory shop: the
// minutes of each step with their floors, the material amounts and what the
// sides double, the mask's cost, the price per square foot, the texts and
// the settings dialog's two examples. Every figure is worked out by hand.
#include "NewObject.h"
#include "kvGritcarveModel.h"

#include "GritcarveTestShop.h"
#include "PersistentModel.h"
#include "kvGritcarveExamples.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

Currency C(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

// Rates per square inch of the shop below, cost (sale price is double):
// substrate 96.00 / 4608 sq in, mask 0.01, tape 0.005, primer 0.001,
// background 0.002, decorative 0.003, size 0.004, leaf 0.10.
class GritcarveLineItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fHost->LiquidLists = {QStringLiteral("Paints")};
        fHost->AddLaborRates(C("1.00"), C("1.00"));
        AddSheet(QStringLiteral("Substrates_AcctLink"), QStringLiteral("SUB"), 48, 96, C("96.00"))->Data.Description =
            QStringLiteral("HDU board");
        AddSheet(QStringLiteral("83A0F0D33ED04A63AE0A1FBAE0D86799"), QStringLiteral("MASK"), 48, 96, C("46.08"));
        AddSheet(QStringLiteral("TransferTapes"), QStringLiteral("TAPE"), 48, 96, C("23.04"));
        AddSheet(QStringLiteral("AD02C3F3E6934A8D932A38675E8DDBAF"), QStringLiteral("LEAF"), 12, 24, C("28.80"));
        AddPaint(QStringLiteral("PRIMER"), C("14.40"));
        AddPaint(QStringLiteral("BG"), C("28.80"));
        AddPaint(QStringLiteral("DECO"), C("43.20"));
        AddPaint(QStringLiteral("SIZE"), C("57.60"));

        Item = NewObject<TkvpboGritcarveLineItem>("TkvpboGritcarveLineItem");
        HardNumbers = NewObject<TkvpboHardNumbers>("TkvpboHardNumbers");
        Item->SetHardNumbers(HardNumbers.Get());
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TSheetMaterial* AddSheet(const QString& aList, const QString& aID, double aWidth, double aHeight, Currency aCost)
    {
        auto* sheet = fHost->AddMember<TSheetMaterial>(aList, aID);
        sheet->Data.UniqueListName = aID + QStringLiteral(" name");
        sheet->Width = new TAnyMeasure(aWidth, euInches);
        sheet->Height = new TAnyMeasure(aHeight, euInches);
        sheet->Cost = aCost;
        return sheet;
    }
    void AddPaint(const QString& aID, Currency aCost)
    {
        auto* paint = fHost->AddMember<TLiquid>(QStringLiteral("Paints"), aID);
        paint->Data.UniqueListName = aID + QStringLiteral(" name");
        paint->Coverage = new TAnyMeasure(14400, euSqInches);
        paint->Cost = aCost;
    }

    // A sign of the given size with every material chosen.
    void Sign(double aWidth, double aHeight, double aQuantity, qint32 aSides, qint32 aLeafPercent)
    {
        Item->RecalculateOff();
        Item->SetWidth(aWidth);
        Item->SetHeight(aHeight);
        Item->SetQuantity(aQuantity);
        Item->SetSides(aSides);
        ChooseEveryMaterial(*Item);
        Item->SetLeafCoverage(aLeafPercent);
        Item->RecalculateOn();
        Item->Recalculate();
    }

    TShopScope fHost;
    TObjectRef<TkvpboGritcarveLineItem> Item;
    TObjectRef<TkvpboHardNumbers> HardNumbers;
};

TEST_F(GritcarveLineItemTest, ANewSignAndItsSettingsStartFromTheirDefaults)
{
    EXPECT_EQ(Item->Sides(), 1);
    EXPECT_EQ(Item->Width(), 1);
    EXPECT_EQ(Item->Height(), 1);
    EXPECT_EQ(Item->Units(), euInches);
    EXPECT_EQ(Item->PrepTime(), 60);
    EXPECT_EQ(Item->PrepTimeUnits(), euMinutes);
    EXPECT_EQ(Item->LeafCoverage(), 0);
    EXPECT_EQ(Item->DetailLevel(), sbdlAverage);
    EXPECT_EQ(Item->PrimerCoats(), 1);
    EXPECT_EQ(Item->BGCoats(), 1);
    EXPECT_EQ(Item->DecorativeCoats(), 1);
    TkvpboGritcarveSettings* settings = Item->SBSettings();
    EXPECT_EQ(settings->PaintTime4x8Minutes(), 17);
    EXPECT_EQ(settings->SizeAndLeaf_8In_CapitalM_InMinutes(), 15);
    EXPECT_EQ(settings->BlastingMin4x8Sign(), 90);
    EXPECT_EQ(settings->WeedMinutes(), 20);
    EXPECT_EQ(settings->ApplyMinutes(), 30);
    EXPECT_EQ(settings->MaskMinutes(), 15);

    // The stored attributes, in the order of the stored model.
    const TClassMetadata* cls = TPersistentModel::Live()->FindClass(QStringLiteral("TkvpboGritcarveLineItem"));
    ASSERT_TRUE(cls);
    QStringList own;
    for (const auto& attribute : cls->OwnAttributes())
        own << attribute->Name();
    EXPECT_EQ(own, (QStringList{"SubstrateID", "Width", "Height", "Sides", "Units", "SandblastMaskID", "PrepTime",
                                "PrepTimeUnits", "PrimerID", "BGPaintID", "DecorativePaintID", "PrimerCoats",
                                "BGCoats", "DecorativeCoats", "DetailLevel", "LeafID", "LeafCoverage",
                                "TransferTapeID", "SizeID"}));
}

TEST_F(GritcarveLineItemTest, ABareSignIsTimedForItsBlastingFloorAndItsPreparation)
{
    Item->SetWidth(12);
    Item->SetHeight(12);
    Item->Recalculate();
    // 144 x 90 / 4608 = 2.8125 minutes of blasting is raised to 45.
    EXPECT_EQ(Item->BlastingMinutes(), 45);
    EXPECT_EQ(Item->PreparationMinutes(), 60);
    EXPECT_EQ(Item->Calc_TotalProductionMinutes(), 105);
    EXPECT_EQ(HardNumbers->GetMaterialCost(), Currency());
    // Preparation given in hours counts in minutes.
    Item->SetPrepTime(1.5);
    Item->SetPrepTimeUnits(euHours);
    EXPECT_EQ(Item->PreparationMinutes(), 90);
}

TEST_F(GritcarveLineItemTest, ATwoSidedSignIsPrimedOnOneFaceAndBlastedOnBoth)
{
    Item->SetWidth(48);
    Item->SetHeight(48);
    Item->SetSides(2);
    Item->SetPrimerID(QStringLiteral("PRIMER"));
    // A = 2304, F = 4608.
    EXPECT_EQ(Item->FaceArea(), 2304);
    EXPECT_EQ(Item->DecoratedArea(), 4608);
    // 17 / 4608 x 2304 x 1 coat; max(2304 x 90 / 4608 x 2, 45).
    EXPECT_EQ(Item->PrimingMinutes(), 8.5);
    EXPECT_EQ(Item->BlastingMinutes(), 90);
    EXPECT_EQ(Item->Calc_TotalProductionMinutes(), 60 + 90 + 8.5);
}

TEST_F(GritcarveLineItemTest, SmallFacesArePaintedAsThreeFeetSquare)
{
    struct TCase
    {
        double Width, Height;
        qint32 Sides;
        double Priming, Background, Decorative;
    };
    // Simple detail (factor 5), one coat each. A coat on 1,296 sq in is
    // 17 x 1296 / 4608 = 4.78125 minutes. The 30 x 30 sign has A = 900 but
    // F = 1800: its decorative paint is timed on 1800 sq in.
    const TCase cases[] = {
        {10, 10, 1, 4.78125, 4.78125, 5 * 4.78125},
        {30, 30, 2, 4.78125, 4.78125, 5 * 17 * 1800 / 4608.0},
        {48, 48, 1, 8.5, 8.5, 5 * 8.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        Sign(c.Width, c.Height, 1, c.Sides, 0);
        Item->SetDetailLevel(sbdlSimple);
        EXPECT_DOUBLE_EQ(Item->PrimingMinutes(), c.Priming);
        EXPECT_DOUBLE_EQ(Item->BackgroundPaintingMinutes(), c.Background);
        EXPECT_DOUBLE_EQ(Item->DecorativePaintingMinutes(), c.Decorative);
    }
}

TEST_F(GritcarveLineItemTest, EachDetailLevelHasItsFactor)
{
    Sign(48, 96, 1, 1, 0);
    // One coat on 4608 sq in is 17 minutes.
    const int factors[] = {5, 8, 11, 14, 17};
    for (int level = sbdlSimple; level <= sbdlVeryComplicated; ++level) {
        SCOPED_TRACE(level);
        Item->SetDetailLevel(TkvSandblastPaintDetailLevel(level));
        EXPECT_EQ(Item->DetailFactor(), factors[level]);
        EXPECT_DOUBLE_EQ(Item->DecorativePaintingMinutes(), factors[level] * 17.0);
    }
    Item->SetDecorativeCoats(2);
    EXPECT_DOUBLE_EQ(Item->DecorativePaintingMinutes(), 17 * 17.0 * 2);
}

TEST_F(GritcarveLineItemTest, TwoSidesDoubleTheFaceWorkButNotThePrimerOrBackground)
{
    // 48 x 96 = 4608 sq in, half of it leafed per side.
    Sign(48, 96, 1, 1, 50);
    EXPECT_EQ(Item->SubstrateAmount().Cost, C("96.0000"));
    EXPECT_EQ(Item->SubstrateAmount().Total, C("192.0000"));
    EXPECT_EQ(Item->SandblastMaskAmount().Cost, C("46.0800"));
    EXPECT_EQ(Item->TransferTapeAmount().Cost, C("23.0400"));
    EXPECT_EQ(Item->PrimerAmount().Cost, C("9.2160"));          // 4608 x 0.001 x 2 x 1 coat
    EXPECT_EQ(Item->DecorativePaintAmount().Cost, C("13.8240")); // 4608 x 0.003
    EXPECT_EQ(Item->BGPaintAmount().Cost, C("18.4320"));         // 4608 x 0.002 x 2
    EXPECT_EQ(Item->SizeAmount().Cost, C("9.2160"));             // 2304 x 0.004
    EXPECT_EQ(Item->LeafAmount().Cost, C("230.4000"));           // 2304 x 0.10
    EXPECT_EQ(Item->LeafAmount().Total, C("460.8000"));
    // 96 + 46.08 + 23.04 + 9.216 + 13.824 + 18.432 + 9.216 + 230.40.
    EXPECT_EQ(HardNumbers->GetMaterialCost(), C("446.21"));
    EXPECT_EQ(HardNumbers->GetMaterialMarkup(), C("446.21"));
    // Weed 20, mask 15, apply 30, prepare 60, blast 90, prime 17, background
    // 17, decorate 8 x 17, leaf 2304 x 15 / 64.
    EXPECT_DOUBLE_EQ(Item->Calc_TotalProductionMinutes(), 20 + 15 + 30 + 60 + 90 + 17 + 17 + 136 + 540);

    Sign(48, 96, 1, 2, 50);
    EXPECT_EQ(Item->SubstrateAmount().Cost, C("96.0000"));
    EXPECT_EQ(Item->SandblastMaskAmount().Cost, C("46.0800"));
    EXPECT_EQ(Item->SandblastMaskAmount().Total, C("92.1600"));
    EXPECT_EQ(Item->TransferTapeAmount().Cost, C("46.0800"));
    EXPECT_EQ(Item->PrimerAmount().Cost, C("9.2160"));
    EXPECT_EQ(Item->DecorativePaintAmount().Cost, C("27.6480"));
    EXPECT_EQ(Item->BGPaintAmount().Cost, C("18.4320"));
    EXPECT_EQ(Item->SizeAmount().Cost, C("18.4320"));
    EXPECT_EQ(Item->LeafAmount().Cost, C("460.8000"));
    EXPECT_EQ(Item->MaskWeedingMinutes(), 40);
    EXPECT_EQ(Item->MaskingMinutes(), 30);
    EXPECT_EQ(Item->MaskApplicationMinutes(), 60);
    EXPECT_EQ(Item->BlastingMinutes(), 180);
    EXPECT_EQ(Item->PrimingMinutes(), 17);
    EXPECT_EQ(Item->BackgroundPaintingMinutes(), 17);
    EXPECT_EQ(Item->DecorativePaintingMinutes(), 272);
    EXPECT_EQ(Item->LeafingMinutes(), 1080);
}

TEST_F(GritcarveLineItemTest, TheMaskCostsWhatItsPriceCoversAndCountsTheQuantityOnce)
{
    // Three two-sided 12 x 12 signs: A = 432 sq in of mask at 0.01 cost and
    // 0.02 sale. Sides and quantity again would have made the cost 25.92.
    Item->SetWidth(12);
    Item->SetHeight(12);
    Item->SetQuantity(3);
    Item->SetSides(2);
    Item->SetSandblastMaskID(QStringLiteral("MASK"));
    Item->Recalculate();
    EXPECT_EQ(Item->SandblastMaskAmount().Cost, C("4.3200"));
    EXPECT_EQ(Item->SandblastMaskAmount().Total, C("8.6400"));
    EXPECT_EQ(HardNumbers->GetMaterialCost(), C("4.32"));
    EXPECT_EQ(HardNumbers->GetMaterialMarkup(), C("4.32"));
}

TEST_F(GritcarveLineItemTest, LeafAtNoCoverageAddsNothing)
{
    Sign(48, 96, 1, 1, 0);
    EXPECT_TRUE(Item->LeafChosen());
    EXPECT_EQ(Item->LeafAmount().Cost, Currency());
    EXPECT_EQ(Item->SizeAmount().Cost, Currency());
    EXPECT_EQ(Item->LeafingMinutes(), 0);
    EXPECT_EQ(Item->GetAutoDescriptionText(),
              QStringLiteral("48.00 in x 96.00 in HDU board.  Painted with DECO name.  "));

    Item->SetLeafCoverage(50);
    Item->SetSides(2);
    Item->SetUnits(euFeet);
    Item->SetWidth(1234.5);
    Item->SetHeight(2);
    EXPECT_EQ(Item->GetAutoDescriptionText(), QStringLiteral("1234.50 ft x 2.00 ft HDU board, 2 sided.  Painted with "
                                                             "DECO name.  Accented with LEAF name.  "));
    Item->SetSubstrateID(QString());
    EXPECT_EQ(Item->GetAutoDescriptionText(), QString());
}

// Sizes are fixed-point with two decimals in the user's decimal mark, never
// with thousands separators, in every unit.
TEST_F(GritcarveLineItemTest, TheSizeInTheDescriptionIsFixedPoint)
{
    struct TRow
    {
        QLocale::Language Language;
        QLocale::Territory Territory;
        TQLUnit Units;
        double Width, Height;
        const char* Size;
    };
    const TRow rows[] = {
        {QLocale::English, QLocale::UnitedStates, euMillimeters, 1524, 762, "1524.00 mm x 762.00 mm"},
        {QLocale::English, QLocale::UnitedStates, euInches, 1200, 48.5, "1200.00 in x 48.50 in"},
        {QLocale::English, QLocale::UnitedStates, euYards, 1000, 1, "1000.00 yds x 1.00 yds"},
        {QLocale::English, QLocale::UnitedStates, euCentimeters, 152.4, 25000, "152.40 cm x 25000.00 cm"},
        {QLocale::English, QLocale::UnitedStates, euMeters, 1234567.25, 3, "1234567.25 m x 3.00 m"},
        {QLocale::English, QLocale::UnitedStates, euInches, 999.995, 12, "1000.00 in x 12.00 in"},
        {QLocale::German, QLocale::Germany, euMillimeters, 1524.5, 762, "1524,50 mm x 762,00 mm"},
        {QLocale::English, QLocale::India, euMillimeters, 152400, 762, "152400.00 mm x 762.00 mm"},
    };
    Sign(48, 96, 1, 1, 0);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Size);
        QLocale::setDefault(QLocale(row.Language, row.Territory));
        Item->SetUnits(row.Units);
        Item->SetWidth(row.Width);
        Item->SetHeight(row.Height);
        EXPECT_EQ(Item->GetAutoDescriptionText().toStdString(),
                  std::string(row.Size) + " HDU board.  Painted with DECO name.  ");
    }
}

TEST_F(GritcarveLineItemTest, ThePricePerSquareFootLeavesTheSidesOut)
{
    // The total as given, not as priced.
    Item->RecalculateOff();
    Item->SetWidth(36);
    Item->SetHeight(24);
    Item->SetQuantity(2);
    Item->SetSides(2);
    Item->SetTotal(C("300.00"));
    // 36 x 24 x 2 = 1728 sq in = 12 sq ft.
    Currency perSqFt;
    EXPECT_TRUE(Item->Final_Total_Per_SF(perSqFt));
    EXPECT_EQ(perSqFt, C("25.00"));

    // No size: no price per square foot, and no area to price.
    for (double side : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(side);
        Item->SetWidth(side);
        EXPECT_FALSE(Item->Final_Total_Per_SF(perSqFt));
        EXPECT_EQ(perSqFt, Currency());
        EXPECT_FALSE(Item->SizeProblem().isEmpty());
        EXPECT_EQ(Item->FaceArea(), 0);
        EXPECT_EQ(Item->BlastingMinutes(), 45);
    }
}

TEST_F(GritcarveLineItemTest, TheSettingsExamplesAreTimedAsWorkedOutByHand)
{
    const auto example = [](void (*aPrepare)(TkvpboGritcarveLineItem&)) {
        auto item = NewObject<TkvpboGritcarveLineItem>("TkvpboGritcarveLineItem");
        item->RecalculateOff();
        aPrepare(*item);
        item->RecalculateOn();
        item->Recalculate();
        return item;
    };
    // 48 x 48, two sides: A = 2304, F = 4608, mask and tape chosen. Weed
    // 20, mask 15, apply 30, prepare 60, blast 90, prime 2 coats 17,
    // background 8.5, decorate (average) 8 x 17 = 136.
    const auto first = example(PrepareGritcarveExample1);
    EXPECT_TRUE(first->SubstrateChosen());
    EXPECT_EQ(first->Settings()->BaseDesignTimeMin(), 15);
    EXPECT_DOUBLE_EQ(first->Calc_TotalProductionMinutes(), 20 + 15 + 30 + 60 + 90 + 17 + 8.5 + 136);

    // 48 x 60, one side: A = F = 2880, L = 1440. Weed 12.5, mask 9.375,
    // apply 18.75, prepare 60, blast 56.25, prime 2 coats 21.25, background
    // 2 coats 21.25, no decorative paint, leaf 1440 x 15 / 64 = 337.5.
    const auto second = example(PrepareGritcarveExample2);
    EXPECT_FALSE(second->DecorativePaintChosen());
    EXPECT_DOUBLE_EQ(second->Calc_TotalProductionMinutes(),
                     12.5 + 9.375 + 18.75 + 60 + 56.25 + 21.25 + 21.25 + 337.5);
    // The leaf: 1440 of its 12 x 468 = 5616 sq in at 750.00.
    EXPECT_EQ(second->LeafAmount().Cost, C("192.3077"));
}

} // namespace
