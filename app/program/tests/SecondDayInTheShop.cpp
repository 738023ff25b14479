#include "SecondDayInTheShop.h"

#include "Broker.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "fgFixtureImportTables.h"
#include "fgFixtureTables.h"
#include "PersistentModel.h"
#include "kvCoreModel.h"
#include "kvGodObject.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvuiBasicEditObjectForm.h"
#include "kvuiBasicWizard.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiDialogScript.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiLookupCombo.h"
#include "loLineItemsFrame.h"
#include "qlboFinDoc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace QuillaryDay;

namespace {

// The texts of a grid's rows, the cells of each joined by " | ".
QStringList Rows(QTableView* aGrid)
{
    QStringList rows;
    const QAbstractItemModel* model = aGrid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

bool AnyRowHas(const QStringList& aRows, const QString& aText)
{
    for (const QString& row : aRows)
        if (row.contains(aText))
            return true;
    return false;
}

// Money as the windows show it ("1,234.56", up to four places) in units of
// a hundredth of a cent.
qint64 Units(const QString& aShown)
{
    QString digits = aShown;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char('$'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    EXPECT_TRUE(ok) << aShown.toStdString();
    return qRound64(value * 10000);
}

// Units of a hundredth of a cent shown to the cent, halves up.
QString ShownMoney(qint64 aUnits)
{
    return QLocale(QLocale::English).toString(double((aUnits + 50) / 100) / 100, 'f', 2);
}

// A user picks a column in a mapping box with the arrow keys.
void PickColumn(QComboBox* aCombo, int aColumn)
{
    aCombo->setFocus();
    while (aCombo->currentIndex() < aColumn)
        QTest::keyClick(aCombo, Qt::Key_Down);
}

void Click(QWidget* aParent, const char* aButton)
{
    auto* button = Control<QPushButton>(aParent, aButton);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

namespace QuillaryDay {

void UseTheSimulatedAccountingCompany()
{
    RegGate->RegLMPlain()->WriteString(QStringLiteral("QuickBooks"), QStringLiteral("Company"), QStringLiteral("Simulated"));
}

} // namespace QuillaryDay

QStringList SecondDayInTheShop::ImportedCustomers()
{
    return {QStringLiteral("Harbor View Dental"), QStringLiteral("Granite Peak Brewing"),
            QStringLiteral("Maple Street Bakery")};
}

QStringList SecondDayInTheShop::ContactCustomers()
{
    return {QStringLiteral("Bright Lights Cafe"), QStringLiteral("North Shore Marine")};
}

QString SecondDayInTheShop::SignSubstrate()
{
    return QStringLiteral("HDU Sign Foam 1.5 in - 4x8 ft");
}

QString SecondDayInTheShop::EstimateCustomer()
{
    return ImportedCustomers().at(1);
}

void SecondDayInTheShop::ImportTheFirstGeneration()
{
    // What the first generation left in its data folder: the shop's rates
    // and tax, three customers with their addresses, its machines.
    const QString folder = OutputFile(QStringLiteral("first-generation"));
    ASSERT_TRUE(QDir().mkpath(folder));
    fgWriteEmptyImportTables(folder);
    fgWriteImportTable(folder, QStringLiteral("shop"),
                       {{{"CombinedProductionRate", 45.0}, {"CombinedDesignRate", 60.0}, {"TaxRate", 5.5}}});
    const QStringList addresses = {QStringLiteral("40 Harbor Rd\r\nBayport, ME 04101"),
                                   QStringLiteral("7 Mill St\r\nSuite 2\r\nBayport, ME 04102"),
                                   QStringLiteral("118 Maple St\r\nLakeside, ME 04103")};
    const QStringList contacts = {QStringLiteral("Lena Park"), QStringLiteral("Tom Reyes"),
                                  QStringLiteral("Ada Moss")};
    TFixtureRows customers;
    for (int i = 0; i < ImportedCustomers().size(); ++i)
        customers.append({{"Company", ImportedCustomers()[i]},
                          {"Contact", contacts[i]},
                          {"Phone1", QStringLiteral("555-01%1").arg(10 + i)},
                          {"Address", addresses[i]}});
    fgWriteImportTable(folder, QStringLiteral("customer"), customers);
    fgWriteImportTable(folder, QStringLiteral("material"),
                       {{{"Code", SignSubstrate()}, {"Cost", 240.0}, {"Markup", 100.0}, {"Height", 8.0},
                         {"H_Units", QStringLiteral("ft")}, {"Width", 4.0}, {"W_Units", QStringLiteral("ft")}}});
    fgWriteMachinesFixture(folder);

    bool imported = false;
    WhenModal(
        "TQ1DataImporterForm",
        [this, folder](QWidget* aImporter) {
            {
                TkvDialogScript connect;
                connect.Expect(QStringLiteral("Connect to Quillary 1.98+ Data"), TkvPromptAnswer::Text(folder));
                Click(aImporter, "btnSelectDataFile");
                EXPECT_EQ(connect.Pending(), 0);
            }
            EXPECT_EQ(Control<QLabel>(aImporter, "lblConnectionSucceeded")->text(),
                      QStringLiteral("Successfully connected to Quillary 1.x Data"));
            Click(aImporter, "btnImportNow");
            const QStringList log =
                Control<QPlainTextEdit>(aImporter, "ImportLogMemo")->toPlainText().split(QLatin1Char('\n'));
            for (const QString& name : ImportedCustomers())
                EXPECT_TRUE(log.contains(QStringLiteral("Imported ") + name)) << name.toStdString();
            EXPECT_EQ(log.filter(QStringLiteral("Import complete: ")).size(), 1) << log.join('\n').toStdString();
            EXPECT_TRUE(log.filter(QStringLiteral("Failed!")).isEmpty()) << log.join('\n').toStdString();
            Snap(aImporter, QStringLiteral("first-generation-import"));
            Click(aImporter, "CancelBtn");
        },
        &imported);
    {
        TkvDialogScript restart;
        restart.Expect(QStringLiteral("Quillary must be restarted to use the restored database."), mrOk);
        Command("acImportQ1Data")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return imported && !SessionManager()->IsLoggedIn(); }, cPatience));
        EXPECT_EQ(restart.Pending(), 0);
    }

    // The user starts the program again: it logs in quietly into the
    // imported shop.
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    // The imported rates and tax are the shop's.
    EXPECT_EQ(TBroker::ReadMoney(
                  Scalar(QStringLiteral("SELECT BaseRate FROM LaborRates WHERE Id='qSystem - Design Labor Rate'"))),
              Currency::FromUnits(60));
    // Its six machines are the shop's, each in its list.
    const std::pair<const char*, int> machines[] = {{"ThermalPrinters", 2},   {"WideFormatPrinters", 1},
                                                    {"SPSignsPresses", 1},    {"SPGarmentsPresses", 1},
                                                    {"EmbroideryMachines", 1}};
    for (const auto& [list, count] : machines)
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Machines WHERE ListID='%1'").arg(QLatin1String(list)))
                      .toInt(),
                  count)
            << list;

