// The wrap line item priced against an in-memory shop: the areas of a
// line, the settings dialog's wagon and pickup examples worked out by hand
// to the ten-thousandth, the minute terms, the labour and the texts.
#include "NewObject.h"
#include "kvAutofoilModel.h"

#include "PluginTestShop.h"
#include "kvAutofoilExamples.h"
#include "kvObjectXML.h"
#include "kvPluginUtils.h"
#include "kvQ1WorkOrderDetailsXML.h"

#include <gtest/gtest.h>

namespace {

Currency C(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

class AutofoilLineItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHost->AddLaborRates(C("1.00"), C("1.00"));
        AddSheet(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("PANEL"), 48, 1800, C("595"));
        AddSheet(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("WINDOW"), 54, 1200, C("786"));
        AddSheet(QStringLiteral("Laminates"), QStringLiteral("PLAM"), 54, 1800, C("529"));
        AddSheet(QStringLiteral("Laminates"), QStringLiteral("WLAM"), 54, 1968, C("484"));
        AddSheet(QStringLiteral("TransferTapes"), QStringLiteral("TAPE"), 48, 3600, C("300"));
        AddLiquid(QStringLiteral("InkjetInks"), QStringLiteral("INK"), 1000, euMilliliters, 100, C("295"));
        // 1 gallon (128 oz) covering 400 sq ft; 1 quart covering 100 sq ft.
        AddLiquid(QStringLiteral("PrepSolutions"), QStringLiteral("PREP"), 1, euGallons, 400, C("29.95"));
        AddLiquid(QStringLiteral("LiquidAdhesives"), QStringLiteral("GLUE"), 1, euQuarts, 100, C("19.99"));
        auto* printer = fHost->AddMember<TPrinterMember>(QStringLiteral("WideFormatPrinters"), QStringLiteral("PRN"));
        printer->Data.UniqueListName = QStringLiteral("Wide 1");
        printer->Data.PluginDataObject =
            PrinterExtras(QStringLiteral("WideFormatPrinters"), QStringLiteral("1"), 39, euSqFeet, 720, 720);
        auto* rate = new TTestLaborRate;
        rate->PerMinute = C("2.00");
        printer->Rate = rate;

        Item = NewObject<TkvpboAutofoilLineItem>("TkvpboAutofoilLineItem");
        HardNumbers = NewObject<TkvpboHardNumbers>("TkvpboHardNumbers");
        Item->SetHardNumbers(HardNumbers.Get());
    }

    void AddSheet(const QString& aList, const QString& aID, double aHeight, double aWidth, Currency aCost)
    {
        auto* media = fHost->AddMember<TSheetMaterial>(aList, aID);
        media->Data.UniqueListName = aID;
        media->Data.Description = aID + QStringLiteral(" vinyl");
        media->Height = new TAnyMeasure(aHeight, euInches);
        media->Width = new TAnyMeasure(aWidth, euInches);
        media->Cost = aCost;
    }

    void AddLiquid(const QString& aList, const QString& aID, double aVolume, TQLUnit aUnit, double aSqFt,
                   Currency aCost)
    {
        auto* liquid = fHost->AddMember<TLiquid>(aList, aID);
        liquid->Data.UniqueListName = aID;
        liquid->Data.Description = aID + QStringLiteral(" liquid");
        liquid->Volume = new TAnyMeasure(aVolume, aUnit);
        liquid->Coverage = new TAnyMeasure(aSqFt, euSqFeet);
        liquid->Cost = aCost;
    }

    // A member of "Vehicles" whose plug-in data is aVehicle.
    void AddVehicle(const QString& aID, const QString& aDescription, TkvpboVehicle* aVehicle)
    {
        auto* member = fHost->AddMember<TTestCustomMember>(QStringLiteral("Vehicles"), aID);
        member->Data.UniqueListName = aID;
        member->Data.Description = aDescription;
        aVehicle->SetListName(QStringLiteral("Vehicles"));
        member->Data.PluginDataObject = kvInstantObjectToXML(aVehicle);
    }

    void AddVehicle(const QString& aID, double aLength, double aHeight, double aWidth, TkvBodyStyle aStyle,
                    qint32 aDSWindow = -1)
    {
        auto vehicle = NewObject<TkvpboVehicle>("TkvpboVehicle");
        vehicle->SetLength(aLength);
        vehicle->SetHeight(aHeight);
        vehicle->SetWidth(aWidth);
        vehicle->SetBodyStyle(aStyle);
        vehicle->UpdateDimensionsForBodyStyle();
        if (aDSWindow >= 0)
            vehicle->SetDSWindowPercent(aDSWindow);
        AddVehicle(aID, aID + QStringLiteral(" truck"), vehicle.Get());
    }

