// The customer synchronisation and transaction export wizards in the
// library the host loads, driven as a user drives them against the
// simulated company: the conflict choices, the contact grid and its check
// buttons, the results page, the export wizard refusing to start without a
// default item, and its transaction page with the filters and "Export All
// As". (The later pages fetch the documents, which this host does not hold:
// the shop database's tests take them.)
#include "MemTable.h"
#include "PluginHostTest.h"
#include "TestHost.h"
#include "kvModuleManager.h"
#include "kvRegistry.h"
#include "kvuiDialogScript.h"
#include "kvuiModalResult.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// One half of the key under which the host keeps the item maps; the other half is "QBItemMaps".
// The export tests look a stored set up, or put one in place, under this pair, so it has to equal
// the ID the plug-in itself stores with.
const QString MapsPluginID = QStringLiteral("B6C3FB4B10294A718675B9640B855FDA");

// The in-memory host with a few documents for the accounting link.
class TDocumentsHost : public TTestHost
{
public:
    // Clears the table and refills it, so a second call gives the same three rows rather than six.
    // J2 is the one document with an AcctLinkID, which makes it the exported one for the filters.
    void GetFinDocsAsMemTableForAcctLink(MemTable* aTable) override
    {
        aTable->Clear();
        // AppendRow takes its values by position, so the order of these names and that of the list
        // in the lambda below must change together.
        for (const char* column : {"Id", "AcctLinkID", "Number", "Class", "Date", "Status", "Customer",
                                   "Description", "Action"})
            aTable->AddColumn(QLatin1String(column));
        const auto row = [aTable](const char* aId, const char* aLink, const char* aNumber, const char* aClass,
                                  int aDay, const char* aCustomer) {
            aTable->AppendRow({QLatin1String(aId), QLatin1String(aLink), QLatin1String(aNumber),
                               QLatin1String(aClass), QDateTime(QDate(2026, 3, aDay), QTime(9, 0)),
                               QStringLiteral("In production"), QLatin1String(aCustomer),
                               QStringLiteral("Work"), QVariant()});
        };
        // The days run 1, 3, 2, so newest first gives 1002, 1003, 1001, which differs from the
        // order of appending. The estimate gets the status "In production" like the jobs; the
        // blank the grid shows for it is therefore the wizard's doing.
        row("E1", "", "1001", "TQLboEstimate", 1, "Acme Hardware");
        row("J1", "", "1002", "TQLboJob", 3, "Blue Cafe");
        row("J2", "TXN-9", "1003", "TQLboJob", 2, "Blue Cafe");
    }
};

class LedgerbridgeWizards : public ::testing::Test
{
protected:
    // The library as the test program's environment loaded it.
    static void SetUpTestSuite() { Manager = PluginModules; }
    // Drops the pointer only: the manager is shared with the test program and outlives this suite.
    static void TearDownTestSuite() { Manager = nullptr; }
    void SetUp() override
    {
        // A new host for each test, so plug-in objects stored by one test are not found by the
        // next. It is set before a test creates its plug-in.
        Host = TkvIntfPtr<TDocumentsHost>(new TDocumentsHost);
        Manager->SetHost(Host->AsInterface());
        RegGate->RegLMPlain()->WriteString(QStringLiteral("QuickBooks"), QStringLiteral("Company"),
                                      QStringLiteral("Simulated"));
    }
    void TearDown() override
    {
        // The order matters: Visual is a second reference to the object in Plugin and goes first,
        // then the manager releases the instance, and the host is withdrawn only when no plug-in
        // is left to call it.
        Visual = {};
        Manager->ReleaseInstance(Plugin);
        Manager->SetHost(nullptr);
        RegGate->RegLMPlain()->DeleteKey(QStringLiteral("QuickBooks"), QStringLiteral("Company"));
    }