    Command("acCustomers")->trigger();
    auto* list = Child<TBrowseListsForm>();
    ASSERT_NE(list, nullptr);
    kvProcessEvents();
    const QStringList rows = Rows(list->Grid());
    for (const QString& name : ImportedCustomers())
        EXPECT_TRUE(AnyRowHas(rows, name)) << name.toStdString() << " not in " << rows.join('\n').toStdString();
    Snap(list, QStringLiteral("imported-customers"));
    list->parentWidget()->close();
    kvProcessEvents();
}

void SecondDayInTheShop::StartAgain()
{
    fForm->close();
    kvProcessEvents();
    fForm.reset();
    // A real start is a process of its own. This process keeps the plug-in
    // libraries it loaded at its first start: the new window's start loads
    // none again, and keeps the model snapshot taken before them.
    const auto core = kvgCoreModel->ToXML();
    kvgGodObject->SetPluginLoader([core] {
        auto model = std::make_unique<TPersistentModel>();
        model->LoadFromXML(core);
        delete kvgCoreModel;
        kvgCoreModel = model.release();
    });
    NewMainForm();
    fForm->resize(1280, 800);
    fForm->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SessionManager()->IsLoggedIn(); }, cPatience));
    kvProcessEvents();
    Snap(fForm.get(), QStringLiteral("started-again"));
}