    void Cover(qint32 aDS, qint32 aPS, qint32 aRear, qint32 aHood, qint32 aRoof)
    {
        Item->SetDS_CovPercent(aDS);
        Item->SetPS_CovPercent(aPS);
        Item->SetRear_CovPercent(aRear);
        Item->SetHood_CovPercent(aHood);
        Item->SetRoof_CovPercent(aRoof);
    }

    // The materials, printer and speed of both examples.
    void ExampleMaterials()
    {
        Item->SetPanelMediaID(QStringLiteral("PANEL"));
        Item->SetPanelLaminateID(QStringLiteral("PLAM"));
        Item->SetTransferTapeID(QStringLiteral("TAPE"));
        Item->SetInkID(QStringLiteral("INK"));
        Item->SetPrinterID(QStringLiteral("PRN"));
        Item->SetPrintSpeedName(QStringLiteral("1"));
        Item->SetCompoundCurves(ccMedium);
    }

    // A wagon 170 x 54 x 68 in: hood 51, roof 119, sides 65 % window, rear
    // 50 %; fully wrapped on both sides, hood and rear, no windows.
    void WagonExample()
    {
        AddVehicle(QStringLiteral("CRV"), 170, 54, 68, bsWagon);
        Item->RecalculateOff();
        Item->SetVehicleID(QStringLiteral("CRV"));
        Cover(100, 100, 100, 100, 0);
        ExampleMaterials();
        Item->RecalculateOn();
        Item->Recalculate();
    }

    // An extended pickup priced as a pickup 207 x 56 x 76 in: hood 52,
    // roof 41, sides 20 % window, rear 50 %; all five surfaces with all
    // windows, window media and laminate too.
    void PickupExample()
    {
        AddVehicle(QStringLiteral("F150"), 207, 56, 76, bsPickup);
        Item->RecalculateOff();
        Item->SetVehicleID(QStringLiteral("F150"));
        Cover(100, 100, 100, 100, 100);
        Item->SetDS_IncludeWindows(true);
        Item->SetPS_IncludeWindows(true);
        Item->SetRear_IncludeWindows(true);
        ExampleMaterials();
        Item->SetWindowMediaID(QStringLiteral("WINDOW"));
        Item->SetWindowLaminateID(QStringLiteral("WLAM"));
        Item->RecalculateOn();
        Item->Recalculate();
    }

    THostScope fHost;
    TObjectRef<TkvpboAutofoilLineItem> Item;
    TObjectRef<TkvpboHardNumbers> HardNumbers;
};

// ml of ink per square inch at 720 dpi: (0.0092 x 720 + 1.34) ml per m²,
// and 1 m² = 1 / 0.00064516 sq in.
constexpr double InkPerSqIn = (0.0092 * 720 + 1.34) * 0.00064516;
// 39 sq ft an hour is 39 x 144 / 60 = 93.6 sq in a minute.
constexpr double PrintRate = 93.6;

