// The machines import over first-generation tables written when the test
// runs: the printers with their DPI entries and print modes, the three
// configurations from the first row only, and the refusals.
#include "fgDatabase.h"
#include "fgError.h"
#include "fgFixtureConfigurations.h"
#include "fgFixtureTables.h"
#include "kvQ1Machines.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Covers the reader's thermal printers: their order, the order of their DPI entries, the index
// errors, and the independence of two reads.
TEST(Q1MachinesImport, ThermalPrintersWithTheirDPIsInOrder)
{
    const QString folder = fgFixtureFolder(QStringLiteral("machines"));
    fgWriteMachinesFixture(folder);
    const TkvQ1MachinesReader reader(folder);
    const auto printers = reader.TPMachines();
    // Stops the test on a wrong count, as the lines below index the list.
    ASSERT_EQ(printers->GetMachineCount(), 2);
    const auto second = printers->GetMachines(1);
    EXPECT_EQ(second->GetMachineName(), QStringLiteral("Summa DC4"));
    EXPECT_EQ(second->GetMaxUsableMaterialWidth(), 11.5);
    ASSERT_EQ(second->GetDPICount(), 2);
    EXPECT_EQ(second->_GetDPIs(0)->GetDPI(), 300); // stored second, position 0
    EXPECT_EQ(second->_GetDPIs(0)->GetPrintSpeedUnits(), QStringLiteral("Sq. In. / Second"));
    EXPECT_EQ(second->_GetDPIs(1)->GetPrintSpeed(), 30);
    // With two entries the valid indexes are 0 and 1, so 2 must end in the range check of
    // TqTPMachine::DPIs rather than in a null entry.
    EXPECT_THROW(second->_GetDPIs(2), EkvError);
    EXPECT_EQ(printers->GetMachines(0)->GetDPICount(), 1);
    EXPECT_THROW(printers->GetMachines(2), EkvError);

    // Each call reads afresh: distinct objects.
    const auto again = reader.TPMachines();
    // Both containers are still alive here, so two different addresses prove two objects; an
    // address freed earlier could have been used again.
    EXPECT_NE(again->GetMachines(0).Get(), printers->GetMachines(0).Get());
    EXPECT_EQ(again->GetMachines(0)->GetMachineName(), QStringLiteral("Gerber Edge"));
}

TEST(Q1MachinesImport, InkjetPrintersAndAnEmptyTable)
{
    const QString folder = fgFixtureFolder(QStringLiteral("inkjets"));
    fgWriteMachinesFixture(folder);
    // The reader is a temporary that is gone after this statement. The machines are used
    // afterwards, so they must not depend on it.
    const auto inkjets = TkvQ1MachinesReader(folder).InkjetMachines();
    ASSERT_EQ(inkjets->GetMachineCount(), 1);
    const auto machine = inkjets->GetMachines(0);
    ASSERT_EQ(machine->GetPrintModeCount(), 2);
    EXPECT_EQ(machine->_GetPrintModes(0)->GetPrintSpeedUnits(), QStringLiteral("ft \u00b2 / hr."));
    // The characters that have a meaning in markup must come back exactly as stored, neither
    // escaped nor dropped.
    EXPECT_EQ(machine->_GetPrintModes(1)->GetDescription(), QStringLiteral("Fine <&> photo"));
    EXPECT_EQ(machine->_GetPrintModes(1)->GetHResDPI(), 1440);

    const QString empty = fgFixtureFolder(QStringLiteral("noinkjets"));
    // A table without inkjet printers must give an empty container, not an error.
    fgWriteMachinesFixture(empty, false);
    EXPECT_EQ(TkvQ1MachinesReader(empty).InkjetMachines()->GetMachineCount(), 0);
}