    // Creates the named wizard and shows its form. Child, and with it Click, Step, Column and
    // Checks, searches Form, so a test calls this before any of them.
    QWidget* Open(const QString& aName)
    {
        Plugin = Manager->CreateVisualPlugin(aName);
        EXPECT_TRUE(Plugin);
        // The same plug-in object asked for its other interface, the one that gives the form and
        // the size it wants.
        Visual = kvQuery<IkvVisualPlugin>(Plugin.Get());
        Form = Visual->GetForm();
        Form->show();
        return Form;
    }
    template <class T>
    T* Child(const char* aName) const
    {
        // Matches the object name and the type T at any depth; a widget of another class under
        // that name counts as not found.
        T* child = Form->findChild<T*>(QLatin1String(aName));
        EXPECT_TRUE(child) << aName;
        return child;
    }
    void Click(const char* aButton) { QTest::mouseClick(Child<QPushButton>(aButton), Qt::LeftButton); }
    QString Step() const { return Child<QLabel>("lblStep")->text(); }
    bool NextEnabled() const { return Child<QPushButton>("btnNext")->isEnabled(); }
    // A column of a grid's visible rows.
    QStringList Column(const char* aGrid, int aColumn) const
    {
        // Filtered rows stay in the model and are merely hidden in the view, so they are skipped
        // here while keeping their row numbers.
        auto* grid = Child<QTreeView>(aGrid);
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (!grid->isRowHidden(r, QModelIndex()))
                texts << grid->model()->index(r, aColumn).data().toString();
        return texts;
    }
    // The tick of each contact in model order, "x" or "-", read from the check state of column 0.
    // Unlike Column it does not skip hidden rows.
    QStringList Checks() const
    {
        auto* grid = Child<QTreeView>("grdContacts");
        QStringList checks;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            checks << (grid->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked
                           ? QStringLiteral("x")
                           : QStringLiteral("-"));
        return checks;
    }

    static TkvModuleManager* Manager;
    TkvIntfPtr<TDocumentsHost> Host;
    TkvIntfPtr<IHYVisualPlugin> Plugin;
    TkvIntfPtr<IkvVisualPlugin> Visual;
    // Set by Open and obtained from Visual; the fixture does not delete it.
    QWidget* Form = nullptr;
};

TkvModuleManager* LedgerbridgeWizards::Manager = nullptr;

TEST_F(LedgerbridgeWizards, AtALargerFontTheCustomerWizardWidensToShowEveryConflictChoice)
{
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 2);
    QApplication::setFont(larger);
    // Runs when the test body is left, also after a failed assertion, so the doubled font does not
    // reach the tests that follow.
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    Open(QStringLiteral("LedgerbridgeCustomerImportPlugin"));
    const QSize designed(Visual->GetDesiredClientWidth(), Visual->GetDesiredClientHeight());
    EXPECT_LE(designed.width(), 1366);
    // The form gets exactly the size it asked for, so the room measured below is what that width
    // gives.
    Form->resize(designed);
    auto* modes = Child<QComboBox>("cbConflicts");
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        // The style's edit field is what remains for text once the frame and the arrow are taken
        // off; comparing with the full width of the box would let a cut text pass.
        QStyleOptionComboBox option;
        option.initFrom(modes);
        option.currentText = modes->currentText();
        const int room =
            modes->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, modes).width();
        EXPECT_GE(room, modes->fontMetrics().horizontalAdvance(modes->currentText())) << i;
    }
}