TEST_F(AutofoilLineItemTest, TheWagonExampleToTheTenThousandth)
{
    WagonExample();
    // Sides 170 x 54 = 9,180 less 65 % window (5,967): 3,213 each; rear
    // 68 x 54 = 3,672 less half: 1,836; hood 68 x 51 = 3,468.
    EXPECT_EQ(Item->PanelArea(), 3213 + 3213 + 1836 + 3468);
    EXPECT_EQ(Item->FullPanelArea(), 11730);
    EXPECT_EQ(Item->WindowArea(), 0);
    // 5 % of 11,730 is 586.5, which rounds to the even 586.
    EXPECT_EQ(Item->PanelMediaSqIn(), 12316);
    EXPECT_EQ(Item->TransferTapeSqIn(), 12316);

    // Media 12,316 x 595 / (48 x 1,800) = 84.81504..; laminate
    // 12,316 x 529 / (54 x 1,800) = 67.02843..; tape 12,316 x 300 /
    // (48 x 3,600) = 21.38194..; ink 11,730 x InkPerSqIn ml = 60.26937.. ml
    // at 0.295 = 17.77946... Totals double each (100 % markup).
    EXPECT_NEAR(Item->InkML(), 11730 * InkPerSqIn, 1e-9);
    Currency cost, total;
    Item->Calc_Materials(cost, total);
    EXPECT_EQ(cost, C("84.8150") + C("67.0284") + C("21.3819") + C("17.7795"));
    EXPECT_EQ(total, C("169.6301") + C("134.0569") + C("42.7639") + C("35.5589"));

    EXPECT_DOUBLE_EQ(Item->CleaningMinutes(), 60);
    EXPECT_DOUBLE_EQ(Item->ApplyAdhesiveMinutes(), 0);
    EXPECT_NEAR(Item->PrintingMinutes(), 11730 / PrintRate, 1e-9);
    EXPECT_NEAR(Item->LaminatingMinutes(), 11730 / 144.0 / 25, 1e-12);
    EXPECT_NEAR(Item->MaskingMinutes(), 11730 * 15 / 4608.0, 1e-12);
    // 30 minutes per 4608 sq in, plus the same again for medium curves.
    EXPECT_NEAR(Item->ApplicationMinutes(), 11730 * 30 / 4608.0 * 2, 1e-12);
    EXPECT_NEAR(Item->Calc_TotalProductionMinutes(),
                60 + 11730 / PrintRate + 11730 / 144.0 / 25 + 11730 * 15 / 4608.0 + 11730 * 30 / 4608.0 * 2, 1e-9);
}

TEST_F(AutofoilLineItemTest, ThePickupExampleToTheTenThousandth)
{
    PickupExample();
    // Sides 207 x 56 = 11,592 less 20 % window (2,318.4 -> 2,318): 9,274;
    // rear 76 x 56 = 4,256, half window; hood 76 x 52; roof 76 x 41.
    EXPECT_EQ(Item->PanelArea(), 9274 + 9274 + 2128 + 3952 + 3116);
    EXPECT_EQ(Item->WindowArea(), 2318 + 2318 + 2128);
    // 27,744 + 1,387 (1,387.2); 6,764 + 338 (338.2); 34,508 + 1,725.
    EXPECT_EQ(Item->PanelMediaSqIn(), 29131);
    EXPECT_EQ(Item->WindowMediaSqIn(), 7102);
    EXPECT_EQ(Item->WindowLaminateSqIn(), 7102);
    EXPECT_EQ(Item->TransferTapeSqIn(), 36233);

    // Panel media 29,131 x 595 / 86,400 = 200.61284..; panel laminate
    // 29,131 x 529 / 97,200 = 158.54217..; window media 7,102 x 786 /
    // (54 x 1,200) = 86.14462..; window laminate 7,102 x 484 / (54 x 1,968)
    // = 32.34500..; tape 36,233 x 300 / 172,800 = 62.90451..; ink
    // 34,508 x InkPerSqIn = 177.30397.. ml at 0.295 = 52.30467...
    Currency cost, total;
    Item->Calc_Materials(cost, total);
    EXPECT_EQ(cost, C("200.6128") + C("158.5422") + C("86.1446") + C("32.3450") + C("62.9045") + C("52.3047"));
    EXPECT_EQ(total, C("401.2256") + C("317.0843") + C("172.2893") + C("64.6900") + C("125.8090") + C("104.6093"));

    EXPECT_NEAR(Item->PrintingMinutes(), 34508 / PrintRate, 1e-9);
    // Both laminates: 27,744 and 6,764 sq in at 25 sq ft a minute.
    EXPECT_NEAR(Item->LaminatingMinutes(), 27744 / 144.0 / 25 + 6764 / 144.0 / 25, 1e-12);
    EXPECT_NEAR(Item->MaskingMinutes(), 27744 * 15 / 4608.0, 1e-12);
    EXPECT_NEAR(Item->ApplicationMinutes(), 34508 * 30 / 4608.0 * 2, 1e-12);
}

