// The plug-in names and the plug-in XML of first-generation line items: one
// golden text per item type, worked out by hand from the element tables,
// the embroidery garments from a garment table written when the test runs,
// values escaped exactly once and numbers the same under any locale.
#include "fgDatabase.h"
#include "fgFixtureDocumentTables.h"
#include "fgFixtureWriter.h"
#include "fgTable.h"
#include "kvQ1ItemPluginXml.h"

#include <QDomDocument>
#include <QLocale>
#include <QMap>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using TColumns = QMap<QString, QVariant>;

// The columns every item row shares, with the pieces they give.
TColumns CommonColumns()
{
    return {{"AutoCalcDescription", true}, {"Description", "Sign"}, {"CopyAndColors", "Red"},
            {"Override", false},           {"Quantity", 4.0},       {"Taxed", true},
            {"Subtotal", 10.0},            {"SArt", 1},             {"SDifficulty", 2},
            {"SWorkload", 3},              {"SMarket", 4},          {"SMargin", 5},
            {"B1", true}};
}
const QString cCommon = "<AutoDescription>True</AutoDescription><Description>Sign</Description>"
                        "<CopyAndColors>Red</CopyAndColors><Overridden>False</Overridden><Quantity>4</Quantity>"
                        "<Taxable>True</Taxable><Total>10</Total>";
const QString cDefaultSubjectives =
    "<Subjectives><TkvpboSubjectives><ArtworkComplexity>0</ArtworkComplexity>"
    "<GeneralDifficultyLevel>0</GeneralDifficultyLevel><ShopWorkload>50</ShopWorkload><MarketLevel>50</MarketLevel>"
    "<Margin>100</Margin></TkvpboSubjectives></Subjectives>";
const QString cRowSubjectives =
    "<Subjectives><TkvpboSubjectives><ArtworkComplexity>1</ArtworkComplexity>"
    "<GeneralDifficultyLevel>2</GeneralDifficultyLevel><ShopWorkload>3</ShopWorkload><MarketLevel>4</MarketLevel>"
    "<Margin>5</Margin></TkvpboSubjectives></Subjectives>";
// Each = 10 / 4.
QString Pricing(bool aApply)
{
    return QStringLiteral("<ApplyQuantityDiscount>%1</ApplyQuantityDiscount>"
                          "<QDiscID>qSystem - Default QuanDisc</QDiscID><CommonTasks></CommonTasks><Each>2.5</Each>")
        .arg(aApply ? "True" : "False");
}

TFirstGenRecord Row(const TColumns& aColumns)
{
    TColumns all = CommonColumns();
    for (auto it = aColumns.begin(); it != aColumns.end(); ++it)
        all[it.key()] = it.value();
    auto names = std::make_shared<QStringList>(all.keys());
    return TFirstGenRecord(names, QVector<QVariant>(all.begin(), all.end()), {});
}

// Members are "<list>#<name>"; a name "Unknown" or an empty one is no member.
TQ1ItemLookups Lookups(bool aMetric = false, const TFirstGenTable* aGarments = nullptr)
{
    TQ1ItemLookups lookups;
    lookups.UseMetricUnits = aMetric;
    lookups.Garments = aGarments;
    lookups.MemberID = [](const QString& aList, const QString& aName) {
        return aName.isEmpty() || aName.startsWith(QStringLiteral("Unknown")) ? QString() : aList + "#" + aName;
    };
    lookups.DimensionalItem = [](const QString& aName, TQ1DimensionalItem& aItem) {
        if (aName == QStringLiteral("Trim"))
            aItem = {QStringLiteral("T1"), true, 2};
        else if (aName == QStringLiteral("Panel"))
            aItem = {QStringLiteral("P1"), false, 1};
        else
            return false;
        return true;
    };
    return lookups;
}

QString Vinyl(int aSlot, const QString& aId, int aColors, int aCoverage)
{
    return QStringLiteral("<Vinyl%1ID>%2</Vinyl%1ID><Vinyl%1Overlaps>False</Vinyl%1Overlaps>"
                          "<Vinyl%1Colors>%3</Vinyl%1Colors><Vinyl%1Coverage>%4</Vinyl%1Coverage>")
        .arg(aSlot)
        .arg(aId)
        .arg(aColors)
        .arg(aCoverage);
}

