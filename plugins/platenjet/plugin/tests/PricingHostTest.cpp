// The flatbed plug-in library as the program meets it: loaded by the host
// module from the plug-ins folder, its registrations, and its windows in the
// host's pricing window on a real database: a new line, the first-use
// import of its sample data, Cancel putting a line back, a quick quote, the
// printer editor, and what a general user sees.
#include "NewObject.h"
#include "kvuiPluginHostForm.h"

#include "HostTestSupport.h"
#include "PersistentModel.h"
#include "PluginHostDbTest.h"
#include "kvIntfImpl.h"
#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvPluginDefaultData.h"
#include "kvPluginObject.h"
#include "kvQuickQuote.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicForm.h"
#include "kvuiDialogScript.h"
#include "qlboEstimate.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboMachine.h"
#include "qlboSalesTax.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace HostTest;

namespace {

const QString Platenjet = QStringLiteral("PlatenjetPlugin");
const QString FirstUse = QStringLiteral("Since this is the first time you are using the Flatbed Digital Printing "
                                        "plugin, some default data needs to be added to your database.");
const QString ConfigureQuestion =
    QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?");
const QString Coroplast = QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft");

// Takes the amount as text so that the expected value is an exact decimal and does not pass
// through a double.
Currency Money(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

// A plain TEST without a database: it looks only at what the loaded library has registered with
// the host, the module manager, the list registry and the object model.
TEST(PlatenjetLibrary, RegistersItsPluginItsListsAndItsClasses)
{
    const TkvVisualPluginDescriptor* visual = HydraHostDatamodule->GetDescriptor(Platenjet);
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->Caption(), QStringLiteral("Flatbed Digital Printing"));
    EXPECT_EQ(visual->ID(), HostTest::PlatenjetID);
    EXPECT_EQ(visual->RootMenu(), kvrmQuickQuote);
    EXPECT_EQ(visual->Category(), QString());
    EXPECT_GE(visual->ImageIndex(), 0);

    const TkvPluginDescriptor* pricing = PluginModuleManager->FindPluginDescriptor(Platenjet);
    ASSERT_TRUE(pricing);
    EXPECT_EQ(pricing->Description, QStringLiteral("Flatbed Digital Printing"));
    EXPECT_TRUE(pricing->Supports(IkvPricingPlugin::IID));
    const TkvPluginDescriptor* editor = PluginModuleManager->FindPluginDescriptor(QStringLiteral("InkjetPrinterEditor"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->Supports(IkvListMemberEditorPlugin::IID));

    // What a list must have been registered with. An empty Editor means that the list names no
    // editor plug-in of its own; here only the printers name one.
    struct TRow
    {
        const char* Name;
        const char* Singular;
        const char* Plural;
        TkvListType Type;
        qint32 Help;
        const char* Editor;
    };
    const TRow rows[] = {
        {"FlatbedPrinters", "Flatbed Printer", "Flatbed Printers", ltMachine, 2639, "InkjetPrinterEditor"},
        {"FlatbedInks", "Flatbed Ink", "Flatbed Inks", ltLiquidItem, 2637, ""},
        {"LiquidAdhesives", "Liquid Adhesive", "Liquid Adhesives", ltLiquidItem, 2627, ""},
        {"PrepSolutions", "Cleaning Solution", "Cleaning Solutions", ltLiquidItem, 2626, ""},
        {"Laminates", "Laminate", "Laminates", ltTwoDimensionalItem, 1910, ""},
        {"FlatbedMedia", "Flatbed Print Media", "Flatbed Print Media", ltTwoDimensionalItem, 2638, ""},
        {"TransferTapes", "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, 1720, ""},
    };
    for (const TRow& row : rows) {
        // Adds the list's name to a failure message, as the checks below are the same for each
        // row.
        SCOPED_TRACE(row.Name);
        const TkvCachedList* list = kvgListRegistry->FindList(QLatin1String(row.Name));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->DisplayNameSingular(), QLatin1String(row.Singular));
        EXPECT_EQ(list->DisplayNamePlural(), QLatin1String(row.Plural));
        EXPECT_EQ(list->ListType(), row.Type);
        EXPECT_EQ(list->HelpContext(), row.Help);
        EXPECT_EQ(list->ListMemberEditorPluginName(), QLatin1String(row.Editor));
        // A list another library of the folder registers too is shared,
        // and keeps no one library's category.
        if (list->PluginIDList().size() == 1) {
            EXPECT_EQ(list->Category(), QStringLiteral("Flatbed Digital Printing"));
        }
        EXPECT_TRUE(list->PluginIDList().contains(HostTest::PlatenjetID));
        EXPECT_TRUE(list->ShowInItemsMenu());
    }
    // The host finds these classes by name, so the library must have added them to the live model
    // when it was loaded.
    EXPECT_TRUE(TPersistentModel::Live()->FindClass(QStringLiteral("TkvpboPlatenjetLineItem")));
    EXPECT_TRUE(TPersistentModel::Live()->FindClass(QStringLiteral("TkvpboPlatenjetSettings")));
}

// Gives the tests the host's services and a user to log in. The services belong to the host module
// and outlive a single test, so whatever a test sets on them is taken back in TearDown.
class PlatenjetHost : public PluginHostDbTest
{
protected:
    void SetUp() override
    {
        PluginHostDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The cast goes to the concrete class because the user source and the replaceable windows
        // are set through it.
        Services = dynamic_cast<TIQLHostServices*>(HydraHostDatamodule->HostServices().Get());
        ASSERT_TRUE(Services);
    }
    void TearDown() override
    {
        // Services is still null if SetUp stopped early. The user source must go before the
        // fixture does, since the function given in LogInAs captures this and reads User.
        if (Services) {
            Services->SetLoggedInUserSource({});
            Services->Windows().ManageTemplates = {};
        }
        PluginHostDbTest::TearDown();
    }

    // The first use of the plug-in: its sample data offered and taken, and
    // its settings question answered "no, and don't ask again".
    void ExpectFirstUse(TkvDialogScript& aScript)
    {
        aScript.Expect(FirstUse, mrOk);
        // The last field ticks the check box of the question, so later windows in the same test do
        // not ask it again.
        aScript.Expect(ConfigureQuestion, TkvPromptAnswer{mrNo, {}, {}, true});
    }

    // A line of 20 prints of 36 x 48 in on 10 mm corrugated plastic.
    TObjectRef<TQLboLineItem> NewCoroplastLine()
    {
        // The steps are handed over before the window is opened, because GoNew does not return
        // until the window has closed. They run while it is open and must end by closing it.
        WhenModal([](QWidget* aWindow) {
            Choose(aWindow, "cbFlatbedMedia", Coroplast);
            Type(aWindow, "edQuantity", QStringLiteral("20"));
            Type(aWindow, "edWidth", QStringLiteral("36"));
            Type(aWindow, "edLength", QStringLiteral("48"));
            Click(aWindow, "btnOK");
        });
        return (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    }

    void LogInAs(TkvUserPermissionLevel aLevel)
    {
        User = NewObject<TQLboUser>("TQLboUser");
        User->Permission()->SetPermissionLevel(aLevel);
        // The function reads User at the time of the call, so a second LogInAs replaces the user
        // the host sees.
        Services->SetLoggedInUserSource([this] { return User.Get(); });
    }

    TkvIntfPtr<IkvTemplateManager> Templates() const { return Services->GetTemplateManager(); }

    TIQLHostServices* Services = nullptr;
    TObjectRef<TQLboUser> User;
};

// The template entries of a pricing window's menu, after its two fixed
// entries and the separator.
QList<QAction*> TemplateEntries(QWidget* aWindow)
{
    QList<QAction*> entries = Find<QMenu>(aWindow, "pmTemplates")->actions();
    // The qMin keeps the erase within the list when the menu has fewer than two entries.
    entries.erase(entries.begin(), entries.begin() + qMin<qsizetype>(2, entries.size()));
    // The separator is removed only if there is one, so a menu without templates gives an empty
    // list.
    if (!entries.isEmpty() && entries.front()->isSeparator())
        entries.removeFirst();
    return entries;
}

QStringList Captions(const QList<QAction*>& aEntries)
{
    QStringList captions;
    for (const QAction* entry : aEntries)
        captions << entry->text();
    return captions;
}

// Looks the action up by its object name rather than its caption, so a change of wording does not
// matter here.
QAction* MenuAction(QWidget* aWindow, const char* aName)
{
    return Find<QMenu>(aWindow, "pmTemplates")->findChild<QAction*>(QLatin1String(aName));
}

TEST_P(PlatenjetHost, ANewLineIsPricedAndTheSampleDataIsImportedOnce)
{
    TkvDialogScript script;
    // The prompts are queued in the order in which they appear: first the offer of sample data,
    // then the question about the settings.
    ExpectFirstUse(script);
    const TObjectRef<TQLboLineItem> line = NewCoroplastLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(line->PluginName(), Platenjet);
    EXPECT_EQ(line->Quantity(), 20);
    EXPECT_EQ(line->Description(), QStringLiteral("36.00 in x 48.00 in corrugated plastic 10 mm"));
    // Ten sheets at 37.00; three quarters sold at 74.00 a sheet, the waste
    // at cost doubled by the media's 100 % markup.
    EXPECT_EQ(line->HardNumbers()->GetMaterialCost(), Money("370.00"));
    // A 48 x 96 in sheet holds two prints of 36 x 48, so 20 prints need ten sheets, costing
    // 370.00. The printed three quarters sell for 555.00 and the waste, 92.50 at cost, for 185.00.
    // That makes 740.00, of which 370.00 is markup.
    EXPECT_EQ(line->HardNumbers()->GetMaterialMarkup(), Money("370.00"));
    EXPECT_TRUE(line->PluginDataObject().contains(QStringLiteral("<TkvpboPlatenjetLineItem>")));
    // No labour rates in this database: the line is its materials, less
    // the shop's default quantity discount.
    EXPECT_EQ(line->Total() - line->HardNumbers()->GetQuantityDiscount(), Money("740.00"));

    // Marked once; the members are in their lists.
    EXPECT_TRUE(TPersistentObject::Retrieve(QStringLiteral("TQLboPluginDefaults"), HostTest::PlatenjetID));
    // These tables are empty before the first use, so the counts are those of the sample data. The
    // first one is compared again below to show that a second use adds nothing.
    EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 8);
    EXPECT_EQ(RowCount(QStringLiteral("LiquidItems")), 5);
    EXPECT_EQ(RowCount(QStringLiteral("Machines")), 2);

    // The second use asks nothing; Cancel gives no line.
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    // Cancel makes GoNew return an empty reference, which is how a caller learns that there is no
    // line to add.
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString()));
    EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 8);
}