// The settings dialog's two examples bring their own vehicle, materials,
// printer and ink, filled in place in new members: they price as the
// wagon and the pickup above.
TEST(AutofoilSettingsExamples, PriceAsTheWagonAndThePickupWorkedOutByHand)
{
    TShopScope host;
    host->LiquidLists = {QStringLiteral("InkjetInks")};
    host->PrinterLists = {QStringLiteral("WideFormatPrinters")};
    host->CustomLists = {QStringLiteral("Vehicles")};
    host->AddLaborRates(C("1.00"), C("1.00"));
    const auto example = [](void (*aPrepare)(TkvpboAutofoilLineItem&)) {
        auto item = NewObject<TkvpboAutofoilLineItem>("TkvpboAutofoilLineItem");
        item->RecalculateOff();
        aPrepare(*item);
        item->RecalculateOn();
        item->Recalculate();
        return item;
    };

    const auto wagon = example(PrepareAutofoilExample1);
    EXPECT_EQ(wagon->Vehicle()->UniqueListName(), QStringLiteral("Honda CR-V"));
    EXPECT_EQ(wagon->Subjectives()->ArtworkComplexity(), 19);
    EXPECT_EQ(wagon->Settings()->BaseDesignTimeMin(), 15);
    EXPECT_FALSE(wagon->WindowMediaChosen());
    EXPECT_EQ(wagon->PanelArea(), 3213 + 3213 + 1836 + 3468);
    EXPECT_EQ(wagon->WindowArea(), 0);
    Currency cost, total;
    wagon->Calc_Materials(cost, total);
    EXPECT_EQ(cost, C("84.8150") + C("67.0284") + C("21.3819") + C("17.7795"));
    EXPECT_DOUBLE_EQ(wagon->CleaningMinutes(), 60);
    EXPECT_NEAR(wagon->PrintingMinutes(), 11730 / PrintRate, 1e-9);
    EXPECT_NEAR(wagon->ApplicationMinutes(), 11730 * 30 / 4608.0 * 2, 1e-12);

    const auto pickup = example(PrepareAutofoilExample2);
    EXPECT_EQ(pickup->Subjectives()->ArtworkComplexity(), 28);
    EXPECT_EQ(pickup->PanelArea(), 9274 + 9274 + 2128 + 3952 + 3116);
    EXPECT_EQ(pickup->WindowArea(), 2318 + 2318 + 2128);
    pickup->Calc_Materials(cost, total);
    EXPECT_EQ(cost, C("200.6128") + C("158.5422") + C("86.1446") + C("32.3450") + C("62.9045") + C("52.3047"));
    EXPECT_NEAR(pickup->LaminatingMinutes(), 27744 / 144.0 / 25 + 6764 / 144.0 / 25, 1e-12);
    // Nothing of the examples reaches the shop's lists.
    EXPECT_TRUE(host->StoreLog.isEmpty());
}

TEST_F(AutofoilLineItemTest, PrintingMinutesAreChargedAtThePrintersRate)
{
    WagonExample();
    // The shop's 1.00 a minute for every production minute, then the
    // printing minutes moved to the printer's 2.00.
    const long double printing = 11730 / PrintRate;
    const Currency expected = C("1.00") * static_cast<long double>(Item->ProductionTimeMinutes()) -
        C("1.00") * printing + C("2.00") * printing;
    EXPECT_EQ(Item->Calc_ProductionLabor(), expected);
    EXPECT_EQ(HardNumbers->GetProductionLabor(), kvRoundToCentsHalfEven(expected));
}

TEST_F(AutofoilLineItemTest, HalfADriversSideWithItsWindow)
{
    // A side of 7,500 sq in with a 25 % window: 1,875 window, 5,625 panel.
    AddVehicle(QStringLiteral("VAN"), 150, 50, 80, bsNone, 25);
    Item->SetVehicleID(QStringLiteral("VAN"));
    Cover(50, 0, 0, 0, 0);
    Item->SetDS_IncludeWindows(true);
    // Half of 5,625 is 2,812.5: the even 2,812.
    EXPECT_EQ(Item->PanelArea(), 2812);
    EXPECT_EQ(Item->FullPanelArea(), 5625);
    EXPECT_EQ(Item->WindowArea(), 1875);

    // Two vehicles double the sums; one and a half rounds after
    // multiplying: 4,218 and 2,812.5 -> 2,812.
    Item->SetQuantity(2);
    EXPECT_EQ(Item->PanelArea(), 5624);
    EXPECT_EQ(Item->WindowArea(), 3750);
    Item->SetQuantity(1.5);
    EXPECT_EQ(Item->PanelArea(), 4218);
    EXPECT_EQ(Item->WindowArea(), 2812);
}