void SecondDayInTheShop::ImportContacts()
{
    const QString file = OutputFile(QStringLiteral("contacts.csv"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Company,Contact,Phone,City\r\n"
                  "Bright Lights Cafe,Robin Hale,555-0150,Riverton\r\n"
                  "North Shore Marine,Sam Ortiz,555-0160,Lakeside\r\n");
    }
    bool done = false;
    WhenModal(
        "TContactConduitWizard",
        [this, file](QWidget* aWizard) {
            auto* wizard = static_cast<TBasicWizard*>(aWizard);
            {
                TkvDialogScript choose;
                choose.Expect(QStringLiteral("Select File"), TkvPromptAnswer::Text(file));
                Click(aWizard, "btnSelectFile");
                EXPECT_EQ(choose.Pending(), 0);
            }
            auto* grid = Control<QTableView>(aWizard, "grdPreview");
            ASSERT_EQ(grid->model()->rowCount(), 2);
            Click(aWizard, "lnkSelectAll");
            Snap(aWizard, QStringLiteral("contacts-file"));
            QTest::mouseClick(wizard->NextBtn, Qt::LeftButton);
            // The file's columns in its order: Company, Contact, Phone, City.
            PickColumn(Control<QComboBox>(aWizard, "cbCompanyCol"), 1);
            PickColumn(Control<QComboBox>(aWizard, "cbContactCol"), 2);
            PickColumn(Control<QComboBox>(aWizard, "cbPhone1Col"), 3);
            PickColumn(Control<QComboBox>(aWizard, "cbBCityCol"), 4);
            Snap(aWizard, QStringLiteral("contacts-map"));
            ASSERT_TRUE(wizard->NextBtn->isEnabled());
            QTest::mouseClick(wizard->NextBtn, Qt::LeftButton);
            EXPECT_EQ(Control<QLabel>(aWizard, "lblImpReview")->text(),
                      QStringLiteral("You have selected to import 2 contacts.  When you are ready press \"Import "
                                     "Now\" to import them."));
            Click(aWizard, "ImportBtn");
            EXPECT_EQ(Control<QLabel>(aWizard, "ProgressLabel")->text(), QStringLiteral("2 Added, 0 Skipped"));
            Snap(aWizard, QStringLiteral("contacts-imported"));
            ASSERT_TRUE(wizard->OKButton->isVisible());
            QTest::mouseClick(wizard->OKButton, Qt::LeftButton);
        },
        &done);
    Command("acImportContacts")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, cPatience));

    Command("acCustomers")->trigger();
    auto* list = Child<TBrowseListsForm>();
    ASSERT_NE(list, nullptr);
    kvProcessEvents();
    const QStringList rows = Rows(list->Grid());
    for (const QString& name : ImportedCustomers() + ContactCustomers())
        EXPECT_TRUE(AnyRowHas(rows, name)) << name.toStdString() << " not in " << rows.join('\n').toStdString();
    Snap(list, QStringLiteral("customers-with-contacts"));
    list->parentWidget()->close();
    kvProcessEvents();
}

void SecondDayInTheShop::RunManagementCommand(const QString& aCaption)
{
    // The management plug-ins' commands, some in a group's menu.
    for (QAction* action : fForm->Commands()) {
        QAction* entry = action->text() == aCaption ? action : nullptr;
        if (!entry && action->menu())
            for (QAction* inner : action->menu()->actions())
                if (inner->text() == aCaption)
                    entry = inner;
        if (entry) {
            entry->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no command " << aCaption.toStdString();
}

void SecondDayInTheShop::WorkOutTheHourlyRate()
{
    bool saved = false;
    QString question;
    WhenModal(
        "TPluginHostForm",
        [this, &question](QWidget* aHost) {
            // The worksheet as the wizard proposes it: 10,000.00 of overhead a
            // month (120,000.00 a year) and the desired profit of 34,666.67
            // a year, over 1,440 billable hours: 154,666.67 / 1,440 =
            // 107.4074 an hour.
            Snap(aHost, QStringLiteral("hourly-rate-wizard"));
            TkvDialogScript take;
            take.Expect(QString(), [&question](const TkvPrompt& aPrompt) {
                question = TkvDialogScript::Words(aPrompt);
                return TkvPromptAnswer::Result(mrYes);
            });
            Click(aHost, "btnSave");
            EXPECT_EQ(take.Pending(), 0);
        },
        &saved);
    RunManagementCommand(QStringLiteral("Hourly Rate Wizard"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved && !QApplication::activeModalWidget(); }, cPatience));
    EXPECT_EQ(question, QStringLiteral("Would you also like to update your Design and Production hourly rates with "
                                       "the calculated hourly rate of $107.41 ?"));
    for (const char* id : {"qSystem - Design Labor Rate", "qSystem - Production Labor Rate"})
        EXPECT_EQ(TBroker::ReadMoney(Scalar(QStringLiteral("SELECT BaseRate FROM LaborRates WHERE Id='%1'")
                                                .arg(QLatin1String(id)))),
                  Currency::Parse(QStringLiteral("107.4074")))
            << id;
}

void SecondDayInTheShop::PriceInItsWindow(std::function<void(QWidget*)> aFill, bool* aDone,
                                          const QString& aPicture)
{
    WhenModal(
        "TPricingPluginHostForm",
        [this, aFill = std::move(aFill), aPicture](QWidget* aWindow) {
            QApplication::setActiveWindow(aWindow);
            aFill(aWindow);
            kvProcessEvents();
            fLineTotals << Control<QLineEdit>(aWindow, "edTotal")->text();
            Snap(aWindow, aPicture);
            Click(aWindow, "btnOK");
        },
        aDone);
}

void SecondDayInTheShop::AddLine(const QString& aCaption, const QString& aFirstUseName,
                                 std::function<void(QWidget*)> aFill, const QString& aPicture)
{
    // The plug-in's first use in this shop adds its sample data, if it
    // brings any, and offers its settings.
    TkvDialogScript script;
    if (!aFirstUseName.isEmpty())
        script.Expect(QStringLiteral("Since this is the first time you are using the %1 plugin, some default data "
                                     "needs to be added to your database.")
                          .arg(aFirstUseName),
                      mrOk);
    script.Expect(
        QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?"),
        TkvPromptAnswer{mrNo, {}, {}, true});
    bool priced = false;
    const int lines = fLineTotals.size();
    PriceInItsWindow(std::move(aFill), &priced, aPicture);
    if (TEditEstimateForm* estimate = OpenEstimate()) {
        auto* frame = estimate->findChild<TLineItemsFrame*>();
        ASSERT_NE(frame, nullptr);
        QAction* entry = MenuEntry(frame->AddMenu(), aCaption);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    } else {
        QAction* entry = QuickQuoteEntry(aCaption);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return priced && OpenEstimate() && !QApplication::activeModalWidget(); },
                                cPatience));
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(fLineTotals.size(), lines + 1);
    EXPECT_GT(Units(fLineTotals.last()), 0) << aCaption.toStdString();
}