// The host opens at the plug-in's own size (within the screen): an
// unshown window's default size once counted as room around the plug-in.
TEST_P(PlatenjetHost, TheWindowOpensAtThePluginsOwnSize)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    // Both are filled in while the window is open and compared after it has closed.
    QSize opened, desired;
    WhenModal([&](QWidget* aWindow) {
        auto* host = qobject_cast<TPluginHostForm*>(aWindow);
        ASSERT_TRUE(host);
        opened = host->size();
        desired = QSize(host->Plugin()->GetDesiredClientWidth(), host->Plugin()->GetDesiredClientHeight());
        Click(aWindow, "btnCancel");
    });
    (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    // A QSize that was not assigned is invalid, so this also proves that the steps in the window
    // ran.
    ASSERT_TRUE(desired.isValid());
    // Compared as an upper limit because a small screen may make the window smaller than the
    // plug-in asks for.
    EXPECT_LE(opened.width(), desired.width());
    EXPECT_LE(opened.height(), desired.height());
}

TEST_P(PlatenjetHost, WithoutHelpTheHelpButtonIsDisabledAndSaysSo)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    // Starts as true, the opposite of what is expected, so the test fails if the window was not
    // examined.
    bool enabled = true;
    QString tip;
    WhenModal([&](QWidget* aWindow) {
        auto* help = aWindow->findChild<QPushButton*>(QStringLiteral("btnHelp"));
        ASSERT_TRUE(help);
        enabled = help->isEnabled();
        tip = help->toolTip();
        Click(aWindow, "btnCancel");
    });
    (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    EXPECT_FALSE(enabled);
    EXPECT_EQ(tip, TBasicForm::NoHelpHint());
}