// Shares of an area that are halves in decimal go to the even neighbour,
// on whichever side of the half their binary products fall.
TEST_F(AutofoilLineItemTest, SharesThatAreHalvesGoToTheEvenNeighbour)
{
    struct TCase
    {
        const char* What;
        double Length, Height, Width, Hood, Roof;
        qint32 SideWindow, RearWindow; // percent; windows go with every covered surface
        qint32 DS, PS, Rear, HoodCov, RoofCov;
        qint32 PanelArea, WindowArea;
    };
    const TCase cases[] = {
        // A side of 157 x 49 = 7,693, a quarter of it window (1,923.25):
        // a panel of 5,770, and 35 % of it is 2,019.5.
        {"Miata driver's side", 157, 49, 68, 47, 0, 25, 50, 35, 0, 0, 0, 0, 2020, 1923},
        // A back of 91 x 50 = 4,550 with a 7 % window, 318.5.
        {"rear window", 150, 50, 91, 0, 0, 0, 7, 0, 0, 100, 0, 0, 4550 - 318, 318},
        {"side windows", 91, 50, 80, 0, 0, 7, 0, 100, 100, 0, 0, 0, 2 * (4550 - 318), 2 * 318},
        // A hood of 9 x 10 = 90: 35 % is 31.5.
        {"hood", 150, 50, 9, 10, 0, 0, 0, 0, 0, 0, 35, 0, 32, 0},
        // A roof of 91 x 50 = 4,550: 7 % is 318.5.
        {"roof", 150, 50, 91, 0, 50, 0, 0, 0, 0, 0, 0, 7, 318, 0},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto vehicle = NewObject<TkvpboVehicle>("TkvpboVehicle");
        vehicle->SetLength(c.Length);
        vehicle->SetHeight(c.Height);
        vehicle->SetWidth(c.Width);
        vehicle->SetHoodLength(c.Hood);
        vehicle->SetRoofLength(c.Roof);
        vehicle->SetDSWindowPercent(c.SideWindow);
        vehicle->SetPSWindowPercent(c.SideWindow);
        vehicle->SetRearWindowPercent(c.RearWindow);
        const QString id = QStringLiteral("V%1").arg(++n);
        AddVehicle(id, id, vehicle.Get());
        Item->SetVehicleID(id);
        Cover(c.DS, c.PS, c.Rear, c.HoodCov, c.RoofCov);
        Item->SetDS_IncludeWindows(true);
        Item->SetPS_IncludeWindows(true);
        Item->SetRear_IncludeWindows(true);
        EXPECT_EQ(Item->PanelArea(), c.PanelArea);
        EXPECT_EQ(Item->WindowArea(), c.WindowArea);
    }

    // The waste shares of the settings, on a back of 4,550 without a
    // window: 7 % of it is 318.5, 3.5 % is 159.25.
    auto plain = NewObject<TkvpboVehicle>("TkvpboVehicle");
    plain->SetWidth(91);
    AddVehicle(QStringLiteral("PLAIN"), QStringLiteral("plain"), plain.Get());
    Item->SetVehicleID(QStringLiteral("PLAIN"));
    Cover(0, 0, 100, 0, 0);
    Item->VWSettings()->SetMediaWastePercent(7);
    Item->VWSettings()->SetLaminateWastePercent(3.5);
    EXPECT_EQ(Item->PanelArea(), 4550);
    EXPECT_EQ(Item->PanelMediaSqIn(), 4550 + 318);
    EXPECT_EQ(Item->TransferTapeSqIn(), 4550 + 318);
    EXPECT_EQ(Item->PanelLaminateSqIn(), 4550 + 159);
}

TEST_F(AutofoilLineItemTest, LiquidsPricePerSquareInchOfCoverage)
{
    AddVehicle(QStringLiteral("VAN"), 150, 50, 80, bsNone, 25);
    Item->SetVehicleID(QStringLiteral("VAN"));
    Cover(50, 0, 0, 0, 0);
    Item->SetDS_IncludeWindows(true);
    Item->SetPrepSolutionID(QStringLiteral("PREP"));
    Item->SetLiquidAdhesiveID(QStringLiteral("GLUE"));
    // Prep over the whole panel and window, 7,500 sq in, at 29.95 per
    // 57,600 sq in: 3.89973..; adhesive over the covered panel, 2,812 sq in,
    // at 19.99 per 14,400: 3.90359...
    Currency cost, total;
    Item->Calc_Materials(cost, total);
    EXPECT_EQ(cost, C("3.8997") + C("3.9036"));
    EXPECT_EQ(total, C("7.7995") + C("7.8072"));
    // Half a minute per square foot of covered panel.
    EXPECT_NEAR(Item->ApplyAdhesiveMinutes(), 2812 / 144.0 * 0.5, 1e-12);

    // The manifest in quarts: 7,500 x 128 oz / 57,600 / 32 = 0.52 qts of
    // prep; (2,812 + 1,875) x 32 oz / 14,400 / 32 = 0.33 qt of adhesive.
    const QString manifest = Item->InternalGetJobManifestDetailsXML();
    EXPECT_TRUE(manifest.contains(QStringLiteral("0.52 qts"))) << qPrintable(manifest);
    EXPECT_TRUE(manifest.contains(QStringLiteral("0.33 qts"))) << qPrintable(manifest);
}

