// The vehicle-wrap library as the program meets it: loaded by the host
// module from the plug-ins folder, its registrations, the first-use import
// of its sample data (also under a comma-decimal locale), and its pricing
// window driven as a user would: what shows with and without a vehicle,
// the coverage shortcuts, the lists sorted by category, a quantity of 0
// refused, the printer's first print mode, and Cancel.
#include "NewObject.h"
#include "kvuiPluginHostForm.h"

#include "HostTestSupport.h"
#include "PersistentModel.h"
#include "PluginHostDbTest.h"
#include "kvIntfImpl.h"
#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvPluginListMembers.h"
#include "kvPluginSettings.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboLiquidItem.h"
#include "qlboMachine.h"
#include "qlboPluginDataStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace HostTest;

namespace {

const QString Autofoil = QStringLiteral("AutofoilPlugin");
const QString AutofoilID = QStringLiteral("D78931DDE549477584AAA0EBC1A020AC");
const QString FirstUse = QStringLiteral("Since this is the first time you are using the Vehicle Wraps plugin, some "
                                        "default data needs to be added to your database.");
const QString ConfigureQuestion =
    QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?");

TEST(AutofoilLibrary, RegistersItsPluginItsListsAndItsClasses)
{
    const TkvVisualPluginDescriptor* visual = HydraHostDatamodule->GetDescriptor(Autofoil);
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->Caption(), QStringLiteral("Vehicle Wraps"));
    EXPECT_EQ(visual->ID(), AutofoilID);
    EXPECT_EQ(visual->RootMenu(), kvrmQuickQuote);
    EXPECT_EQ(visual->Category(), QString());

    const TkvPluginDescriptor* pricing = PluginModuleManager->FindPluginDescriptor(Autofoil);
    ASSERT_TRUE(pricing);
    EXPECT_EQ(pricing->Description, QStringLiteral("Vehicle Wraps"));
    EXPECT_TRUE(pricing->Supports(IkvPricingPlugin::IID));
    for (const char* editor : {"EditVehicle2", "InkjetPrinterEditor"}) {
        const TkvPluginDescriptor* descriptor = PluginModuleManager->FindPluginDescriptor(QLatin1String(editor));
        ASSERT_TRUE(descriptor) << editor;
        EXPECT_TRUE(descriptor->Supports(IkvListMemberEditorPlugin::IID));
    }

    struct TRow
    {
        const char* Name;
        const char* Singular;
        const char* Plural;
        TkvListType Type;
        bool InItemsMenu;
        qint32 Help;
        const char* Editor;
    };
    const TRow rows[] = {
        {"Vehicles", "Vehicle", "Vehicles", ltCustom, true, 0, "EditVehicle2"},
        {"PrepSolutions", "Vehicle Prep Solution", "Vehicle Prep Solutions", ltLiquidItem, true, 0, ""},
        {"LiquidAdhesives", "Liquid Adhesive", "Liquid Adhesives", ltLiquidItem, true, 0, ""},
        {"WideFormatPrintMedia_AcctLink", "Print Media", "Print Media", ltTwoDimensionalItem, true, 1920, ""},
        {"InkjetInks", "Inkjet Ink", "Inkjet Inks", ltLiquidItem, true, 1900, ""},
        {"Laminates", "Laminate", "Laminates", ltTwoDimensionalItem, true, 1910, ""},
        {"MountingSubstrates", "Mounting Substrate", "Mounting Substrates", ltTwoDimensionalItem, true, 1710, ""},
        {"WideFormatPrintSpeeds", "Wide Format Print Speed", "Wide Format Print Speeds", ltProductionSpeed, false, 0,
         ""},
        {"WideFormatPrinters", "Wide Format Inkjet Printer", "Wide Format Inkjet Printers", ltMachine, true, 1930,
         "InkjetPrinterEditor"},
        {"TransferTapes", "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, true, 1720, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TkvCachedList* list = kvgListRegistry->FindList(QLatin1String(row.Name));
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->PluginIDList().contains(AutofoilID));
        // Lists the flatbed library registers first keep its names.
        if (list->Category() != QStringLiteral("Vehicle Wraps"))
            continue;
        EXPECT_EQ(list->DisplayNameSingular(), QLatin1String(row.Singular));
        EXPECT_EQ(list->DisplayNamePlural(), QLatin1String(row.Plural));
        EXPECT_EQ(list->ListType(), row.Type);
        EXPECT_EQ(list->HelpContext(), row.Help);
        EXPECT_EQ(list->ListMemberEditorPluginName(), QLatin1String(row.Editor));
        EXPECT_EQ(list->ShowInItemsMenu(), row.InItemsMenu);
    }
    for (const char* name : {"TkvpboVehicle", "TkvpboAutofoilLineItem", "TkvpboAutofoilSettings"})
        EXPECT_TRUE(TPersistentModel::Live()->FindClass(QLatin1String(name))) << name;
}