TEST_P(PlatenjetHost, TheConfigurationQuestionAnswersInItsOwnWords)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    // The first prompt is the offer of sample data and the second, at index 1, is the question
    // checked here.
    ASSERT_EQ(script.Prompts().size(), 2);
    const TkvPrompt& question = script.Prompts().at(1);
    EXPECT_EQ(question.Title, QStringLiteral("Configure Plugin?"));
    EXPECT_EQ(question.Buttons, mbYes | mbNo);
    EXPECT_EQ(question.ButtonCaptions,
              (QList<QPair<TMsgDlgButtons, QString>>{
                  {mbYes, QStringLiteral("Yes, configure now")},
                  {mbNo, QStringLiteral("No thanks, I'll just run with the defaults")}}));
    EXPECT_EQ(question.CheckCaption, QStringLiteral("Please don't ask me about this plugin again"));
}

TEST_P(PlatenjetHost, ADeclinedOfferImportsNothingAndComesAgain)
{
    TkvDialogScript script;
    // Cancel declines the sample data, while the settings question is answered with "don't ask
    // again". That is why the second opening further down expects the first prompt alone.
    script.Expect(FirstUse, mrCancel);
    script.Expect(ConfigureQuestion, TkvPromptAnswer{mrNo, {}, {}, true});
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString()));
    // The marker is what makes the offer a one-time matter. Declining must not store it, or the
    // sample data would not be offered again.
    EXPECT_FALSE(TPersistentObject::Retrieve(QStringLiteral("TQLboPluginDefaults"), HostTest::PlatenjetID));
    EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 0);

    // Asked again; the customer's sales tax given with the new line stays
    // with it.
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    // The tax is stored as a member of its list, so that the line can refer to it by its Id.
    tax->SetListID(QStringLiteral("SalesTaxes"));
    tax->SetUniqueListName(QStringLiteral("County"));
    tax->SetPercentage(7);
    tax->Store();
    script.Expect(FirstUse, mrOk);
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnOK"); });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Platenjet, tax->Id(), QString());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->STaxID(), tax->Id());
    EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 8);
    EXPECT_EQ(script.Pending(), 0);
}