TEST_F(AutofoilLineItemTest, MinuteTermsOnTheirEdges)
{
    WagonExample();
    Item->SetCleaningTime(20);
    Item->SetCleaningTimeUnits(euMinutes);
    EXPECT_DOUBLE_EQ(Item->CleaningMinutes(), 20);
    Item->SetCleaningTimeUnits(euHours);
    EXPECT_DOUBLE_EQ(Item->CleaningMinutes(), 1200);

    // A laminator of no speed stops the laminating sum; the price stays
    // finite.
    Item->SetLaminatorSqFtPerMin(0);
    EXPECT_DOUBLE_EQ(Item->LaminatingMinutes(), 0);
    EXPECT_TRUE(Item->Total() > Currency());

    // A speed given in square inches fails its check: no printing minutes,
    // never a division by (nearly) zero.
    auto* odd = fHost->AddMember<TPrinterMember>(QStringLiteral("WideFormatPrinters"), QStringLiteral("ODD"));
    odd->Data.UniqueListName = QStringLiteral("Odd");
    odd->Data.PluginDataObject =
        PrinterExtras(QStringLiteral("WideFormatPrinters"), QStringLiteral("1"), 500, euSqInches, 720, 720);
    Item->SetPrinterID(QStringLiteral("ODD"));
    EXPECT_DOUBLE_EQ(Item->PrintingMinutes(), 0);
    // A print mode the printer lacks uses no ink.
    Item->SetPrintSpeedName(QStringLiteral("none"));
    EXPECT_DOUBLE_EQ(Item->InkML(), 0);

    // Rivets, corrugation and curves add their shares of the base.
    Item->SetRivets(rLots);
    Item->SetCorrugation(cSome);
    Item->SetCompoundCurves(ccHard);
    EXPECT_NEAR(Item->ApplicationMinutes(), 11730 * 30 / 4608.0 * (1 + 0.8 + 1 + 2), 1e-12);
}

TEST_F(AutofoilLineItemTest, NothingCoveredPricesNoArea)
{
    AddVehicle(QStringLiteral("CRV"), 170, 54, 68, bsWagon);
    Item->SetVehicleID(QStringLiteral("CRV"));
    ExampleMaterials();
    EXPECT_EQ(Item->PanelArea(), 0);
    EXPECT_EQ(Item->FullPanelArea(), 0);
    EXPECT_EQ(Item->WindowArea(), 0);
    Currency perSqFt = C("1");
    EXPECT_FALSE(Item->Final_Total_Per_SF(perSqFt));
    EXPECT_EQ(perSqFt, Currency());
    // Nothing covered leaves out the surfaces and windows, never "wrapped on  including".
    EXPECT_EQ(Item->GetAutoDescriptionText(), QStringLiteral("CRV truck wrapped.  Vehicle cleaned.  "));
}

