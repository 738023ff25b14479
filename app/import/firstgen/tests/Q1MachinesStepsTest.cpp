// Printers, presses and the embroidery machine read through the real
// machines plug-in: the exact XML of each, the thermal speed conversion,
// and a print-mode description that needs escaping.
#include "Q1ImportTestSupport.h"

#include "fgFixtureTables.h"
#include "qlboMachine.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace {

// The XML with each freshly generated Id of a part written as "*".
QString WithoutFreshIds(QString aXml, const QString& aOwnId)
{
    static const QRegularExpression id(QStringLiteral("<Id>[^<]+</Id>"));
    aXml.replace(id, QStringLiteral("<Id>*</Id>"));
    return aXml.replace(aOwnId, QStringLiteral("OWN"));
}

TEST(Q1ThermalSpeed, ConvertsToSquareUnitsPerMinute)
{
    struct Case
    {
        double Speed;
        const char* Units;
        double Expected;
        TQLUnit Unit;
    };
    const Case cases[] = {
        {120, "Sq. Ft. / Hour", 2, euSqFeet},        // 120 / 60
        {2, "Sq. In. / Second", 120, euSqInches},    // 2 x 60
        {236, "Sq. In. / Minute", 236, euSqInches},  // as read
        {120, "sq. ft. / hour", 120, euSqInches},    // only the exact text converts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Units);
        const auto [speed, unit] = kvQ1ThermalSpeed(c.Speed, QString::fromLatin1(c.Units));
        EXPECT_DOUBLE_EQ(speed, c.Expected);
        EXPECT_EQ(unit, c.Unit);
    }
}

class Q1MachinesSteps : public Q1ImportTest
{
protected:
    void SetUp() override
    {
        Q1ImportTest::SetUp();
        fgWriteMachinesFixture(fFolder);
    }

    QString Xml(const QString& aList, const QString& aName)
    {
        const auto machine = MemberByName(aList, aName);
        EXPECT_TRUE(machine) << aName.toStdString();
        return machine ? WithoutFreshIds(machine->PluginDataObject(), machine->Id()) : QString();
    }
};

TEST_F(Q1MachinesSteps, ThermalPrintersWithTheirSpeedsPerMinute)
{
    RunStep(&TkvQ1Importer::ImportThermalPrinters);
    EXPECT_EQ(Names(QStringLiteral("ThermalPrinters")), (QStringList{"Gerber Edge", "Summa DC4"}));
    // 1.5 sq. in. per second = 90 per minute; 30 sq. ft. per hour = 0.5 per
    // minute.
    EXPECT_EQ(Xml(QStringLiteral("ThermalPrinters"), QStringLiteral("Summa DC4")),
              QStringLiteral("<TkvpboThermalPrinter><DPIs>"
                             "<TkvpboThermalDPI><DPI>300</DPI><SqUnitsPerMin>16</SqUnitsPerMin><Speed>90</Speed>"
                             "<Id>*</Id></TkvpboThermalDPI>"
                             "<TkvpboThermalDPI><DPI>600</DPI><SqUnitsPerMin>17</SqUnitsPerMin><Speed>0.5</Speed>"
                             "<Id>*</Id></TkvpboThermalDPI>"
                             "</DPIs><ListName>ThermalPrinters</ListName><ListMemberID>OWN</ListMemberID>"
                             "<MaxUsableMaterialWidth>11.5</MaxUsableMaterialWidth></TkvpboThermalPrinter>"));
    const auto gerber = MemberByName(QStringLiteral("ThermalPrinters"), QStringLiteral("Gerber Edge"));
    EXPECT_EQ(gerber->Description(), QStringLiteral("Gerber Edge"));
    EXPECT_TRUE(gerber->PluginDataObject().contains(QStringLiteral("<Speed>236</Speed>")));
}