TEST(Q1MachinesImport, ConfigurationsFromTheFirstRowOnly)
{
    // Both passes expect the same values, so a second row must neither replace nor alter what the
    // first one gave.
    for (int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        // The row count is part of the folder name, which keeps the tables of the two passes
        // apart.
        const QString folder = fgFixtureFolder(QStringLiteral("configurations%1").arg(rows));
        fgWriteMachinesFixture(folder, true, rows);
        const TkvQ1MachinesReader reader(folder);
        const auto emb = reader.EMBPluginConfiguration();
        // The stored values differ from the factory settings, which are 4 heads, 700 stitches and
        // a market level of 50. A reader that returned defaults instead of the row would fail
        // here.
        EXPECT_EQ(emb->GetNumHeads(), 6);
        EXPECT_EQ(emb->GetStitchesPerMinute(), 800);
        EXPECT_EQ(emb->GetDigitizingChargePer1000Stitches(), 6.5);
        EXPECT_EQ(emb->GetMarketLevel(), 60);
        EXPECT_EQ(emb->GetPluginName(), QStringLiteral("Embroidered Items"));
        EXPECT_TRUE(emb->GetInitialConfigurationComplete());
        const auto spg = reader.SPGPluginConfiguration();
        // The factory settings would give 15 seconds here and a setup charge of 25 below.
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
    // Without a row the call still returns an object, and its values are zero or empty rather than
    // the factory settings that ResetDefaults would apply.
    const auto emb = TkvQ1MachinesReader(folder).EMBPluginConfiguration();
    EXPECT_EQ(emb->GetNumHeads(), 0);
    EXPECT_EQ(emb->GetStitchesPerMinute(), 0);
    EXPECT_TRUE(emb->GetPluginName().isEmpty());
}

TEST(Q1MachinesImport, TheWholeConfigurationRecordWithItsPartsAndReference)
{
    const QString folder = fgFixtureFolder(QStringLiteral("allconfigurations"));
    // The last argument is the thermal part's reference to its default printer; the end of this
    // test follows it to the printer's row and its DPI entries.
    fgWriteConfigurationsFixture(folder, QStringLiteral("TP2"));
    const TqPluginConfigurations record = TkvQ1MachinesReader(folder).PluginConfigurations();

    // The parts the machines import reads come from the same row.
    EXPECT_EQ(record.EMB->GetNumHeads(), 6);
    EXPECT_EQ(record.SPG->GetDefaultFlashCureSeconds(), 20);
    EXPECT_EQ(record.ScreenPrintedSigns->GetDefaultMinPerPull(), 0.8);

    // Free form's flags stored opposite to its factory settings.
    EXPECT_FALSE(record.FreeForm->GetChargeSalesTaxForFlatRateItems());
    EXPECT_TRUE(record.FreeForm->GetChargeSalesTaxForHourlyRateItems());
    EXPECT_EQ(record.FreeForm->GetPluginName(), QStringLiteral("Free Form"));
    EXPECT_TRUE(record.LineSquare->GetChargeSalesTax());
    EXPECT_FALSE(record.RepeatLabor->GetChargeSalesTax());
    EXPECT_EQ(record.RetailItems->GetPluginName(), QStringLiteral("Retail Items"));
    EXPECT_EQ(record.RTA->GetDefaultVinylCoverage(), 80);

    // The stored values are read through the interface, as the importer sees them, while the
    // derived hours are asked of the class itself.
    const TkvIntfPtr<IqInkjetPluginConfiguration> inkjet = record.Inkjet;
    EXPECT_EQ(inkjet->GetDefaultMachine(), QStringLiteral("Wide Jet 54"));
    EXPECT_EQ(inkjet->GetDefaultPrintMode(), QStringLiteral("Draft"));
    EXPECT_EQ(inkjet->GetDefaultTrimLevel(), 2);
    EXPECT_EQ(inkjet->GetWasteFactorLamPercent(), 7.5);
    EXPECT_EQ(record.Inkjet->BaseProductionHours(), 0.1); // 6 minutes / 60

    // The vinyl part with its own part: 2.5 hours a 4608 sq in sheet, 70 % of
    // it cutting, weeding and masking.
    const TkvIntfPtr<IqVSPluginConfiguration> vinyl = record.VinylSigns;
    EXPECT_EQ(vinyl->GetBackgroundPaintContainer(), QStringLiteral("Gallon"));
    EXPECT_EQ(vinyl->GetBackgroundPaintCoverageSF(), 400);
    EXPECT_EQ(vinyl->Get_ProductionDefaults()->GetProductionSpeedString(), QStringLiteral("2.5 Hours"));
    // Compared with a tolerance of a few units in the last place, because 0.7 has no exact binary
    // form and the order of the multiplications may change the last digit.
    EXPECT_DOUBLE_EQ(record.VinylSigns->ProductionDefaults->CWMHoursPerInch(), 0.7 * 2.5 / 4608);
    EXPECT_EQ(record.WindowGraphics->GetTripChargeMethod(), QStringLiteral("By Kilometer"));
    EXPECT_EQ(record.WindowGraphics->GetCleaningCharge(), 20);

    // The thermal part's printer is the referenced row with its DPI entries.
    const TkvIntfPtr<IqTPPluginConfiguration> thermal = record.ThermalPrinting;
    EXPECT_TRUE(thermal->GetInstallPrintsByDefault());
    const auto printer = thermal->Get_DefaultMachine();
    // A null printer must stop the test here, as the next lines dereference it.
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->GetMachineName(), QStringLiteral("Summa DC4"));
    ASSERT_EQ(printer->GetDPICount(), 2);
    EXPECT_EQ(printer->_GetDPIs(0)->GetDPI(), 300);
    // The DPI entries of the referenced printer must be loaded as well, with speed and unit, or
    // this conversion would start from the defaults and give 236.
    EXPECT_EQ(record.ThermalPrinting->DefaultMachine->DPIs(1)->SqInPerMinute(), 72); // 30 sq ft/h x 144 / 60
}