// Escape in the settings dialog is Cancel: it closes at once while nothing
// changed, and asks before it drops a setting just changed.
TEST_P(PlatenjetHost, EscapeInTheSettingsDialogAsksBeforeDroppingAChange)
{
    TkvDialogScript script;
    script.Expect(FirstUse, mrOk);
    // Yes opens the settings dialog ahead of the pricing window, so the first modal window met
    // below is the settings dialog.
    script.Expect(ConfigureQuestion, mrYes);
    bool settingsDone = false;
    bool windowDone = false;
    WhenModal([&](QWidget* aSettings) {
        Type(aSettings, "edLaminatorSpeed", QStringLiteral("12"));
        // Answering No must leave the dialog open with the typed 12 still in its field. The same
        // key is then pressed again and answered with Yes, which closes it.
        script.Expect(QStringLiteral("Discard Changes?"), mrNo);
        QTest::keyClick(Find<QLineEdit>(aSettings, "edLaminatorSpeed"), Qt::Key_Escape);
        EXPECT_TRUE(aSettings->isVisible());
        EXPECT_EQ(Find<QLineEdit>(aSettings, "edLaminatorSpeed")->text(), QStringLiteral("12"));
        script.Expect(QStringLiteral("Discard Changes?"), mrYes);
        QTest::keyClick(Find<QLineEdit>(aSettings, "edLaminatorSpeed"), Qt::Key_Escape);
        EXPECT_FALSE(aSettings->isVisible());
        settingsDone = true;
        // The pricing window follows as soon as the settings dialog is gone, so its steps are set
        // from within the first ones, before they return.
        WhenModal([&](QWidget* aWindow) {
            Click(aWindow, "btnCancel");
            windowDone = true;
        });
    });
    (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    // The two flags show that both windows really came up; without them the checks inside could
    // have been passed over unnoticed.
    EXPECT_TRUE(settingsDone);
    EXPECT_TRUE(windowDone);
    EXPECT_EQ(script.Pending(), 0);

    // Unchanged, Escape closes it without a question (the script would fail
    // on one). Not configured yet, the window offers the settings again.
    script.Expect(ConfigureQuestion, mrYes);
    bool closed = false;
    WhenModal([&](QWidget* aSettings) {
        // Nothing has been typed this time, so no "Discard Changes?" is queued.
        QTest::keyClick(aSettings, Qt::Key_Escape);
        closed = !aSettings->isVisible();
        WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    });
    (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    EXPECT_TRUE(closed);
}

TEST_P(PlatenjetHost, CancelPutsAnEditedLineBackAsItWas)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    const TObjectRef<TQLboLineItem> line = NewCoroplastLine();
    ASSERT_TRUE(line);
    // Total, cost and the plug-in's own data are noted before the edit, since the window works on
    // this same line object.
    const Currency total = line->Total();
    const Currency materialCost = line->HardNumbers()->GetMaterialCost();
    const QString data = line->PluginDataObject();

    // More prints: the plug-in prices them at once, writing its figures
    // into the line's hard numbers; Cancel takes all of it back.
    bool sawNewFigures = false;
    WhenModal([&](QWidget* aWindow) {
        Type(aWindow, "edQuantity", QStringLiteral("40"));
        // Forty prints take twenty sheets at 37.00, which is 740.00. It is read while the window
        // is open, to show that the figures had truly changed before Cancel restored them.
        sawNewFigures = line->HardNumbers()->GetMaterialCost() == Money("740.00");
        Click(aWindow, "btnCancel");
    });
    // GoEdit returns false for Cancel and true for OK, and works on the line it is given.
    EXPECT_FALSE((new TPricingPluginHostForm)->GoEdit(line.Get()));
    EXPECT_TRUE(sawNewFigures);
    EXPECT_EQ(line->Total(), total);
    EXPECT_EQ(line->HardNumbers()->GetMaterialCost(), materialCost);
    EXPECT_EQ(line->PluginDataObject(), data);
    EXPECT_EQ(line->Quantity(), 20);

    // OK keeps the edit.
    WhenModal([](QWidget* aWindow) {
        Type(aWindow, "edQuantity", QStringLiteral("40"));
        Click(aWindow, "btnOK");
    });
    // The same edit ended with OK, so the quantity and the cost of 740.00 now stay in the line.
    EXPECT_TRUE((new TPricingPluginHostForm)->GoEdit(line.Get()));
    EXPECT_EQ(line->Quantity(), 40);
    EXPECT_EQ(line->HardNumbers()->GetMaterialCost(), Money("740.00"));
}

TEST_P(PlatenjetHost, PrintsLargerThanTheSheetAreRefusedOnOK)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    script.Expect(QString(), TkvPromptAnswer::Result(mrOk));
    bool stillOpen = false;
    WhenModal([&](QWidget* aWindow) {
        Choose(aWindow, "cbFlatbedMedia", Coroplast);
        // The sheet is 48 x 96 in. A print of 60 x 120 is larger than that both ways, so turning
        // it does not make it fit.
        Type(aWindow, "edWidth", QStringLiteral("60"));
        Type(aWindow, "edLength", QStringLiteral("120"));
        EXPECT_TRUE(Find<QLabel>(aWindow, "lblWillNotFit")->isVisible());
        Click(aWindow, "btnOK");
        // Noted between the two clicks: OK must leave the window open after the error, and Cancel
        // then closes it.
        stillOpen = aWindow->isVisible();
        Click(aWindow, "btnCancel");
    });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString()));
    EXPECT_TRUE(stillOpen);
    // The sample data, the settings question and the refusal make three prompts; index 2 is the
    // refusal, shown as an error.
    ASSERT_EQ(script.Prompts().size(), 3);
    EXPECT_EQ(script.Prompts()[2].Type, mtError);
}