class AutofoilHost : public PluginHostDbTest
{
protected:
    void ExpectFirstUse(TkvDialogScript& aScript)
    {
        aScript.Expect(FirstUse, mrOk);
        aScript.Expect(ConfigureQuestion, TkvPromptAnswer{mrNo, {}, {}, true});
    }

    // A printer of the wide-format list with two print modes.
    QString AddPrinter()
    {
        auto printer = NewObject<TkvpboPrinter>("TkvpboPrinter");
        printer->SetListName(QStringLiteral("WideFormatPrinters"));
        for (const auto& [name, speed] : {std::pair{"Production", 150.0}, std::pair{"Quality", 60.0}}) {
            auto mode = NewObject<TkvpboPrintSpeed>("TkvpboPrintSpeed");
            mode->SetDescription(QLatin1String(name));
            mode->SetSpeed(speed);
            mode->SetSqUnitsPerHr(euSqFeet);
            printer->AddPrintSpeed(mode.Get());
        }
        auto member = NewObject<TQLboMachine>("TQLboMachine");
        member->SetListID(QStringLiteral("WideFormatPrinters"));
        member->SetUniqueListName(QStringLiteral("Wide Printer"));
        member->SetActive(true);
        member->SetPluginDataObject(kvInstantObjectToXML(printer.Get()));
        member->Store();
        kvgListRegistry->MarkAllListsForRefreshment();
        return member->Id();
    }
};

TEST_P(AutofoilHost, TheSampleDataIsImportedOnceAndAWrapIsPriced)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbVehicle", QStringLiteral("Audi TT Coupe"));
        Click(aWindow, "lblFull");
        Choose(aWindow, "cbPanelMedia", QStringLiteral("3M Controltac"));
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString());
    ASSERT_TRUE(line);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(line->Description().startsWith(
        QStringLiteral("Audi TT Coupe wrapped on driver's side, passenger's side, rear, hood and roof including the "
                       "driver's side, passenger's side and rear windows.  Panel graphics printed on Cast wrap film")))
        << qPrintable(line->Description());
    EXPECT_TRUE(line->HardNumbers()->GetMaterialCost() > Currency());

    // The catalogue in its lists, marked as imported.
    EXPECT_TRUE(TPersistentObject::Retrieve(QStringLiteral("TQLboPluginDefaults"), AutofoilID));
    EXPECT_EQ(RowCount(QStringLiteral("Custom")), 89);
    EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 4);
    EXPECT_EQ(RowCount(QStringLiteral("LiquidItems")), 3);

    // The second use asks nothing and adds nothing.
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString()));
    EXPECT_EQ(RowCount(QStringLiteral("Custom")), 89);
}

TEST_P(AutofoilHost, UnderACommaDecimalLocaleTheSamplePricesKeepTheirCents)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    TkvDialogScript script;
    ExpectFirstUse(script);
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    (new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString());
    EXPECT_EQ(RowCount(QStringLiteral("LiquidItems")), 3);
    const auto prep = TPersistentObject::Retrieve(QStringLiteral("TQLboLiquidItem"), QStringLiteral("A0F00000000000000000000000000011"));
    const TObjectRef<TQLboLiquidItem> liquid = kvObjectAs<TQLboLiquidItem>(prep, "liquid");
    ASSERT_TRUE(liquid);
    EXPECT_EQ(liquid->UniqueListName(), QStringLiteral("RapidPrep"));
    EXPECT_EQ(liquid->Cost(), Currency::Parse(QStringLiteral("29.95")));
}