TEST(Q1MachinesImport, NoReferenceOrNoRowLeavesNewParts)
{
    // An empty or dangling reference is no printer.
    for (const char* id : {"", "TP9"}) {
        SCOPED_TRACE(id);
        // The reference is part of the folder name, so each pass has its own tables.
        const QString folder = fgFixtureFolder(QStringLiteral("noprinter%1").arg(QLatin1String(id)));
        fgWriteConfigurationsFixture(folder, QLatin1String(id));
        const TqPluginConfigurations record = TkvQ1MachinesReader(folder).PluginConfigurations();
        EXPECT_FALSE(record.ThermalPrinting->DefaultMachine);
        // The unresolved printer must not cost the rest of the thermal part: its own fields are
        // still read from the row.
        EXPECT_EQ(record.ThermalPrinting->GetPluginName(), QStringLiteral("Thermal Printing"));
    }

    // No configurations row: new parts, factory settings not applied.
    const QString folder = fgFixtureFolder(QStringLiteral("norecord"));
    fgWriteMachinesFixture(folder, true, 0);
    // This call must succeed, although the same fixture with a row is refused in
    // TheRecordNeedsEveryPartsTable: without a row the part tables are not demanded.
    const TqPluginConfigurations record = TkvQ1MachinesReader(folder).PluginConfigurations();
    EXPECT_TRUE(record.VinylSigns->GetPluginName().isEmpty());
    EXPECT_EQ(record.VinylSigns->GetTransferTapeWidthInches(), 0);
    // The nested production part exists even in a new vinyl part, so callers can reach it without
    // a null check; the printer below is null instead.
    EXPECT_TRUE(record.VinylSigns->Get_ProductionDefaults()->GetProductionSpeedString().isEmpty());
    EXPECT_FALSE(record.ThermalPrinting->Get_DefaultMachine());
}

TEST(Q1MachinesImport, TheRecordNeedsEveryPartsTable)
{
    // The machines fixture has only three of the part tables.
    const QString folder = fgFixtureFolder(QStringLiteral("partial"));
    fgWriteMachinesFixture(folder);
    // A try block instead of EXPECT_THROW, because the message is checked too. FAIL is reached
    // only if the call returns, and an exception of another type fails the test.
    try {
        TkvQ1MachinesReader(folder).PluginConfigurations();
        FAIL() << "read without the free-form table";
    } catch (const EFirstGenError& e) {
        // The message must name the missing table, so that a user can tell which one the folder
        // lacks.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TqFFPluginConfiguration"))) << e.Message().toStdString();
    }
}