TEST_P(PlatenjetHost, AQuickQuoteIsAnEstimateHoldingTheLine)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    // A cancelled quick quote returns nothing and leaves no empty estimate in the database.
    EXPECT_FALSE(kvQuickQuote(Platenjet));
    EXPECT_EQ(RowCount(QStringLiteral("Estimates")), 0);

    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbFlatbedMedia", Coroplast);
        Type(aWindow, "edQuantity", QStringLiteral("20"));
        Type(aWindow, "edWidth", QStringLiteral("36"));
        Type(aWindow, "edLength", QStringLiteral("48"));
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboEstimate> estimate = kvQuickQuote(Platenjet);
    ASSERT_TRUE(estimate);
    // Not stored until its customer is chosen in its editor.
    EXPECT_FALSE(estimate->IsPersistent());
    ASSERT_EQ(estimate->LineItem()->LineItemCount(), 1);
    const TQLboLineItem* line = estimate->LineItem()->GetLineItems(0);
    EXPECT_EQ(line->PluginName(), Platenjet);
    // The same 20 prints on ten sheets as in the test of a new line, so a quick quote prices like
    // the ordinary way in.
    EXPECT_EQ(line->HardNumbers()->GetMaterialCost(), Money("370.00"));
}

TEST_P(PlatenjetHost, AGeneralUserSeesNeitherWorkloadMarketNorMargin)
{
    TkvDialogScript script;
    ExpectFirstUse(script);
    // The first-use prompts are queued once for both passes: the general user's window uses them
    // up, and the manager's window asks nothing.
    for (const TkvUserPermissionLevel level : {plGeneralUser, plManager}) {
        LogInAs(level);
        bool shown[3] = {};
        bool artwork = false;
        WhenModal([&](QWidget* aWindow) {
            int i = 0;
            // The names fill the array in this order, so index 0 is the workload, 1 the market
            // level and 2 the margin.
            for (const char* name : {"slShopWorkload", "slMarketLevel", "slMargin"})
                shown[i++] = Find<QWidget>(aWindow, name)->isVisible();
            artwork = Find<QWidget>(aWindow, "slArtworkComplexity")->isVisible();
            Click(aWindow, "btnCancel");
        });
        (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
        const bool manager = level == plManager;
        EXPECT_EQ(shown[0], manager);
        EXPECT_EQ(shown[1], manager);
        EXPECT_EQ(shown[2], manager);
        // Artwork complexity is visible to both users, which shows that the other sliders are
        // hidden for their own sake and not because the page is missing.
        EXPECT_TRUE(artwork);
    }
}

TEST_P(PlatenjetHost, DamagedDefaultDataImportsNothing)
{
    // A complete, readable member. It stands ahead of the damage in the first two cases, so an
    // import that stored members as it read them would leave one row behind.
    const QString good = QStringLiteral(
        "<TQLboTwoDimensionalItem><Id>ABCDEF00000000000000000000000001</Id><ListID>FlatbedMedia</ListID>"
        "<UniqueListName>Board</UniqueListName></TQLboTwoDimensionalItem>");
    // The first text breaks off in the middle, the second names an unknown class, and the third is
    // not XML. Each must throw and leave the table empty.
    for (const QString& damaged :
         {QStringLiteral("<DefaultData>") + good + QStringLiteral("<TQLboTwoDimensionalItem><Id>X</Id>"),
          QStringLiteral("<DefaultData>") + good + QStringLiteral("<TNoSuchClass><Id>Y</Id></TNoSuchClass></DefaultData>"),
          QStringLiteral("not xml at all")}) {
        EXPECT_THROW(kvImportDefaultsFromString(damaged), EkvError) << damaged.toStdString();
        EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 0);
    }
    // The return value is the number of members added. The good member counts 1 the first time and
    // 0 the second, when its Id is already there.
    EXPECT_EQ(kvImportDefaultsFromString(QStringLiteral("<DefaultData>") + good + QStringLiteral("</DefaultData>")), 1);
    // Members already there are left as they are.
    EXPECT_EQ(kvImportDefaultsFromString(QStringLiteral("<DefaultData>") + good + QStringLiteral("</DefaultData>")), 0);
    EXPECT_EQ(RowCount(QStringLiteral("TwoDimensionalItems")), 1);
}