void SecondDayInTheShop::EstimateWithEveryPlugin()
{
    // A quick quote of 10 prints of 24 x 36 in on corrugated plastic.
    ASSERT_NO_FATAL_FAILURE(AddLine(
        QStringLiteral("Flatbed Digital Printing"), QStringLiteral("Flatbed Digital Printing"),
        [](QWidget* aWindow) {
            Choose(Control<TkvLookupCombo>(aWindow, "cbFlatbedMedia"),
                   QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft"));
            for (const auto& [name, value] :
                 {std::pair{"edQuantity", "10"}, std::pair{"edWidth", "24"}, std::pair{"edLength", "36"}}) {
                auto* edit = Control<QLineEdit>(aWindow, name);
                TypeInto(edit, QString::fromLatin1(value));
                QTest::keyClick(edit, Qt::Key_Tab);
            }
        },
        QStringLiteral("second-flatbed-pricing")));
    // A full wrap of a small SUV, added from the estimate's Add menu.
    ASSERT_NO_FATAL_FAILURE(AddLine(
        QStringLiteral("Vehicle Wraps"), QStringLiteral("Vehicle Wraps"),
        [](QWidget* aWindow) {
            Choose(Control<TkvLookupCombo>(aWindow, "cbVehicle"), QStringLiteral("Honda CRV"));
            QTest::mouseClick(Control<QPushButton>(aWindow, "lblFull"), Qt::LeftButton);
            Choose(Control<TkvLookupCombo>(aWindow, "cbPanelMedia"), QStringLiteral("3M Controltac"));
        },
        QStringLiteral("second-wrap-pricing")));
    // Two sandblasted signs of 24 x 36 in on the imported sign foam; the
    // plug-in's first use brings its leafs, paints and mask.
    ASSERT_NO_FATAL_FAILURE(AddLine(
        QStringLiteral("Sandblasted Signs"), QStringLiteral("Sandblasted Signs"),
        [](QWidget* aWindow) {
            Choose(Control<TkvLookupCombo>(aWindow, "cbSubstrate"), SignSubstrate());
            for (const auto& [name, value] :
                 {std::pair{"edQuantity", "2"}, std::pair{"edWidth", "24"}, std::pair{"edHeight", "36"}}) {
                auto* edit = Control<QDoubleSpinBox>(aWindow, name);
                TypeInto(edit, QString::fromLatin1(value));
                QTest::keyClick(edit, Qt::Key_Tab);
            }
        },
        QStringLiteral("sandblast-pricing")));

    TEditEstimateForm* editor = OpenEstimate();
    ASSERT_NE(editor, nullptr);
    QApplication::setActiveWindow(fForm.get());
    Choose(Control<TkvLookupCombo>(editor, "CustomerCombo"), EstimateCustomer());
    QTest::mouseClick(Control<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    Snap(editor, QStringLiteral("second-estimate"));
    ASSERT_TRUE(editor->eObject()->IsPersistent());
    fEstimateID = editor->eObject()->Id();

    // The estimate's lines are those the windows priced, and its total is
    // their sum with the imported 5.5 % sales tax on each line.
    auto* frame = editor->findChild<TLineItemsFrame*>();
    const QStringList rows = Rows(frame->Grid());
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    qint64 subtotal = 0;
    qint64 tax = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows[i].contains(fLineTotals[i]))
            << fLineTotals[i].toStdString() << " not in " << rows[i].toStdString();
        subtotal += Units(fLineTotals[i]);
        // Each line's tax to four places (5.5 %: x 55 / 1000), halves up.
        tax += (Units(fLineTotals[i]) * 55 + 500) / 1000;
    }
    EXPECT_EQ(Control<QLabel>(editor, "SubtotalLabel")->text(), ShownMoney(subtotal));
    EXPECT_EQ(Control<QLabel>(editor, "TaxLabel")->text(), ShownMoney(tax));
    fTotal = Control<QLabel>(editor, "TotalLabel")->text();
    // The total is the subtotal and the tax as shown, each to the cent.
    EXPECT_EQ(Units(fTotal), Units(ShownMoney(subtotal)) + Units(ShownMoney(tax)));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE PluginName IN "
                                    "('PlatenjetPlugin','AutofoilPlugin','GritcarvePlugin')"))
                  .toInt(),
              3);

    // Each line worked by hand from the plug-ins' rules and what the day
    // brought. Labour: the hourly rate's 107.4074 an hour is 1.79 a minute
    // (107.4074 / 60 = 1.790123, to the cent). The plug-ins run with their
    // default settings (no design or base minutes; workload, market level
    // and margin neutral; mask 15 min per 4 x 8 ft sheet) and the imported
    // quantity discount gives 0 %. A new database holds the default transfer
    // tape, 48 in x 3,600 in (172,800 sq in) at 110.00, 220.00 with its
    // markup, which the wrap and sandblast lines take; the flatbed line
    // takes none.
    struct TWorked
    {
        const char* Plugin;
        const char* Total;
        const char* Each;
    };
    for (const TWorked& line : {
             // 10 prints of 24 x 36 in on 48 x 96 in sheets at 37.00 (100 %
             // markup: 74.00). Five to a sheet: 2 x 2 pieces across 72 in,
             // one turned in the 24 in left. 2 sheets: 9,216 sq in, 8,640
             // printed (93.75 %), 576 waste.
             // Media cost 9,216 x 37 / 4,608 = 74.00; total 8,640 x 74 /
             // 4,608 = 138.75 and the waste at cost with the media's 100 %
             // markup, 2 x 576 x 37 / 4,608 = 9.25: 148.00. No ink, printer,
             // laminate, tape or liquids chosen.
             // Minutes: trimming 8,640 / 1,296 x 1.5 = 10, RIP 30, media
             // setup 15: 55 x 1.79 = 98.45. 148.00 + 98.45 = 246.45; each
             // 24.645.
             TWorked{"PlatenjetPlugin", "246.45", "24.645"},
             // Honda CRV (178 x 67 in sides, 71 in wide, hood 53, roof 125,
             // windows 65 / 65 / 50 %, medium curves), every surface full
             // with its windows. Sides 11,926 sq in: windows 7,752, panels
             // 4,174; rear 4,757: window 2,378 (half to even), panel 2,379;
             // hood 3,763; roof 8,875. Panels 23,365, windows 17,882.
             // Panel media 23,365 + 5 % waste (1,168) = 24,533 sq in of
             // 48 in x 150 ft (86,400 sq in) at 595.00, 1,190.00 with
             // markup: cost 168.9483, total 337.8966. Tape over panels and
             // windows, 41,247 + 5 % (2,062) = 43,309 sq in: cost 27.5694,
             // total 55.1388. Materials 196.5177 and 393.0354; to the cent
             // 196.52 and 393.04. No window media, ink, laminate or liquids.
             // Minutes: cleaning 1 h = 60; masking 23,365 x 15 / 4,608 =
             // 76.0579; application 41,247 x 30 / 4,608 = 268.5352, doubled
             // for medium curves: 537.0703. 673.1283 x 1.79 = 1,204.8996,
             // to the cent 1,204.90. 393.04 + 1,204.90 = 1,597.94.
             TWorked{"AutofoilPlugin", "1597.94", "1597.94"},
             // 2 signs of 24 x 36 in, one side: 1,728 sq in of the imported
             // 4 x 8 ft foam (4,608 sq in) at 240.00, 100 % markup (480.00):
             // 90.00 and 180.00; tape over the face, 1,728 sq in: 1.10 and
             // 2.20. Materials 91.10 and 182.20. No mask, paint or leaf.
             // Minutes: masking 1,728 x 15 / 4,608 = 5.625, preparation 60,
             // blasting max(1,728 x 90 / 4,608 = 33.75, 45) = 45: 110.625 x
             // 1.79 = 198.0188, to the cent 198.02. 182.20 + 198.02 =
             // 380.22; each 190.11.
             TWorked{"GritcarvePlugin", "380.22", "190.11"}}) {
        const QString where =
            QStringLiteral(" FROM LineItems WHERE PluginName = '%1'").arg(QLatin1String(line.Plugin));
        EXPECT_EQ(TBroker::ReadMoney(Scalar(QStringLiteral("SELECT Total") + where)),
                  Currency::Parse(QLatin1String(line.Total)))
            << line.Plugin;
        EXPECT_EQ(TBroker::ReadMoney(Scalar(QStringLiteral("SELECT Each") + where)),
                  Currency::Parse(QLatin1String(line.Each)))
            << line.Plugin;
    }
}