TEST_F(Q1MachinesSteps, InkjetPrintModesWithTheirUnitsAndAnEscapedDescription)
{
    RunStep(&TkvQ1Importer::ImportInkjetPrinters);
    const QString xml = Xml(QStringLiteral("WideFormatPrinters"), QStringLiteral("Wide Jet 54"));
    EXPECT_EQ(xml, QStringLiteral("<TkvpboPrinter><PrintSpeeds>"
                                  "<TkvpboPrintSpeed><Resolution><TkvpboResolution><HorzDPI>360</HorzDPI>"
                                  "<VertDPI>720</VertDPI></TkvpboResolution></Resolution><Description>Draft</Description>"
                                  "<Speed>81</Speed><Id>*</Id><SqUnitsPerHr>17</SqUnitsPerHr></TkvpboPrintSpeed>"
                                  "<TkvpboPrintSpeed><Resolution><TkvpboResolution><HorzDPI>1440</HorzDPI>"
                                  "<VertDPI>1440</VertDPI></TkvpboResolution></Resolution>"
                                  "<Description>Fine &lt;&amp;&gt; photo</Description>"
                                  "<Speed>12.5</Speed><Id>*</Id><SqUnitsPerHr>22</SqUnitsPerHr></TkvpboPrintSpeed>"
                                  "</PrintSpeeds><ListName>WideFormatPrinters</ListName><ListMemberID>OWN</ListMemberID>"
                                  "</TkvpboPrinter>"));
    // The escaped description reads back as written.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(xml));
    EXPECT_EQ(document.documentElement().elementsByTagName(QStringLiteral("Description")).at(1).toElement().text(),
              QStringLiteral("Fine <&> photo"));
}

TEST_F(Q1MachinesSteps, ThePressesAndTheEmbroideryMachineOfTheConfiguration)
{
    RunStep(&TkvQ1Importer::ImportDefaultSSPress);
    RunStep(&TkvQ1Importer::ImportDefaultSPGPress);
    RunStep(&TkvQ1Importer::ImportDefaultEmbroideryMachine);
    const QString press = QStringLiteral("Press Imported From Quillary 1");
    EXPECT_EQ(Xml(QStringLiteral("SPSignsPresses"), press),
              QStringLiteral("<TkvpboSSPress><DefaultMinPerPull>0.8</DefaultMinPerPull><ScreenSetupCharge>30"
                             "</ScreenSetupCharge><ListName>SPSignsPresses</ListName><ListMemberID>OWN</ListMemberID>"
                             "</TkvpboSSPress>"));
    EXPECT_EQ(Xml(QStringLiteral("SPGarmentsPresses"), press),
              QStringLiteral("<TkvpboSPGPress><DefaultMinPerPull>0.9</DefaultMinPerPull><ScreenSetupCharge>35"
                             "</ScreenSetupCharge><DefaultFlashCureSeconds>20</DefaultFlashCureSeconds>"
                             "<ListName>SPGarmentsPresses</ListName><ListMemberID>OWN</ListMemberID></TkvpboSPGPress>"));
    const auto machine =
        MemberByName(QStringLiteral("EmbroideryMachines"), QStringLiteral("Machine Imported From Quillary 1"));
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->Id(), QStringLiteral("EmbroideryMachineFromQuillary1"));
    EXPECT_EQ(machine->PluginDataObject(),
              QStringLiteral("<TkvpboEmbroideryMachine><SecondsPerColorChange>9</SecondsPerColorChange>"
                             "<NumHeads>6</NumHeads><ThreadbreaksPer10000Stitches>7</ThreadbreaksPer10000Stitches>"
                             "<SecondsPerThreadbreak>30</SecondsPerThreadbreak><StitchesPerMinute>800"
                             "</StitchesPerMinute><ReloadSecondsForOnePiece>40</ReloadSecondsForOnePiece>"
                             "<ListName>EmbroideryMachines</ListName><ListMemberID>EmbroideryMachineFromQuillary1"
                             "</ListMemberID></TkvpboEmbroideryMachine>"));
}

} // namespace