TEST_P(PlatenjetHost, ThePrinterEditorKeepsItsSpeedsAsXMLAndRefusesNone)
{
    auto member = NewObject<TQLboMachine>("TQLboMachine");
    member->SetListID(QStringLiteral("FlatbedPrinters"));
    member->SetUniqueListName(QStringLiteral("Bed 1"));

    // Each call creates a new editor and gives it the same member, so a second call shows what was
    // kept in the member's data and not in the editor.
    const auto open = [&] {
        auto editor = kvQuery<IkvListMemberEditorPlugin>(
            PluginModuleManager->CreateVisualPlugin(QStringLiteral("InkjetPrinterEditor")));
        EXPECT_TRUE(editor);
        editor->EditListMember(static_cast<IkvListMember*>(member.Get()));
        return editor;
    };
    auto editor = open();
    QWidget* form = editor->GetForm();
    auto* grid = Find<QTableWidget>(form, "grdPrintSpeeds");
    EXPECT_EQ(grid->rowCount(), 0);
    Click(form, "btnDeleteSpeed"); // nothing selected: nothing happens
    Click(form, "btnAddSpeed");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("New print speed"));
    // The cells are filled as a user would type them, the name in column 0 and the figures after
    // it. The name and the 900 in column 2 are looked for again after reopening.
    grid->item(0, 0)->setText(QStringLiteral("Production"));
    grid->item(0, 1)->setText(QStringLiteral("600"));
    grid->item(0, 2)->setText(QStringLiteral("900"));
    grid->item(0, 3)->setText(QStringLiteral("250"));
    EXPECT_TRUE(editor->ValidateListMember());
    const QString xml = editor->PluginDataObject();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<TkvpboPrinter>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<ListName>FlatbedPrinters</ListName>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<SqUnitsPerHr>17</SqUnitsPerHr>"))) << xml.toStdString();
    // The editor hands its data over as text, and storing it in the member is left to the caller.
    // Without this line the second editor would have no speeds to show.
    member->SetPluginDataObject(xml);
    // The plug-in is held through its other interface first, and the editor reference is dropped
    // before the release, so that no reference to the editor interface is left when the manager
    // takes the instance back.
    TkvIntfPtr<IHYVisualPlugin> first = kvQuery<IHYVisualPlugin>(editor);
    editor = nullptr;
    PluginModuleManager->ReleaseInstance(first);

    // Opened again, the speed is back from the XML.
    editor = open();
    form = editor->GetForm();
    grid = Find<QTableWidget>(form, "grdPrintSpeeds");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Production"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("900"));
    // The same printer again, its speeds as they were written (the objects
    // are new, so only their Ids differ).
    const auto withoutIds = [](QString aXML) {
        // Works on its own copy of the text and cuts out the Id elements, so the two texts can be
        // compared as a whole.
        return aXML.remove(QRegularExpression(QStringLiteral("<Id>[0-9A-F]*</Id>")));
    };
    EXPECT_EQ(withoutIds(editor->PluginDataObject()), withoutIds(xml));

    // Without speeds a printer cannot be saved.
    Click(form, "btnClearSpeeds");
    EXPECT_EQ(grid->rowCount(), 0);
    // Emptying the grid is allowed without a question. It is the validation that refuses, so the
    // message is queued for that step.
    TkvDialogScript script;
    script.Expect(QStringLiteral("At least one print speed must be entered on the \"additional details\" tab in "
                                 "order to save a new printer."),
                  mrOk);
    EXPECT_FALSE(editor->ValidateListMember());
    EXPECT_EQ(script.Pending(), 0);
    TkvIntfPtr<IHYVisualPlugin> second = kvQuery<IHYVisualPlugin>(editor);
    editor = nullptr;
    PluginModuleManager->ReleaseInstance(second);
}