QString Dim(const char* aLength, const char* aWidth, int aType, int aUnits, const char* aOne, const char* aTwo)
{
    return QStringLiteral("<Length>%1</Length><Width>%2</Width><Depth>0</Depth><DimItemType>%3</DimItemType>"
                          "<Units>%4</Units><OneDimDescription></OneDimDescription>"
                          "<TwoDimDescription></TwoDimDescription><ThreeDimDescription></ThreeDimDescription>"
                          "<OneDimItemID>%5</OneDimItemID><TwoDimItemID>%6</TwoDimItemID>"
                          "<ThreeDimItemID></ThreeDimItemID>")
        .arg(aLength, aWidth)
        .arg(aType)
        .arg(aUnits)
        .arg(aOne, aTwo);
}

struct TGolden
{
    const char* Name;
    int Type;
    TColumns Columns;
    bool Metric;
    const char* Root;
    QString Own;
    bool RowSubjectives;
    bool Apply = true;
};

std::vector<TGolden> Goldens()
{
    return {
        {"retail", 4, {{"S1", "Banner"}}, false, "TkvpboRetailLineItem",
         "<RetailItemID>RetailItems_AcctLink#Banner</RetailItemID>", false},
        {"labour", 11, {{"S1", "Install"}}, false, "TkvpboLaborLineItem",
         "<LaborRateID>LaborRates_AcctLink#Install</LaborRateID>", false},
        {"free form, B2 only", 5, {{"C2", 12.5}, {"B1", false}, {"B2", true}}, false, "TkvpboFreeFormItem",
         "<CostEach>12.5</CostEach><FFItemType>1</FFItemType>", false, false},
        {"free form, B1", 5, {{"C2", 0.0}, {"B2", true}}, false, "TkvpboFreeFormItem",
         "<CostEach>0</CostEach><FFItemType>0</FFItemType>", false},
        {"free form, neither", 5, {{"C2", 3.25}, {"B1", false}, {"B2", false}}, false, "TkvpboFreeFormItem",
         "<CostEach>3.25</CostEach><FFItemType>2</FFItemType>", false, false},
        {"RTA",
         7,
         {{"F1", 3.5}, {"S1", "OPEN"}, {"B2", true}, {"I2", 15}, {"B4", false}, {"F2", 6.0}, {"F3", 2.25},
          {"I1", 2}, {"I4", 4}, {"S2", "White"}},
         false,
         "TkvpboRTALineItem",
         "<CapHeight>3.5</CapHeight><Units>1</Units><CustomerText>OPEN</CustomerText>"
         "<AssembleGraphicInShop>True</AssembleGraphicInShop><AssemblyTime>15</AssemblyTime>"
         "<AssemblyTimeUnits>2</AssemblyTimeUnits><ApplyAssemblyTimeToEach>False</ApplyAssemblyTimeToEach>"
         "<LogoWidth>6</LogoWidth><LogoHeight>2.25</LogoHeight><LogoColors>2</LogoColors>"
         "<IsPrespacedItem>True</IsPrespacedItem><Sets>2</Sets><LettersPerSet>4</LettersPerSet>"
         "<TransferTapeID>Default Transfer Tape</TransferTapeID><VinylID>Vinyls#White</VinylID>",
         false},
        {"vinyl sign, metric",
         1,
         {{"I1", 2}, {"F1", 24.0}, {"F2", 36.5}, {"S1", "Alumalite"}, {"I10", 3}, {"S2", "Red"}, {"I3", 40},
          {"S3", ""}, {"I4", 0}, {"S4", "Blue"}, {"I5", 25}, {"I2", 1}},
         true,
         "TkvpboVinylSignsLineItem",
         "<Sides>2</Sides><Height>24</Height><Width>36.5</Width><Units>4</Units>"
         "<SubstrateID>Substrates_AcctLink#Alumalite</SubstrateID><BackgroundPaintID>Default BG Paint"
         "</BackgroundPaintID><BackgroundCoats>3</BackgroundCoats>" +
             Vinyl(1, "Vinyls#Red", 1, 40) + Vinyl(2, "", 1, 0) + Vinyl(3, "Vinyls#Blue", 1, 25) +
             Vinyl(4, "", 1, 0) + Vinyl(5, "", 1, 0) +
             "<TransferTapeID>Default Transfer Tape</TransferTapeID>"
             "<BackgroundShapingDifficulty>1</BackgroundShapingDifficulty>",
         true},
        {"vinyl sign without background",
         1,
         {{"B1", false}, {"I10", 3}, {"I1", 1}, {"F1", 1.0}, {"F2", 2.0}, {"S1", "Unknown"}, {"I2", 0}},
         false,
         "TkvpboVinylSignsLineItem",
         "<Sides>1</Sides><Height>1</Height><Width>2</Width><Units>1</Units><SubstrateID></SubstrateID>"
         "<BackgroundPaintID>Default BG Paint</BackgroundPaintID><BackgroundCoats>0</BackgroundCoats>" +
             // Empty columns give empty elements.
             QStringLiteral("<Vinyl1ID></Vinyl1ID><Vinyl1Overlaps>False</Vinyl1Overlaps><Vinyl1Colors>1"
                            "</Vinyl1Colors><Vinyl1Coverage></Vinyl1Coverage>") +
             "<Vinyl2ID></Vinyl2ID><Vinyl2Overlaps>False</Vinyl2Overlaps><Vinyl2Colors>1"
             "</Vinyl2Colors><Vinyl2Coverage></Vinyl2Coverage>"
             "<Vinyl3ID></Vinyl3ID><Vinyl3Overlaps>False</Vinyl3Overlaps><Vinyl3Colors>1"
             "</Vinyl3Colors><Vinyl3Coverage></Vinyl3Coverage>" +
             Vinyl(4, "", 1, 0) + Vinyl(5, "", 1, 0) +
             "<TransferTapeID>Default Transfer Tape</TransferTapeID>"
             "<BackgroundShapingDifficulty>0</BackgroundShapingDifficulty>",
         true, false},
        {"window graphics",
         2,
         {{"B1", false}, {"F5", 30.0}, {"F4", 48.0}, {"S4", "By Hour"}, {"C4", 15.0}, {"C8", 0.5}, {"F6", 12.0},
          {"B2", true}, {"S1", "Red"}, {"I1", 60}, {"S2", ""}, {"I2", 0}, {"S3", "Blue"}, {"I3", 30}},
         false,
         "TkvpboWindowGraphicsLineItem",
         "<Height>30</Height><Width>48</Width><Units>1</Units><TravelChargeMethod>2</TravelChargeMethod>"
         "<CleaningCharge>15</CleaningCharge><TravelCharge>0.5</TravelCharge><TravelChargeQuan>12"
         "</TravelChargeQuan><ChargeForCleaning>True</ChargeForCleaning>" +
             Vinyl(1, "Vinyls#Red", 1, 60) + Vinyl(2, "", 0, 0) + Vinyl(3, "Vinyls#Blue", 1, 30) +
             Vinyl(4, "", 0, 0) + Vinyl(5, "", 0, 0) + "<TransferTapeID>Default Transfer Tape</TransferTapeID>",
         true, false},
        {"thermal printing",
         8,
         {{"F1", 12.0}, {"F2", 18.0}, {"B2", false}, {"I2", 3}, {"S9", "300 DPI"}, {"S8", "Gerber"},
          {"S1", "Vinyl Film"}, {"S2", "Gold"}, {"S3", ""}, {"S4", "Silver"}, {"I3", 2}, {"I4", 0}, {"I5", 1}},
         false,
         "TkvpboThermalPrintingLineItem",
         "<Height>12</Height><Width>18</Width><ApplyPrintsInHouse>False</ApplyPrintsInHouse>"
         "<TrimmingDifficulty>3</TrimmingDifficulty><MountBothSides>False</MountBothSides>"
         "<DPIName>300 DPI</DPIName><Units>1</Units><PrinterID>ThermalPrinters#Gerber</PrinterID>"
         "<PrintMediaID>ThermalSubstrates_AcctLink#Vinyl Film</PrintMediaID><Foil1ID>ThermalFoils#Gold</Foil1ID>"
         "<Foil2ID></Foil2ID><Foil3ID>ThermalFoils#Silver</Foil3ID><Foil4ID></Foil4ID>"
         "<MountingSubstrateID></MountingSubstrateID><TransferTapeID>Default Transfer Tape</TransferTapeID>"
         "<Foil1Passes>2</Foil1Passes><Foil2Passes>0</Foil2Passes><Foil3Passes>1</Foil3Passes>"
         "<Foil4Passes>0</Foil4Passes>",
         true},
        {"silk-screened sign",
         9,
         {{"I1", 1}, {"F2", 24.0}, {"F1", 18.0}, {"I2", 2}, {"I10", 2}, {"C5", 35.0}, {"S2", "Black"},
          {"S3", "White"}, {"S4", ""}, {"F8", 4.0}, {"B2", true}, {"F7", 0.75}, {"S1", "Coroplast"}, {"I3", 50},
          {"I4", 20}, {"I5", 0}},
         false,
         "TkvpboSPSignsLineItem",
         "<Sides>1</Sides><Width>24</Width><Height>18</Height><Units>1</Units><Colors>2</Colors>"
         "<Setups>2</Setups><SetupCharges>35</SetupCharges><PressID></PressID>"
         "<Ink1ID>SilkScreeningInks#Black</Ink1ID><Ink2ID>SilkScreeningInks#White</Ink2ID><Ink3ID></Ink3ID>"
         "<Ink4ID></Ink4ID><NumUpPerPull>4</NumUpPerPull><NumUpOnlyAffectsProdTime>True"
         "</NumUpOnlyAffectsProdTime><MinPerPull>0.75</MinPerPull><SubstrateID>Substrates_AcctLink#Coroplast"
         "</SubstrateID><Ink1Coverage>50</Ink1Coverage><Ink2Coverage>20</Ink2Coverage><Ink3Coverage>0"
         "</Ink3Coverage><Ink4Coverage>0</Ink4Coverage>",
         true},
        {"wide-format inkjet",
         14,
         {{"F1", 54.0}, {"F2", 96.0}, {"B3", false}, {"B2", true}, {"S7", "Production"}, {"I3", 2},
          {"S3", "Gloss"}, {"S5", ""}, {"S2", "Foamcore"}, {"S1", "Banner Vinyl"}, {"S4", "Eco"},
          {"S6", "Wide Jet 54"}},
         false,
         "TkvpboWideFormatInkjetItem",
         "<Width>54</Width><Length>96</Length><Units>1</Units><DoubleSidedPrint>False</DoubleSidedPrint>"
         "<DoubleSidedMount>True</DoubleSidedMount><PrintSpeedName>Production</PrintSpeedName>"
         "<LaminatorSqFtPerMin>25</LaminatorSqFtPerMin><TrimDifficulty>2</TrimDifficulty>"
         "<TopLaminateID>Laminates#Gloss</TopLaminateID><BottomLaminateID></BottomLaminateID>"
         "<MountingSubstrateID>MountingSubstrates#Foamcore</MountingSubstrateID>"
         "<PrintMediaID>WideFormatPrintMedia_AcctLink#Banner Vinyl</PrintMediaID><InkID>InkjetInks#Eco</InkID>"
         "<PrinterID>WideFormatPrinters#Wide Jet 54</PrinterID><TransferTape>Default Transfer Tape</TransferTape>",
         true},
        {"one-dimensional item", 10, {{"S1", "Trim"}, {"F1", 5.0}, {"F2", 6.0}, {"F3", 7.5}}, false,
         "TkvpboDimensionalLineItem", Dim("7.5", "0", 0, 2, "T1", ""), false},
        {"two-dimensional item", 10, {{"S1", "Panel"}, {"F1", 5.0}, {"F2", 6.0}, {"F3", 7.5}}, false,
         "TkvpboDimensionalLineItem", Dim("5", "6", 1, 1, "", "P1"), false},
        {"dimensional item not found", 10, {{"S1", "Nothing"}, {"F1", 5.0}, {"F2", 6.0}, {"F3", 7.5}}, false,
         "TkvpboDimensionalLineItem", Dim("5", "6", 1, 16, "", ""), false},
    };
}

