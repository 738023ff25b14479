// The machines import over first-generation tables written when the test
// runs: the printers with their DPI entries and print modes, the three
// configurations from the first row only, and the refusals.
#include "fgDatabase.h"
#include "fgError.h"
#include "fgFixtureTables.h"
#include "kvQ1Machines.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(Q1MachinesImport, ThermalPrintersWithTheirDPIsInOrder)
{
    const QString folder = fgFixtureFolder(QStringLiteral("machines"));
    fgWriteMachinesFixture(folder);
    const TkvQ1MachinesReader reader(folder);
    const auto printers = reader.TPMachines();
    ASSERT_EQ(printers->GetMachineCount(), 2);
    const auto second = printers->GetMachines(1);
    EXPECT_EQ(second->GetMachineName(), QStringLiteral("Summa DC4"));
    EXPECT_EQ(second->GetMaxUsableMaterialWidth(), 11.5);
    ASSERT_EQ(second->GetDPICount(), 2);
    EXPECT_EQ(second->_GetDPIs(0)->GetDPI(), 300); // stored second, position 0
    EXPECT_EQ(second->_GetDPIs(0)->GetPrintSpeedUnits(), QStringLiteral("Sq. In. / Second"));
    EXPECT_EQ(second->_GetDPIs(1)->GetPrintSpeed(), 30);
    EXPECT_THROW(second->_GetDPIs(2), EkvError);
    EXPECT_EQ(printers->GetMachines(0)->GetDPICount(), 1);
    EXPECT_THROW(printers->GetMachines(2), EkvError);

    // Each call reads afresh: distinct objects.
    const auto again = reader.TPMachines();
    EXPECT_NE(again->GetMachines(0).Get(), printers->GetMachines(0).Get());
    EXPECT_EQ(again->GetMachines(0)->GetMachineName(), QStringLiteral("Gerber Edge"));
}

TEST(Q1MachinesImport, InkjetPrintersAndAnEmptyTable)
{
    const QString folder = fgFixtureFolder(QStringLiteral("inkjets"));
    fgWriteMachinesFixture(folder);
    const auto inkjets = TkvQ1MachinesReader(folder).InkjetMachines();
    ASSERT_EQ(inkjets->GetMachineCount(), 1);
    const auto machine = inkjets->GetMachines(0);
    ASSERT_EQ(machine->GetPrintModeCount(), 2);
    EXPECT_EQ(machine->_GetPrintModes(0)->GetPrintSpeedUnits(), QStringLiteral("ft \u00b2 / hr."));
    EXPECT_EQ(machine->_GetPrintModes(1)->GetDescription(), QStringLiteral("Fine <&> photo"));
    EXPECT_EQ(machine->_GetPrintModes(1)->GetHResDPI(), 1440);

    const QString empty = fgFixtureFolder(QStringLiteral("noinkjets"));
    fgWriteMachinesFixture(empty, false);
    EXPECT_EQ(TkvQ1MachinesReader(empty).InkjetMachines()->GetMachineCount(), 0);
}

TEST(Q1MachinesImport, ConfigurationsFromTheFirstRowOnly)
{
    for (int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        const QString folder = fgFixtureFolder(QStringLiteral("configurations%1").arg(rows));
        fgWriteMachinesFixture(folder, true, rows);
        const TkvQ1MachinesReader reader(folder);
        const auto emb = reader.EMBPluginConfiguration();
        EXPECT_EQ(emb->GetNumHeads(), 6);
        EXPECT_EQ(emb->GetStitchesPerMinute(), 800);
        EXPECT_EQ(emb->GetDigitizingChargePer1000Stitches(), 6.5);
        EXPECT_EQ(emb->GetMarketLevel(), 60);
        EXPECT_EQ(emb->GetPluginName(), QStringLiteral("Embroidered Items"));
        EXPECT_TRUE(emb->GetInitialConfigurationComplete());
        const auto spg = reader.SPGPluginConfiguration();
        EXPECT_EQ(spg->GetDefaultFlashCureSeconds(), 20);
        EXPECT_EQ(spg->GetScreenSetupCharge(), 35);
        const auto ss = reader.SSPluginConfiguration();
        EXPECT_EQ(ss->GetDefaultMinPerPull(), 0.8);
        EXPECT_TRUE(ss->GetChargeSalesTax());
    }
}

TEST(Q1MachinesImport, NoConfigurationRowGivesEmptyValues)
{
    const QString folder = fgFixtureFolder(QStringLiteral("noconfiguration"));
    fgWriteMachinesFixture(folder, true, 0);
    const auto emb = TkvQ1MachinesReader(folder).EMBPluginConfiguration();
    EXPECT_EQ(emb->GetNumHeads(), 0);
    EXPECT_EQ(emb->GetStitchesPerMinute(), 0);
    EXPECT_TRUE(emb->GetPluginName().isEmpty());
}

// The message a refused call gives, empty when it succeeds.
QString Refusal(const TkvQ1MachinesReader& aReader)
{
    try {
        aReader.TPMachines();
        return QString();
    } catch (const EFirstGenError& e) {
        return e.Message();
    }
}

TEST(Q1MachinesImport, LockedOrMissingDataIsRefused)
{
    const QString folder = fgFixtureFolder(QStringLiteral("locked"));
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder + QStringLiteral("/absent"))).contains(QStringLiteral("does not exist")));
    // A folder without the tables.
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder)).contains(QStringLiteral("TqTPMachine")));

    fgWriteMachinesFixture(folder);
    fgWriteLockFile(folder);
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder)).contains(QStringLiteral("in use")));
    // Once the first generation has closed, a later call opens afresh.
    QFile::remove(QDir(folder).filePath(QStringLiteral("PDOXUSRS.LCK")));
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder)).isEmpty());

    // Without a folder of its own the reader takes the per-machine setting.
    TFirstGenDatabase::SetDataFolderSetting(folder);
    EXPECT_EQ(TkvQ1MachinesReader().TPMachines()->GetMachineCount(), 2);
    TFirstGenDatabase::SetDataFolderSetting(QString());
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader()).contains(QStringLiteral("No folder")));
}

} // namespace