TEST_P(PlatenjetHost, TheTemplatesMenuRunsInColumnsOfTwentyAndSavesEachNameOnce)
{
    // The number is padded to two digits, giving T01 to T45, which makes the first and last
    // entries easy to name below.
    for (int i = 1; i <= 45; ++i)
        Templates()->SaveTemplate(HostTest::PlatenjetID, QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("<x/>"), true);
    TkvDialogScript script;
    ExpectFirstUse(script);
    // Saving is tried three times: a new name, the same name with a yes to overwriting, and a
    // cancelled prompt. Only the first of them may add an entry.
    script.Expect(QStringLiteral("Enter the name for your new template"), TkvPromptAnswer{mrOk, QStringLiteral("Seven"), {}, false});
    script.Expect(QStringLiteral("Enter the name for your new template"), TkvPromptAnswer{mrOk, QStringLiteral("Seven"), {}, false});
    script.Expect(QStringLiteral("This template exists already.  Overwrite it?"), mrYes);
    script.Expect(QStringLiteral("Enter the name for your new template"), mrCancel);
    QStringList before, after;
    QList<int> breaks;
    WhenModal([&](QWidget* aWindow) {
        const QList<QAction*> entries = TemplateEntries(aWindow);
        before = Captions(entries);
        // An entry that starts a new column of the menu carries the BarBreak property. With 45
        // templates these are indices 20 and 40, giving columns of 20, 20 and 5 entries.
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i]->property("BarBreak").toBool())
                breaks << i;
        Type(aWindow, "edQuantity", QStringLiteral("7"));
        MenuAction(aWindow, "miSaveAsTemplate")->trigger();
        MenuAction(aWindow, "miSaveAsTemplate")->trigger(); // the same name, overwritten
        MenuAction(aWindow, "miSaveAsTemplate")->trigger(); // cancelled
        // The menu is read again within the same window, to show that it follows the saving
        // without being reopened.
        after = Captions(TemplateEntries(aWindow));
        Click(aWindow, "btnCancel");
    });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString()));
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(before.size(), 45);
    EXPECT_EQ(before.front(), QStringLiteral("T01"));
    EXPECT_EQ(before.back(), QStringLiteral("T45"));
    EXPECT_EQ(breaks, (QList<int>{20, 40}));
    EXPECT_EQ(after.size(), 46);
    // "Seven" would come before "T01" by the alphabet, so its place at the end shows that a newly
    // saved template is added after the others.
    EXPECT_EQ(after.back(), QStringLiteral("Seven"));
    QStringList names;
    Templates()->GetTemplateNames(HostTest::PlatenjetID, names);
    EXPECT_EQ(names.count(QStringLiteral("Seven")), 1);
}