TEST_P(AutofoilHost, WhatTheWindowShowsFollowsTheVehicleAndTheSliders)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    const auto visible = [](QWidget* aWindow, const char* aName) { return Find<QWidget>(aWindow, aName)->isVisible(); };
    WhenModal([&](QWidget* aWindow) {
        // Without a vehicle only the vehicle group shows.
        EXPECT_TRUE(visible(aWindow, "gbVehicle"));
        for (const char* name : {"gbPanels", "gbPreProduction", "gbProduction", "cbRivets"})
            EXPECT_FALSE(visible(aWindow, name)) << name;

        // A convertible: no roof to wrap; its difficulty copied in.
        Choose(aWindow, "cbVehicle", QStringLiteral("BMW Z3 Convertible"));
        for (const char* name : {"gbPanels", "gbPreProduction", "gbProduction", "cbRivets", "DSSlider", "HoodSlider"})
            EXPECT_TRUE(visible(aWindow, name)) << name;
        EXPECT_FALSE(visible(aWindow, "RoofSlider"));
        EXPECT_EQ(Find<QComboBox>(aWindow, "cbCompoundCurves")->currentIndex(), 1);
        // A side's "Windows too" only once its slider is above 0.
        EXPECT_FALSE(visible(aWindow, "cbDSWindows"));
        Click(aWindow, "lblHalf");
        EXPECT_EQ(Find<QWidget>(aWindow, "DSSlider")->property("position").toInt(), 50);
        EXPECT_TRUE(visible(aWindow, "cbDSWindows"));
        EXPECT_FALSE(Find<QCheckBox>(aWindow, "cbDSWindows")->isChecked());

        // "Full" covers the windows too; "None" leaves them ticked.
        Click(aWindow, "lblFull");
        for (const char* name : {"cbDSWindows", "cbPSWindows", "cbRearWindows"})
            EXPECT_TRUE(Find<QCheckBox>(aWindow, name)->isChecked()) << name;
        Click(aWindow, "lblNone");
        for (const char* name : {"DSSlider", "PSSlider", "RearSlider", "HoodSlider"})
            EXPECT_EQ(Find<QWidget>(aWindow, name)->property("position").toInt(), 0) << name;
        EXPECT_FALSE(visible(aWindow, "cbDSWindows"));
        Click(aWindow, "lblThreeQuarters");
        EXPECT_TRUE(Find<QCheckBox>(aWindow, "cbRearWindows")->isChecked());

        // A box truck has no side windows to offer.
        // (Pasted: the name's inch mark is no key to type.)
        auto* vehicles = Find<TkvLookupCombo>(aWindow, "cbVehicle");
        vehicles->setFocus();
        vehicles->lineEdit()->setText(QStringLiteral("Ford F800 Chassis with 168\u2033 Box"));
        vehicles->Commit();
        EXPECT_TRUE(visible(aWindow, "RoofSlider"));
        EXPECT_FALSE(visible(aWindow, "cbDSWindows"));
        EXPECT_EQ(Find<QComboBox>(aWindow, "cbRivets")->currentIndex(), 1);
        Click(aWindow, "btnCancel");
    });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString()));
}