TEST(Q1ItemPluginXml, GivesEachTypesElementsInOrder)
{
    for (const TGolden& g : Goldens()) {
        SCOPED_TRACE(g.Name);
        const QString root = QString::fromLatin1(g.Root);
        const QString expected = "<" + root + ">" + g.Own + cCommon +
                                 (g.RowSubjectives ? cRowSubjectives : cDefaultSubjectives) + Pricing(g.Apply) +
                                 "</" + root + ">";
        EXPECT_EQ(BuildItemPluginXML(g.Type, Row(g.Columns), Lookups(g.Metric)).toStdString(),
                  expected.toStdString());
    }
}

TEST(Q1ItemPluginXml, NamesThePluginOfEachType)
{
    const std::pair<int, const char*> names[] = {
        {0, ""},
        {1, "VinylSignsPlugin"},
        {2, "WindowGraphicsPlugin"},
        {3, ""},
        {4, "RetailItemsPlugin"},
        {5, "FreeFormPlugin"},
        {6, ""},
        {7, "RTAPlugin"},
        {8, "ThermalPrintingPlugin"},
        {9, "SPSignsPlugin"},
        {10, "DimensionalItemsPlugin"},
        {11, "LaborItemsPlugin"},
        {12, "SPGarmentsPlugin"},
        {13, "EmbroideryPlugin"},
        {14, "WideFormatInkjetPlugin"},
        {15, ""},
        {-1, ""},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(ItemPluginName(type), QString::fromLatin1(name)) << type;
    // The types without XML: none at all, also for the garments plug-in.
    for (int type : {0, 3, 6, 12, 15})
        EXPECT_TRUE(BuildItemPluginXML(type, Row({}), Lookups()).isEmpty()) << type;
}

TEST(Q1ItemPluginXml, TravelChargeMethodOnlyForTheExactWords)
{
    const std::pair<const char*, int> methods[] = {
        {"By Mile", 1}, {"By Hour", 2}, {"By Job", 3}, {"by hour", 0}, {"BY JOB", 0}, {"", 0}, {"By Hour ", 0}};
    for (const auto& [text, method] : methods) {
        const QString xml = BuildItemPluginXML(2, Row({{"S4", text}}), Lookups());
        EXPECT_TRUE(xml.contains(QStringLiteral("<TravelChargeMethod>%1</TravelChargeMethod>").arg(method)))
            << text;
    }
}

TEST(Q1ItemPluginXml, EscapesValuesExactlyOnce)
{
    const QString xml = BuildItemPluginXML(
        4, Row({{"Description", "Tom's <Sign> & \"Co\""}, {"S1", "Nuts & <Bolts>"}}), Lookups());
    EXPECT_TRUE(xml.contains(
        "<Description>Tom&apos;s &lt;Sign&gt; &amp; &quot;Co&quot;</Description>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<RetailItemID>RetailItems_AcctLink#Nuts &amp; &lt;Bolts&gt;</RetailItemID>"))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains("&amp;amp;") || xml.contains("&amp;lt;"));
}