void SecondDayInTheShop::ConvertAndPrintTheJobPapers()
{
    TEditEstimateForm* estimate = OpenEstimate();
    ASSERT_NE(estimate, nullptr);
    bool converted = false;
    WhenModal(
        "TConversionConfirmationForm",
        [](QWidget* aDialog) { QTest::mouseClick(Control<QPushButton>(aDialog, "btnConvert"), Qt::LeftButton); },
        &converted);
    QTest::mouseClick(Control<QPushButton>(estimate, "ConvertButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return converted && Child<TEditJobForm>() && !OpenEstimate(); }, cPatience));
    TEditJobForm* job = Child<TEditJobForm>();
    EXPECT_EQ(Control<QLabel>(job, "TotalLabel")->text(), fTotal);
    QTest::mouseClick(Control<QPushButton>(job, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    ASSERT_TRUE(job->eObject()->IsPersistent());
    Snap(job, QStringLiteral("second-job"));
    fJobNumber = job->FinDoc()->Number();
    ASSERT_FALSE(fJobNumber.isEmpty());

    auto* print = Control<QToolButton>(job, "PrintButton");
    ASSERT_NE(print, nullptr);
    const auto printEntry = [print](const char* aName) {
        return [print, aName] {
            QAction* action = print->menu() ? print->menu()->findChild<QAction*>(QString::fromLatin1(aName)) : nullptr;
            ASSERT_NE(action, nullptr) << aName;
            action->trigger();
        };
    };
    const QString workOrder = PrintThroughPreview("TWorkOrderReportForm", printEntry("WorkOrder1"),
                                                  OutputFile(QStringLiteral("work-order.pdf")),
                                                  QStringLiteral("work-order"));
    EXPECT_TRUE(workOrder.contains(QStringLiteral("Work Order: Job #") + fJobNumber)) << workOrder.toStdString();
    EXPECT_TRUE(workOrder.contains(EstimateCustomer())) << workOrder.toStdString();
    // A detail section for each line, with its plug-in's name.
    for (const QString& words :
         {QStringLiteral("Line Item 1 Detail: Flatbed Digital Printing"), QStringLiteral("Line Item 2 Detail: Vehicle Wraps"),
          QStringLiteral("Line Item 3 Detail: Sandblasted Signs")})
        EXPECT_TRUE(workOrder.contains(words)) << words.toStdString() << " not in: " << workOrder.toStdString();
    const QString manifest = PrintThroughPreview("TJobManifestReportForm", printEntry("JobManifest1"),
                                                 OutputFile(QStringLiteral("job-manifest.pdf")),
                                                 QStringLiteral("job-manifest"));
    EXPECT_TRUE(manifest.contains(fJobNumber)) << manifest.toStdString();
    // The materials of every line, and where the job goes.
    for (const QString& words : {QStringLiteral("Print On: Corrugated Plastic 10 mm - 4x8 ft (2 sheets)"),
                                 QStringLiteral("Panel Media: 3M Controltac"), SignSubstrate(),
                                 QStringLiteral("7 Mill St")})
        EXPECT_TRUE(manifest.contains(words)) << words.toStdString() << " not in: " << manifest.toStdString();
}

void SecondDayInTheShop::PrintTheReports()
{
    // The management report, for all customers, from the Reports menu.
    QAction* reports = Command("acReports");
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(reports->menu(), nullptr);
    QAction* conversion = MenuEntry(reports->menu(), QStringLiteral("Estimate to Job Conversion Report"));
    ASSERT_NE(conversion, nullptr);
    const QString report = PrintThroughPreview("TConversionReportForm", [conversion] { conversion->trigger(); },
                                               OutputFile(QStringLiteral("conversion-report.pdf")),
                                               QStringLiteral("conversion-report"));
    // The customer's estimate and the job made of it, each for the total.
    EXPECT_TRUE(report.contains(EstimateCustomer())) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Estimates Total: $") + fTotal)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Jobs Total: $") + fTotal)) << report.toStdString();

    // Mailing labels from the customer list's Reports menu.
    Command("acCustomers")->trigger();
    auto* list = Child<TBrowseListsForm>();
    ASSERT_NE(list, nullptr);
    QAction* labels = list->findChild<QAction*>(QStringLiteral("actMailingLabels"));
    ASSERT_NE(labels, nullptr);
    const QString pdf = OutputFile(QStringLiteral("mailing-labels.pdf"));
    bool previewed = false;
    bool chosen = false;
    SaveThePreviewAsPdf(
        pdf, [this](QWidget* aPreview) { Snap(aPreview, QStringLiteral("mailing-labels-preview")); }, &previewed);
    WhenModal(
        "TLabelSelectorForm",
        [this](QWidget* aDialog) {
            auto* types = Control<QListWidget>(aDialog, "lbLabelTypes");
            ASSERT_GT(types->count(), 0);
            types->setFocus();
            QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(0)).center());
            Snap(aDialog, QStringLiteral("label-type"));
            Click(aDialog, "OKButton");
        },
        &chosen);
    labels->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewed && chosen; }, cPatience));
    const QString text = PdfText(pdf);
    for (const QString& words : {QStringLiteral("Harbor View Dental"), QStringLiteral("40 Harbor Rd"),
                                 QStringLiteral("Bayport, ME 04101"), QStringLiteral("Granite Peak Brewing"),
                                 QStringLiteral("Maple Street Bakery"), ContactCustomers().at(0),
                                 ContactCustomers().at(1)})
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << " not in: " << text.toStdString();
    list->parentWidget()->close();
    kvProcessEvents();
}