TEST_P(AutofoilHost, SortedByCategoryTheMaterialAndVehicleListsShowTheirCategories)
{
    // The settings as the settings dialog stores them, asking for the lists
    // by category.
    auto settings = NewObject<TkvpboPluginSettings>("TkvpboAutofoilSettings");
    settings->SetInitialConfigComplete(true);
    settings->SetSortListsByCategory(true);
    const auto row = TQLboPluginDataStore::Find(settings->ClassName(), QLatin1String(kvPluginSettingsUniqueID), true);
    row->SetData(kvInstantObjectToXML(settings.Get()));
    row->Store();

    TkvDialogScript script;
    script.Expect(FirstUse, mrOk);
    WhenModal([](QWidget* aWindow) {
        auto* vehicles = Find<TkvLookupCombo>(aWindow, "cbVehicle");
        EXPECT_TRUE(qobject_cast<QTreeView*>(vehicles->view()));
        // Box Trucks, Buses, then Coupes; by name within each.
        EXPECT_EQ(vehicles->itemText(0), QStringLiteral("Ford F800 Chassis w/ 336\u2033 Box"));
        EXPECT_EQ(vehicles->itemText(2), QStringLiteral("Champion Motor Coach"));
        EXPECT_EQ(vehicles->itemText(4), QStringLiteral("Audi TT Coupe"));
        for (const char* name : {"cbPanelMedia", "cbWindowMedia", "cbPanelLaminate", "cbWindowLaminate", "cbInks"})
            EXPECT_TRUE(qobject_cast<QTreeView*>(Find<TkvLookupCombo>(aWindow, name)->view())) << name;
        // Lists the setting does not name keep their plain drop-down.
        EXPECT_FALSE(qobject_cast<QTreeView*>(Find<TkvLookupCombo>(aWindow, "cbPrepSolution")->view()));
        Choose(aWindow, "cbVehicle", QStringLiteral("Audi TT Coupe"));
        EXPECT_TRUE(Find<QWidget>(aWindow, "gbPanels")->isVisible());
        Click(aWindow, "btnCancel");
    });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString()));
    EXPECT_EQ(script.Pending(), 0);
}

TEST_P(AutofoilHost, AQuantityOfZeroIsRefusedWithItsReason)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbVehicle", QStringLiteral("Honda CRV"));
        auto* quantity = Find<QDoubleSpinBox>(aWindow, "edQuan1");
        auto* problem = Find<QLabel>(aWindow, "lblProblem");
        EXPECT_FALSE(problem->isVisible());
        // 0 would be stored as 1 and price one vehicle: it is not taken.
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("0"));
        EXPECT_TRUE(problem->isVisible());
        EXPECT_EQ(problem->text(), QStringLiteral("A quantity of 0 prices nothing: enter at least 1."));
        QTest::keyClick(quantity, Qt::Key_Tab);
        EXPECT_FALSE(problem->isVisible());
        EXPECT_EQ(quantity->value(), 1);
        // A real quantity is taken.
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2"));
        EXPECT_FALSE(problem->isVisible());
        QTest::keyClick(quantity, Qt::Key_Tab);
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Quantity(), 2);
}

TEST_P(AutofoilHost, APrinterChosenStartsAtItsFirstModeButALoadedLineKeepsItsOwn)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    AddPrinter();
    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbVehicle", QStringLiteral("Honda CRV"));
        Choose(aWindow, "cbPrinters", QStringLiteral("Wide Printer"));
        EXPECT_EQ(Find<QComboBox>(aWindow, "cbPrintMode")->currentText(), QStringLiteral("Production"));
        Find<QComboBox>(aWindow, "cbPrintMode")->setCurrentIndex(1);
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Autofoil, QString(), QString());
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->PluginDataObject().contains(QStringLiteral("<PrintSpeedName>Quality</PrintSpeedName>")));
    const QString data = line->PluginDataObject();

    // Opened again: the stored mode stays; Cancel after edits puts the
    // line back as it was.
    QString shownMode;
    WhenModal([&](QWidget* aWindow) {
        shownMode = Find<QComboBox>(aWindow, "cbPrintMode")->currentText();
        Click(aWindow, "lblFull");
        Click(aWindow, "btnCancel");
    });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoEdit(line.Get()));
    EXPECT_EQ(shownMode, QStringLiteral("Quality"));
    EXPECT_EQ(line->PluginDataObject(), data);
}

INSTANTIATE_BOTH_ENGINES(AutofoilHost);

} // namespace