TEST_F(LedgerbridgeWizards, CustomerWizardListsTicksAndShowsResults)
{
    Open(QStringLiteral("LedgerbridgeCustomerImportPlugin"));
    auto* modes = Child<QComboBox>("cbConflicts");
    ASSERT_EQ(modes->count(), 4);
    EXPECT_EQ(modes->currentIndex(), 0);
    EXPECT_EQ(modes->itemText(0),
              QStringLiteral("Check the timestamp and synchronize the contacts using the newest data"));
    EXPECT_EQ(modes->itemText(3), QStringLiteral("Update the contact in QuickBooks with the info from Quillary"));
    EXPECT_FALSE(Child<QCheckBox>("cbCheckNames")->isChecked());

    Click("btnNext");
    EXPECT_EQ(Step(), QStringLiteral("Select Contacts To Import"));
    // A null override cursor shows that a busy cursor set while the customers were read has been
    // taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The active QuickBooks customers by name, none ticked.
    EXPECT_EQ(Column("grdContacts", 1), (QStringList{QStringLiteral("Acme Hardware"), QStringLiteral("Blue Cafe")}));
    EXPECT_EQ(Column("grdContacts", 2), (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Stone")}));
    EXPECT_EQ(Checks(), (QStringList{"-", "-"}));
    EXPECT_TRUE(NextEnabled());
    Click("btnCheckAll");
    EXPECT_EQ(Checks(), (QStringList{"x", "x"}));
    auto* grid = Child<QTreeView>("grdContacts");
    // Unticking the second row makes the ticks differ, x and -, so that inverting must give - and
    // x. From two equal ticks, Invert could not be told from a button that sets every row alike.
    grid->model()->setData(grid->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    Click("btnInvert");
    EXPECT_EQ(Checks(), (QStringList{"-", "x"}));
    Click("btnUncheckAll");
    EXPECT_EQ(Checks(), (QStringList{"-", "-"}));

    // Nothing ticked: the results page with the heading and the rule only.
    Click("btnNext");
    EXPECT_EQ(Step(), QStringLiteral("Import Results"));
    EXPECT_EQ(Child<QPlainTextEdit>("mmResults")->toPlainText(),
              QStringLiteral("Synchronization Results\n") + QString(55, QLatin1Char('=')));
    EXPECT_TRUE(Child<QPushButton>("btnOK")->isVisible());
}

TEST_F(LedgerbridgeWizards, ExportWizardWithoutDefaultItemCannotGoOn)
{
    {
        // The script has to exist before Open, because the message comes up while the wizard opens
        // and would otherwise wait for a user. Pending at 0 then proves that it was shown and
        // answered.
        TkvDialogScript script;
        script.Expect(QStringLiteral("The QuickBooks Link has not been properly configured.  Click Cancel, then select "
                                     "Quick QuickBooks Link > Configure QuickBooks Link in the toolbar to set it up."),
                      mrOk);
        Open(QStringLiteral("ExportTransactionsToQBPlugin"));
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Step(), QStringLiteral("Connect To QuickBooks File"));
    EXPECT_FALSE(NextEnabled());
    EXPECT_TRUE(Child<QPushButton>("btnCancel")->isEnabled());
    // The empty set the maps' first load stored.
    EXPECT_TRUE(Host->PluginObjects.contains({MapsPluginID, QStringLiteral("QBItemMaps")}));
}

TEST_F(LedgerbridgeWizards, ExportWizardChoosesActionsAndReviewsThem)
{
    // A set whose default association has an item.
    Host->PluginObjects[{MapsPluginID, QStringLiteral("QBItemMaps")}] = QStringLiteral(
        "<TkvpboQBItemMaps><Id>QBItemMaps</Id><ItemMaps><TkvpboQBItemMap><AcctLinkID>ITEM-1</AcctLinkID>"
        "<ListName>Default Association</ListName><QuillaryItemID>Default Association</QuillaryItemID>"
        "</TkvpboQBItemMap></ItemMaps></TkvpboQBItemMaps>");
    Open(QStringLiteral("ExportTransactionsToQBPlugin"));
    ASSERT_TRUE(NextEnabled());
    Click("btnNext");
    EXPECT_EQ(Step(), QStringLiteral("Select Transactions"));
    // Not yet exported, newest first; Next waits for an action.
    EXPECT_EQ(Column("grdTransactions", 1), (QStringList{"1002", "1001"}));
    EXPECT_EQ(Column("grdTransactions", 5), (QStringList{"In production", ""})); // no status on estimates
    EXPECT_FALSE(NextEnabled());
    // With J2 let in, 1003 of 2 March lands between 1002 of 3 March and 1001 of 1 March: it is
    // sorted in by date, not added at the end.
    Child<QCheckBox>("cbIncludeExported")->setChecked(true);
    EXPECT_EQ(Column("grdTransactions", 1), (QStringList{"1002", "1003", "1001"}));
    Child<QComboBox>("cbShow")->setCurrentIndex(2); // only jobs
    EXPECT_EQ(Column("grdTransactions", 1), (QStringList{"1002", "1003"}));
    Child<QCheckBox>("cbIncludeExported")->setChecked(false);
    EXPECT_EQ(Column("grdTransactions", 1), QStringList{"1002"});

    // "Export All As" reaches the rows shown; a row hidden later still goes.
    Click("lnkInvoices");
    EXPECT_TRUE(NextEnabled());
    Child<QComboBox>("cbShow")->setCurrentIndex(1); // only estimates
    auto* grid = Child<QTreeView>("grdTransactions");
    // Row 2 is a model row, counted with the hidden ones: 1002, 1003, 1001. It is the estimate
    // 1001, the single row visible under this filter, though the view shows it first.
    grid->model()->setData(grid->model()->index(2, 6), QStringLiteral("Export As Estimate"));
    EXPECT_EQ(Column("grdTransactions", 6), QStringList{"Export As Estimate"});

    // Back to every document: the choices of both rows are kept.
    Child<QComboBox>("cbShow")->setCurrentIndex(0);
    // Two rows and not three: exported documents are still excluded, so 1003 stays hidden. 1002
    // has kept its invoice choice through the time it was filtered out.
    EXPECT_EQ(Column("grdTransactions", 6), (QStringList{"Export As Invoice", "Export As Estimate"}));
    EXPECT_TRUE(NextEnabled());
}

} // namespace