void SecondDayInTheShop::BringTheAccountsUpToDate()
{
    UseTheSimulatedAccountingCompany();

    // The link configured: the default association takes the company's
    // first item.
    bool configured = false;
    WhenModal(
        "TPluginHostForm",
        [this](QWidget* aHost) {
            Click(aHost, "btnNext");
            auto* grid = Control<QTreeView>(aHost, "grdAssociations");
            ASSERT_NE(grid, nullptr);
            const QAbstractItemModel* model = grid->model();
            QModelIndex defaultRow;
            for (int group = 0; group < model->rowCount() && !defaultRow.isValid(); ++group)
                for (int row = 0; row < model->rowCount(model->index(group, 0)); ++row)
                    if (model->index(row, 0, model->index(group, 0)).data().toString() ==
                        QLatin1String("Default Association"))
                        defaultRow = model->index(row, 1, model->index(group, 0));
            ASSERT_TRUE(defaultRow.isValid());
            grid->setFocus();
            grid->setCurrentIndex(defaultRow);
            auto* item = grid->findChild<QComboBox*>(QStringLiteral("cbQBItem"));
            ASSERT_NE(item, nullptr);
            ASSERT_GT(item->count(), 1);
            PickColumn(item, 1);
            QTest::keyClick(item, Qt::Key_Tab);
            EXPECT_FALSE(defaultRow.data().toString().isEmpty());
            Snap(aHost, QStringLiteral("accounting-link-items"));
            Click(aHost, "btnNext");
            Click(aHost, "btnOK");
        },
        &configured);
    RunManagementCommand(QStringLiteral("Configure Quickbooks Link"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return configured && !QApplication::activeModalWidget(); }, cPatience));

    // The company's customers brought over.
    QString results;
    bool synchronised = false;
    WhenModal(
        "TPluginHostForm",
        [this, &results](QWidget* aHost) {
            Click(aHost, "btnNext");
            Click(aHost, "btnCheckAll");
            Snap(aHost, QStringLiteral("accounting-customers"));
            Click(aHost, "btnNext");
            results = Control<QPlainTextEdit>(aHost, "mmResults")->toPlainText();
            Click(aHost, "btnOK");
        },
        &synchronised);
    RunManagementCommand(QStringLiteral("Import Contacts From QuickBooks"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return synchronised && !QApplication::activeModalWidget(); }, cPatience));
    EXPECT_TRUE(results.startsWith(QStringLiteral("Synchronization Results"))) << results.toStdString();
    EXPECT_TRUE(results.contains(QStringLiteral("Acme Hardware"))) << results.toStdString();

    // The job exported as an invoice; its log saved and read back.
    const QString logFile = OutputFile(QStringLiteral("accounting-export.txt"));
    bool exported = false;
    WhenModal(
        "TPluginHostForm",
        [this, logFile](QWidget* aHost) {
            Click(aHost, "btnNext");
            auto* show = Control<QComboBox>(aHost, "cbShow");
            PickColumn(show, 2); // only jobs
            Click(aHost, "lnkInvoices");
            Snap(aHost, QStringLiteral("accounting-export-choice"));
            Click(aHost, "btnNext");
            Click(aHost, "btnNext");
            Click(aHost, "btnNext");
            Snap(aHost, QStringLiteral("accounting-export-log"));
            TkvDialogScript save;
            save.Expect(QStringLiteral("Save Log"), TkvPromptAnswer::Text(logFile));
            Click(aHost, "btnSaveLog");
            EXPECT_EQ(save.Pending(), 0);
            Click(aHost, "btnOK");
        },
        &exported);
    RunManagementCommand(QStringLiteral("Export Transactions To QuickBooks"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported && !QApplication::activeModalWidget(); }, cPatience));
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << logFile.toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Added customer %1 to QuickBooks").arg(EstimateCustomer())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Added invoice # %1 ").arg(fJobNumber))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Cannot add"))) << text.toStdString();
}