TEST_P(PlatenjetHost, ALineStartedFromATemplateKeepsItsOwnIdAndSalesTax)
{
    // Makes and stores a sales tax with the given name. Two different ones are needed to tell the
    // template's tax from the new line's.
    const auto tax = [](const QString& aName) {
        auto t = NewObject<TQLboSalesTax>("TQLboSalesTax");
        t->SetListID(QStringLiteral("SalesTaxes"));
        t->SetUniqueListName(aName);
        t->SetPercentage(5);
        t->Store();
        return t;
    };
    const auto county = tax(QStringLiteral("County"));
    const auto city = tax(QStringLiteral("City"));
    TkvDialogScript script;
    ExpectFirstUse(script);
    script.Expect(QStringLiteral("Enter the name for your new template"), TkvPromptAnswer{mrOk, QStringLiteral("Yard signs"), {}, false});
    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbFlatbedMedia", Coroplast);
        Type(aWindow, "edQuantity", QStringLiteral("12"));
        Type(aWindow, "edWidth", QStringLiteral("24"));
        Type(aWindow, "edLength", QStringLiteral("18"));
        MenuAction(aWindow, "miSaveAsTemplate")->trigger();
        Click(aWindow, "btnCancel");
    });
    EXPECT_FALSE((new TPricingPluginHostForm)->GoNew(Platenjet, county->Id(), QString()));
    QString saved;
    Templates()->LoadTemplate(HostTest::PlatenjetID, QStringLiteral("Yard signs"), saved);
    ASSERT_FALSE(saved.isEmpty());
    // The template does carry the county tax. Without this the later check for the city tax would
    // prove little.
    EXPECT_TRUE(saved.contains(county->Id()));
    // Takes the text after the first <Id> and cuts it at the next </Id>. From
    // "<L><Id>A1</Id><W>24</W>" the first step leaves "A1</Id><W>24</W>" and the second "A1".
    const QString templateId = saved.section(QStringLiteral("<Id>"), 1, 1).section(QStringLiteral("</Id>"), 0, 0);

    // Started from the template: its size and count, the new line's tax.
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnOK"); });
    const TObjectRef<TQLboLineItem> line =
        (new TPricingPluginHostForm)->GoNew(Platenjet, city->Id(), QStringLiteral("Yard signs"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Quantity(), 12);
    EXPECT_EQ(line->Description(), QStringLiteral("24.00 in x 18.00 in corrugated plastic 10 mm"));
    EXPECT_EQ(line->STaxID(), city->Id());
    const QString data = line->PluginDataObject();
    const QString lineId = data.section(QStringLiteral("<Id>"), 1, 1).section(QStringLiteral("</Id>"), 0, 0);
    EXPECT_FALSE(lineId.isEmpty());
    EXPECT_NE(lineId, templateId);

    // Chosen from the menu of an open line: the same, and the menu
    // follows what "Manage Templates..." changed.
    Templates()->SaveTemplate(HostTest::PlatenjetID, QStringLiteral("Spare"), saved, true);
    // Takes the place of the window for managing templates and simply deletes one, so the test can
    // see whether the menu is rebuilt afterwards. TearDown removes it again.
    Services->Windows().ManageTemplates = [](const QString& aPluginID, IkvTemplateManager* aManager) {
        aManager->DeleteTemplate(aPluginID, QStringLiteral("Spare"));
    };
    QStringList managed;
    WhenModal([&](QWidget* aWindow) {
        // The count is changed to 3 first, so that finding 12 at the end shows the template's
        // values were really loaded over the line's.
        Type(aWindow, "edQuantity", QStringLiteral("3"));
        for (QAction* entry : TemplateEntries(aWindow))
            if (entry->text() == QStringLiteral("Yard signs"))
                entry->trigger();
        MenuAction(aWindow, "ManageTemplates1")->trigger();
        managed = Captions(TemplateEntries(aWindow));
        Click(aWindow, "btnOK");
    });
    EXPECT_TRUE((new TPricingPluginHostForm)->GoEdit(line.Get()));
    EXPECT_EQ(managed, QStringList{QStringLiteral("Yard signs")});
    EXPECT_EQ(line->Quantity(), 12);
    EXPECT_EQ(line->STaxID(), city->Id());
    // Loading a template into an existing line replaces its values, but the line's own Id must
    // survive, or it would become a different object.
    EXPECT_EQ(line->PluginDataObject().section(QStringLiteral("<Id>"), 1, 1).section(QStringLiteral("</Id>"), 0, 0),
              lineId);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_P(PlatenjetHost, AVanishedOrUnreadableTemplateIsRefusedAndTheLineKeepsItsValues)
{
    Templates()->SaveTemplate(HostTest::PlatenjetID, QStringLiteral("Gone"), QStringLiteral("<x/>"), true);
    Templates()->SaveTemplate(HostTest::PlatenjetID, QStringLiteral("Garbled"), QStringLiteral("not a line at all"), true);
    TkvDialogScript script;
    ExpectFirstUse(script);
    script.Expect(QStringLiteral("Failed to load template from host!"), mrOk);
    // A function answers this prompt because the full wording is not fixed here; it checks only
    // how the message begins.
    script.Expect(QString(), [](const TkvPrompt& aPrompt) {
        EXPECT_TRUE(aPrompt.Text.startsWith(QStringLiteral("Assertion failure"))) << aPrompt.Text.toStdString();
        return TkvPromptAnswer::Result(mrOk);
    });
    WhenModal([&](QWidget* aWindow) {
        Type(aWindow, "edQuantity", QStringLiteral("9"));
        // Deleted behind the open window's back. Its menu still has the entry, so choosing it
        // leads to a template that is no longer there.
        Templates()->DeleteTemplate(HostTest::PlatenjetID, QStringLiteral("Gone"));
        // The order matters: the missing template brings the first queued message and the
        // unreadable one the second.
        for (const char* name : {"Gone", "Garbled"})
            for (QAction* entry : TemplateEntries(aWindow))
                if (entry->text() == QLatin1String(name))
                    entry->trigger();
        // Still editable, and still priced.
        Type(aWindow, "edQuantity", QStringLiteral("10"));
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Quantity(), 10);
    EXPECT_EQ(script.Pending(), 0);

    // A new line started from a template that is gone: the error reaches
    // the caller and no line comes back.
    try {
        (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QStringLiteral("Gone"));
        // Reached only if GoNew returned instead of throwing, which would itself be the failure.
        ADD_FAILURE() << "no error";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to load template from host!"));
    }
    // Lets events still waiting from the failed start run before the fixture is taken down.
    QCoreApplication::processEvents();
}

// Runs the tests of this fixture once for each of the two database engines.
INSTANTIATE_BOTH_ENGINES(PlatenjetHost);

} // namespace