TEST_F(AutofoilLineItemTest, DescriptionSentences)
{
    PickupExample();
    Item->SetRoof_CovPercent(0);
    Item->SetPS_IncludeWindows(false);
    Item->SetPrepSolutionID(QStringLiteral("PREP"));
    Item->SetLiquidAdhesiveID(QStringLiteral("GLUE"));
    EXPECT_EQ(Item->GetAutoDescriptionText(),
              QStringLiteral("F150 truck wrapped on driver's side, passenger's side, rear and hood including the "
                             "driver's side and rear windows.  Panel graphics printed on PANEL vinyl and laminated "
                             "with PLAM vinyl.  Window graphics printed on WINDOW vinyl and laminated with WLAM "
                             "vinyl.  Vehicle cleaned and prepped using PREP liquid.  GLUE liquid used to make "
                             "graphics stick more aggressively."));
    // A medium or laminate not chosen leaves its words out, never "printed on .".
    Item->SetWindowMediaID(QString());
    Item->SetPanelMediaID(QString());
    Item->SetPanelLaminateID(QString());
    EXPECT_TRUE(Item->GetAutoDescriptionText().contains(
        QStringLiteral("windows.  Panel graphics printed.  Window graphics printed and laminated with WLAM vinyl.  "
                       "Vehicle")))
        << Item->GetAutoDescriptionText().toStdString();
    Item->SetDS_IncludeWindows(false);
    Item->SetCleaningTime(0);
    EXPECT_TRUE(Item->GetAutoDescriptionText().contains(
        QStringLiteral("including the rear window.  Panel graphics")));
    EXPECT_TRUE(Item->GetAutoDescriptionText().contains(QStringLiteral("Vehicle prepped using PREP liquid.  ")));
    Item->SetVehicleID(QString());
    EXPECT_EQ(Item->GetAutoDescriptionText(), QString());
}

TEST_F(AutofoilLineItemTest, WorkOrderRowsAndManifest)
{
    PickupExample();
    Item->SetHood_CovPercent(0);
    Item->SetPS_IncludeWindows(false);
    QString expected;
    const auto row = [&](const char* aCaption, const QString& aValue) {
        TkvpboPluginLineItem::AddWorkOrderXMLItem(expected, QLatin1String(aCaption), aValue);
    };
    const char* newLine = kvWorkOrderDetailNewLine;
    row("Vehicle", QStringLiteral("F150"));
    row(newLine, QString());
    row("Driver's side", QStringLiteral("100% wrapped (incl. windows)"));
    row("Passenger's side", QStringLiteral("100% wrapped"));
    row(newLine, QString());
    row("Rear", QStringLiteral("100% wrapped (incl. windows)"));
    row("Roof", QStringLiteral("100% wrapped"));
    row(newLine, QString());
    row("Cleaning time", QStringLiteral("1.00 Hours"));
    row("Prep solution", QString());
    row("Liquid adhesive", QString());
    row(newLine, QString());
    row("Printer", QStringLiteral("Wide 1"));
    row("Print Speed", QStringLiteral("1"));
    row("Ink", QStringLiteral("INK"));
    row(newLine, QString());
    row("Panel media", QStringLiteral("PANEL"));
    row("Panel laminate", QStringLiteral("PLAM"));
    row(newLine, QString());
    row("Window media", QStringLiteral("WINDOW"));
    row("Window laminate", QStringLiteral("WLAM"));
    row(newLine, QString());
    row("Transfer tape", QStringLiteral("TAPE"));
    EXPECT_EQ(Item->InternalGetWorkOrderDetailsXML(), expected);

    // Panel 9,274 + 9,274 + 2,128 + 3,116 = 23,792 sq in = 165.22 sq ft;
    // windows 2,318 + 2,128 = 4,446 = 30.88 sq ft; ink 28,238 sq in at
    // 1,000 ml per 14,400 sq in = 1,960.97 ml.
    QString manifest;
    TkvpboPluginLineItem::AddJobManifestXMLItem(manifest, QStringLiteral("INK"), QStringLiteral("InkjetInks"),
                                                QStringLiteral("Ink: INK"), QStringLiteral("1960.97 ml"));
    TkvpboPluginLineItem::AddJobManifestXMLItem(manifest, QStringLiteral("PANEL"),
                                                QStringLiteral("WideFormatPrintMedia_AcctLink"),
                                                QStringLiteral("Panel Media: PANEL"), QStringLiteral("165.22 Sq. ft"));
    const QString actual = Item->InternalGetJobManifestDetailsXML();
    EXPECT_TRUE(actual.startsWith(manifest)) << qPrintable(actual);
    EXPECT_TRUE(actual.contains(QStringLiteral("Window Laminate: WLAM"))) << qPrintable(actual);
    EXPECT_TRUE(actual.contains(QStringLiteral("30.88"))) << qPrintable(actual);

    // Without windows there are no window rows in the manifest.
    Item->SetDS_IncludeWindows(false);
    Item->SetRear_IncludeWindows(false);
    EXPECT_FALSE(Item->InternalGetJobManifestDetailsXML().contains(QStringLiteral("Window")));
}

} // namespace