// A quantity of 0 counts as 1, as a stored line holds it: Each is then the
// whole subtotal, not a division by zero.
TEST(Q1ItemPluginXml, EachOfAZeroQuantityIsTheSubtotal)
{
    for (const QVariant& quantity : {QVariant(0.0), QVariant()}) {
        const QString xml = BuildItemPluginXML(11, Row({{"Quantity", quantity}, {"Subtotal", 12.5}}), Lookups());
        EXPECT_TRUE(xml.contains("<Each>12.5</Each>")) << xml.toStdString();
    }
    const QString third = BuildItemPluginXML(11, Row({{"Quantity", 3.0}, {"Subtotal", 1.0}}), Lookups());
    EXPECT_TRUE(third.contains("<Each>0.333333333333333")) << third.toStdString();
}

// A control character in a first-generation text is left out of the XML,
// which stays well-formed, its hours (2.5, the work order's 150 minutes)
// readable.
TEST(Q1ItemPluginXml, ControlCharactersInTextsKeepTheXmlWellFormed)
{
    const QString xml = BuildItemPluginXML(
        11, Row({{"Description", "Install\x01 bay\x1b 2"}, {"Quantity", 2.5}, {"Subtotal", 150.0}}), Lookups());
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml)) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Description>Install bay 2</Description>")) << xml.toStdString();
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("Quantity")).item(0).toElement().text(), QStringLiteral("2.5"))
        << xml.toStdString();
}