void SecondDayInTheShop::QuoteForAnImportedContact()
{
    // The wrap plug-in has been used and configured today: it asks nothing.
    TkvDialogScript script;
    bool priced = false;
    const int lines = fLineTotals.size();
    PriceInItsWindow(
        [](QWidget* aWindow) {
            Choose(Control<TkvLookupCombo>(aWindow, "cbVehicle"), QStringLiteral("Honda CRV"));
            QTest::mouseClick(Control<QPushButton>(aWindow, "lblFull"), Qt::LeftButton);
            Choose(Control<TkvLookupCombo>(aWindow, "cbPanelMedia"), QStringLiteral("3M Controltac"));
        },
        &priced, QStringLiteral("contact-wrap-pricing"));
    ASSERT_EQ(OpenEstimate(), nullptr);
    QAction* wrap = QuickQuoteEntry(QStringLiteral("Vehicle Wraps"));
    ASSERT_NE(wrap, nullptr);
    wrap->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return priced && OpenEstimate() && !QApplication::activeModalWidget(); },
                                cPatience));
    ASSERT_EQ(fLineTotals.size(), lines + 1);

    TEditEstimateForm* editor = OpenEstimate();
    QApplication::setActiveWindow(fForm.get());
    const QString contact = ContactCustomers().at(0);
    // The import made the file's company the customer's company name, not
    // only its name in the list.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CompanyName FROM Customers WHERE UniqueListName = '%1'").arg(contact))
                  .toString()
                  .toStdString(),
              contact.toStdString());
    Choose(Control<TkvLookupCombo>(editor, "CustomerCombo"), contact);
    QTest::mouseClick(Control<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    ASSERT_TRUE(editor->eObject()->IsPersistent());
    Snap(editor, QStringLiteral("contact-estimate"));
    const QString number = editor->FinDoc()->Number();

    const QString text = PrintThroughPreview(
        "TEstimateReportForm",
        [editor] { QTest::mouseClick(Control<QToolButton>(editor, "PrintButton"), Qt::LeftButton); },
        OutputFile(QStringLiteral("contact-estimate.pdf")), QStringLiteral("contact-estimate"));
    // Billed to the contact as the file named it: company, contact, city.
    // The wrap is the estimate's of today (1,597.94, worked out there) with
    // the imported 5.5 % tax: 87.8867, to the cent 87.89; 1,685.83.
    for (const QString& words : {number, contact, QStringLiteral("Robin Hale"), QStringLiteral("Riverton"),
                                 QStringLiteral("$1,597.94"), QStringLiteral("Sales Tax $87.89"),
                                 QStringLiteral("Total $1,685.83")})
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << " not in: " << text.toStdString();
    EXPECT_EQ(script.Pending(), 0);
}