TEST(Q1MachinesImport, LaminatesAndInks)
{
    const QString folder = fgFixtureFolder(QStringLiteral("materials"));
    fgWriteInkjetMaterialsFixture(folder);
    const TkvQ1MachinesReader reader(folder);

    const QVector<TqLaminate> laminates = reader.Laminates();
    // The rows are indexed below, so a wrong count must end the test first.
    ASSERT_EQ(laminates.size(), 3);
    EXPECT_EQ(laminates[0].Code, QStringLiteral("Gloss 54"));
    EXPECT_EQ(laminates[0].Supplier, QStringLiteral("Film Supply"));
    EXPECT_EQ(laminates[0].InchCost, 0.0019);
    EXPECT_EQ(laminates[0].SquareInches(), 97200); // 54 in x (50 yds x 36)
    EXPECT_EQ(laminates[1].SquareInches(), 2700);  // "M" is no unit: 54 x 50
    // A stored 80 differs from the default of 100, which shows that the field was read.
    EXPECT_EQ(laminates[1].Markup, 80);
    EXPECT_TRUE(laminates[1].Supplier.isEmpty());
    EXPECT_EQ(laminates[2].SquareInches(), 144); // "ft" in lower case: 12 x 12

    const QVector<TqInkjetInk> inks = reader.InkjetInks();
    ASSERT_EQ(inks.size(), 2);
    // The ounces are converted on each call of InkML; the stored container size stays 8.
    EXPECT_DOUBLE_EQ(inks[0].InkML(), 236.575);   // 8 oz x 29.571875
    EXPECT_DOUBLE_EQ(inks[0].CostPerML(), 0.2);   // 47.315 / 236.575
    EXPECT_EQ(inks[0].Markup, 120);
    // The size comes back unchanged, as it does for any unit other than "oz".
    EXPECT_EQ(inks[1].InkML(), 220);
    EXPECT_DOUBLE_EQ(inks[1].CostPerML(), 0.3);   // 66 / 220

    // A folder without the tables names the one it misses.
    const QString empty = fgFixtureFolder(QStringLiteral("nomaterials"));
    EXPECT_THROW(TkvQ1MachinesReader(empty).InkjetInks(), EFirstGenError);
}

// The message a refused call gives, empty when it succeeds.
QString Refusal(const TkvQ1MachinesReader& aReader)
{
    // Only EFirstGenError counts as a refusal; an exception of another type leaves this function
    // and fails the test that called it.
    try {
        aReader.TPMachines();
        return QString();
    } catch (const EFirstGenError& e) {
        return e.Message();
    }
}

// The steps build on one folder and their order matters: first no tables, then tables with a lock,
// then the lock removed.
TEST(Q1MachinesImport, LockedOrMissingDataIsRefused)
{
    const QString folder = fgFixtureFolder(QStringLiteral("locked"));
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder + QStringLiteral("/absent"))).contains(QStringLiteral("does not exist")));
    // A folder without the tables.
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder)).contains(QStringLiteral("TqTPMachine")));

    // The tables are written before the lock file, so the refusal below can only be about the lock
    // and not about a missing table.
    fgWriteMachinesFixture(folder);
    fgWriteLockFile(folder);
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder)).contains(QStringLiteral("in use")));
    // Once the first generation has closed, a later call opens afresh.
    QFile::remove(QDir(folder).filePath(QStringLiteral("PDOXUSRS.LCK")));
    // The same folder can be read again, so the earlier refusal has left nothing behind that
    // blocks it.
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader(folder)).isEmpty());

    // Without a folder of its own the reader takes the per-machine setting.
    TFirstGenDatabase::SetDataFolderSetting(folder);
    EXPECT_EQ(TkvQ1MachinesReader().TPMachines()->GetMachineCount(), 2);
    TFirstGenDatabase::SetDataFolderSetting(QString());
    // With neither a folder of its own nor a setting, the reader must refuse instead of falling
    // back to some other place.
    EXPECT_TRUE(Refusal(TkvQ1MachinesReader()).contains(QStringLiteral("No folder")));
}

} // namespace