TEST(Q1ItemPluginXml, NumbersAreTheSameUnderAGermanLocale)
{
    std::vector<QString> english;
    for (const TGolden& g : Goldens())
        english.push_back(BuildItemPluginXML(g.Type, Row(g.Columns), Lookups(g.Metric)));

    const QLocale before;
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    const auto restore = qScopeGuard([&] {
        QLocale::setDefault(before);
        std::setlocale(LC_ALL, cBefore.c_str());
    });
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where the machine has it
    size_t i = 0;
    for (const TGolden& g : Goldens()) {
        SCOPED_TRACE(g.Name);
        EXPECT_EQ(BuildItemPluginXML(g.Type, Row(g.Columns), Lookups(g.Metric)), english[i++]);
    }
    EXPECT_TRUE(english[5].contains("<CapHeight>3.5</CapHeight>"));
}

// The garment "T100" with sizes S to 2XL and image areas 1 and 3.
class Q1EmbroideryXml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = fgFixtureFolder(QStringLiteral("embroidery"));
        fgWriteTextilesTable(folder, {fgGarmentRow("T100", {"S", "M", "L", "XL", "2XL"},
                                                   {{"Left Chest", 4.0, 4.0}, {}, {"Full Back", 12.0, 14.5}})});
        fGarments = TFirstGenDatabase(folder).OpenTable(QStringLiteral("textiles"));
    }

    // Threads Navy and Gold at 70 %; 3 of size 2 and 1 of size 5 with
    // stitches in areas 1 and 3.
    static TColumns Columns()
    {
        TColumns c = {{"S1", "T100"}, {"S2", "Navy"}, {"S3", "Gold"}, {"I27", 70}, {"B1", false}, {"B4", true}};
        for (int n = 1; n <= 26; ++n)
            c.insert(QStringLiteral("I%1").arg(n), 0);
        c["I2"] = 3;
        c["I5"] = 1;
        c["I11"] = 5000;
        c["I13"] = 12000;
        c["I19"] = 2;
        c["I21"] = 4;
        return c;
    }

    std::unique_ptr<TFirstGenTable> fGarments;
};

TEST_F(Q1EmbroideryXml, WritesAGarmentPerSizeOrderedWithItsAreas)
{
    const QString areas =
        "<AreaDefs><TkvpboEmbAreaDef><ImageAreaDesc>Left Chest</ImageAreaDesc><ImageAreaW>4</ImageAreaW>"
        "<ImageAreaH>4</ImageAreaH><ImageAreaUnits>1</ImageAreaUnits><StitchCount>5000</StitchCount>"
        "<Colors>2</Colors></TkvpboEmbAreaDef><TkvpboEmbAreaDef><ImageAreaDesc>Full Back</ImageAreaDesc>"
        "<ImageAreaW>12</ImageAreaW><ImageAreaH>14.5</ImageAreaH><ImageAreaUnits>1</ImageAreaUnits>"
        "<StitchCount>12000</StitchCount><Colors>4</Colors></TkvpboEmbAreaDef></AreaDefs>";
    auto garment = [&](const char* aSize, int aQuantity) {
        return QStringLiteral("<TkvpboEmbroideredGarment><GarmentID>Garments_AcctLink#T100 - %1</GarmentID>"
                              "<GarmentDesc>T100 - %1</GarmentDesc><Quantity>%2</Quantity>")
                   .arg(aSize)
                   .arg(aQuantity) +
               areas + "</TkvpboEmbroideredGarment>";
    };
    const QString expected =
        "<TkvpboEmbroideryLineItem><Thread1ID>Threads#Navy</Thread1ID><Thread2ID>Threads#Gold</Thread2ID>"
        "<Thread1Percent>70</Thread1Percent><Thread2Percent>30</Thread2Percent>"
        "<MachineID>EmbroideryMachineFromQuillary1</MachineID>"
        "<GarmentsProvidedByCustomer>False</GarmentsProvidedByCustomer><ChargeForDigitizing>True"
        "</ChargeForDigitizing><EmbroideredGarments>" +
        garment("M", 3) + garment("2XL", 1) + "</EmbroideredGarments>" + cCommon + cRowSubjectives + Pricing(false) +
        "</TkvpboEmbroideryLineItem>";
    EXPECT_EQ(BuildItemPluginXML(13, Row(Columns()), Lookups(false, fGarments.get())).toStdString(),
              expected.toStdString());
}

TEST_F(Q1EmbroideryXml, AnUnknownGarmentCodeGivesNoXmlAndAMissingSizeFails)
{
    TColumns unknownCode = Columns();
    unknownCode["S1"] = "T999";
    EXPECT_TRUE(BuildItemPluginXML(13, Row(unknownCode), Lookups(false, fGarments.get())).isEmpty());

    // Size 4 ("XL") is not in the garment list.
    TQ1ItemLookups lookups = Lookups(false, fGarments.get());
    lookups.MemberID = [](const QString& aList, const QString& aName) {
        return aName == QStringLiteral("T100 - XL") ? QString() : aList + "#" + aName;
    };
    TColumns xl = Columns();
    xl["I4"] = 2;
    EXPECT_THROW(BuildItemPluginXML(13, Row(xl), lookups), EQ1ItemError);
    EXPECT_NO_THROW(BuildItemPluginXML(13, Row(Columns()), lookups));
}

} // namespace
