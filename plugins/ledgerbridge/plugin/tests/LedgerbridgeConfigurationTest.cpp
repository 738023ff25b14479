// The configuration wizard of the QuickBooks link as the program shows it:
// created by the host module from the real library, in the host's window,
// against the simulated company and a real database. The first run on an
// empty store, the member table and the ">" and "<" buttons, the item
// drop-down and its fill-in entry, the numbering page, and the close rule
// that stores the maps and settings only with a default item. Then the
// export wizard taking a document to the end and its log saved to a file.
#include "NewObject.h"
#include "kvuiPluginHostForm.h"

#include "Attribute.h"
#include "HostTestSupport.h"
#include "PersistentObject.h"
#include "PluginHostDbTest.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace HostTest;

namespace {

const QString cMapsPluginID = QStringLiteral("B6C3FB4B10294A718675B9640B855FDA");
const QString cSettingsPluginID = QStringLiteral("8622A6FF786D4F2C9F6C3D63A0FD39AE");
const QString cSettingsID = QStringLiteral("25F908251EAA42BA8C8C3ACE74D34746");
const QString cNoDefaultQuestion = QStringLiteral(
    "You must set the default association before closing.  Do you wish to exit without completing configuration of "
    "the QuickBooks link?");

// A grid's rows as "group/row" texts of column 0 (and ": " column 1 when
// aWithItem), in display order.
QStringList Rows(QTreeView* aGrid, bool aWithItem = false)
{
    QStringList rows;
    const QAbstractItemModel* model = aGrid->model();
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        for (int r = 0; r < model->rowCount(group); ++r) {
            QString text = group.data().toString() + QLatin1Char('/') + model->index(r, 0, group).data().toString();
            if (aWithItem)
                text += QStringLiteral(": ") + model->index(r, 1, group).data().toString();
            rows.append(text);
        }
    }
    return rows;
}

// The row of a grid whose column-0 text is aText, in column aColumn.
QModelIndex RowOf(QTreeView* aGrid, const QString& aText, int aColumn = 0)
{
    const QAbstractItemModel* model = aGrid->model();
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        for (int r = 0; r < model->rowCount(group); ++r) {
            if (model->index(r, 0, group).data().toString() == aText)
                return model->index(r, aColumn, group);
        }
    }
    throw std::runtime_error("no row " + aText.toStdString());
}

class LedgerbridgeConfiguration : public PluginHostDbTest
{
protected:
    void SetUp() override
    {
        PluginHostDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Services = HydraHostDatamodule->HostServices();
        ASSERT_TRUE(Services);
        RegGate->RegLMPlain()->WriteString(QStringLiteral("QuickBooks"), QStringLiteral("Company"),
                                      QStringLiteral("Simulated"));
    }
    void TearDown() override
    {
        RegGate->RegLMPlain()->DeleteKey(QStringLiteral("QuickBooks"), QStringLiteral("Company"));
        Services = {};
        PluginHostDbTest::TearDown();
    }

    QString AddMember(const QString& aListID, const QString& aName)
    {
        const auto member = Services->GetListManager()->CreateNewListMember(aListID);
        member->SetUniqueListName(aName);
        member->StoreMe();
        return member->GetID();
    }

    // Opens the wizard in the host's window as the management menu does;
    // aSteps works in the window while it is up and leaves it closed.
    void RunWizard(const std::function<void(QWidget*)>& aSteps,
                   const QString& aPlugin = QStringLiteral("ConfigureLedgerbridgePlugin"))
    {
        bool ran = false;
        WhenModal([&](QWidget* aWindow) {
            ran = true;
            try {
                aSteps(aWindow);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            if (aWindow->isVisible()) {
                ADD_FAILURE() << "the wizard is still open";
                TkvDialogScript any;
                any.Expect(QString(), mrOk);
                aWindow->close();
            }
        });
        std::unique_ptr<TPluginHostForm> host(kvNewForm<TPluginHostForm>());
        host->Go(aPlugin);
        EXPECT_TRUE(ran);
    }

    // The stored maps as "QuillaryItemID@ListName=AcctLinkID", in order;
    // "none" when nothing is stored.
    QStringList StoredMaps() const
    {
        const TPersistentObjectRef maps =
            TPersistentObjectRef::Adopt(Services->RetrievePluginObject(cMapsPluginID, QStringLiteral("QBItemMaps")));
        if (!maps)
            return {QStringLiteral("none")};
        QStringList rows;
        const TAttribute* list = maps->Attribute(QStringLiteral("ItemMaps"));
        for (int i = 0; i < list->Count(); ++i) {
            const TPersistentObject* map = list->Item(i);
            rows.append(map->Value(QStringLiteral("QuillaryItemID")).toString() + QLatin1Char('@') +
                        map->Value(QStringLiteral("ListName")).toString() + QLatin1Char('=') +
                        map->Value(QStringLiteral("AcctLinkID")).toString());
        }
        return rows;
    }

    TkvIntfPtr<IQLHostServices> Services;
};

// Chooses a QuickBooks item for an association row in its drop-down and
// leaves the cell; returns the item's list ID.
QString ChooseItem(QTreeView* aGrid, const QString& aRow, const QString& aItem)
{
    const QModelIndex cell = RowOf(aGrid, aRow, 1);
    aGrid->setCurrentIndex(cell); // a click on the cell opens its drop-down
    auto* combo = qobject_cast<QComboBox*>(aGrid->indexWidget(cell));
    if (!combo)
        throw std::runtime_error("no item drop-down");
    combo->setCurrentIndex(combo->findText(aItem));
    const QString id = combo->currentData().toString();
    QTest::keyClick(combo, Qt::Key_Tab);
    return id;
}

TEST_P(LedgerbridgeConfiguration, AFirstRunShowsTheSystemMapsAndClosingWithoutADefaultAsks)
{
    AddMember(QStringLiteral("Discounts"), QStringLiteral("Cash 5%"));
    AddMember(QStringLiteral("SalesTaxes"), QStringLiteral("County Tax"));
    AddMember(QStringLiteral("Substrates_AcctLink"), QStringLiteral("Oak Board"));
    AddMember(QStringLiteral("Customers"), QStringLiteral("Not An Item"));

    RunWizard([&](QWidget* aWindow) {
        Click(aWindow, "btnNext");
        EXPECT_EQ(Find<QLabel>(aWindow, "lblStep")->text(), QStringLiteral("Map Quillary Items with QuickBooks Items"));
        auto* associations = Find<QTreeView>(aWindow, "grdAssociations");
        EXPECT_EQ(Rows(associations), (QStringList{
                                          QStringLiteral("Default Association/Default Association"),
                                          QStringLiteral("Discounts/Cash 5%"),
                                          QStringLiteral("Pricing Plugins/Flatbed Digital Printing"),
                                          QStringLiteral("Pricing Plugins/Sandblasted Signs"),
                                          QStringLiteral("Sales Taxes/County Tax"),
                                      }));
        // Only members of the lists that can be mapped, and none mapped yet.
        EXPECT_EQ(Rows(Find<QTreeView>(aWindow, "grdMembers")), QStringList{QStringLiteral("Substrates/Oak Board")});
        // The active QuickBooks items, after "[Use Default]".
        const QModelIndex defaultItem = RowOf(associations, QStringLiteral("Default Association"), 1);
        associations->setCurrentIndex(defaultItem);
        auto* combo = qobject_cast<QComboBox*>(associations->indexWidget(defaultItem));
        ASSERT_TRUE(combo);
        QStringList choices;
        for (int i = 0; i < combo->count(); ++i)
            choices.append(combo->itemText(i));
        EXPECT_EQ(choices, (QStringList{QStringLiteral("[Use Default]"), QStringLiteral("Signs"),
                                        QStringLiteral("Design"), QStringLiteral("Installation"),
                                        QStringLiteral("Banners"), QStringLiteral("Discount"),
                                        QStringLiteral("State Tax")}));
        QTest::keyClick(combo, Qt::Key_Escape);
        // "<" never removes a system map.
        for (const char* row : {"Default Association", "Cash 5%", "Sandblasted Signs", "County Tax"}) {
            associations->setCurrentIndex(RowOf(associations, QLatin1String(row)));
            EXPECT_FALSE(Find<QPushButton>(aWindow, "btnDelMap")->isEnabled()) << row;
        }

        TkvDialogScript script;
        // A question, with the question's icon.
        const auto answer = [](int aResult) {
            return [aResult](const TkvPrompt& aPrompt) {
                EXPECT_EQ(aPrompt.Type, mtConfirmation);
                return TkvPromptAnswer::Result(aResult);
            };
        };
        script.Expect(cNoDefaultQuestion, answer(mrCancel)).Expect(cNoDefaultQuestion, answer(mrOk));
        Click(aWindow, "btnCancel"); // refused: back on the maps
        EXPECT_TRUE(aWindow->isVisible());
        EXPECT_EQ(Find<QLabel>(aWindow, "lblStep")->text(), QStringLiteral("Map Quillary Items with QuickBooks Items"));
        Click(aWindow, "btnCancel");
        EXPECT_FALSE(aWindow->isVisible());
    });
    // The empty set the first load stored, and no settings.
    EXPECT_EQ(StoredMaps(), QStringList());
    EXPECT_FALSE(TPersistentObjectRef::Adopt(Services->RetrievePluginObject(cSettingsPluginID, cSettingsID)));
}

TEST_P(LedgerbridgeConfiguration, ChosenItemsAndNumberingAreStoredWhenTheDefaultHasAnItem)
{
    const QString oak = AddMember(QStringLiteral("Substrates_AcctLink"), QStringLiteral("Oak Board"));
    AddMember(QStringLiteral("Substrates_AcctLink"), QStringLiteral("Pine Board"));
    QString signs;
    QString design;
    RunWizard([&](QWidget* aWindow) {
        Click(aWindow, "btnNext");
        auto* members = Find<QTreeView>(aWindow, "grdMembers");
        auto* associations = Find<QTreeView>(aWindow, "grdAssociations");
        auto* add = Find<QPushButton>(aWindow, "cxButton1");
        auto* remove = Find<QPushButton>(aWindow, "btnDelMap");
        EXPECT_FALSE(add->isEnabled());
        members->selectionModel()->select(RowOf(members, QStringLiteral("Oak Board")),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        members->selectionModel()->select(RowOf(members, QStringLiteral("Pine Board")),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(Rows(members), QStringList());

        // An item for one board, then the fill-in entry for all boards.
        signs = ChooseItem(associations, QStringLiteral("Oak Board"), QStringLiteral("Signs"));
        associations->setCurrentIndex(RowOf(associations, QStringLiteral("Oak Board")));
        auto* useForAll = aWindow->findChild<QAction*>(QStringLiteral("actUseForAll"));
        ASSERT_TRUE(useForAll);
        EXPECT_EQ(useForAll->text(), QStringLiteral("All Substrates should use this QB Item"));
        useForAll->trigger();
        EXPECT_TRUE(Rows(associations, true).contains(QStringLiteral("Substrates/Pine Board: Signs")));
        // "<" on a member map: the member shows at the left again.
        associations->setCurrentIndex(RowOf(associations, QStringLiteral("Pine Board")));
        EXPECT_TRUE(remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_EQ(Rows(members), QStringList{QStringLiteral("Substrates/Pine Board")});
        design = ChooseItem(associations, QStringLiteral("Default Association"), QStringLiteral("Design"));
        // "[Use Default]" on a plug-in.
        ChooseItem(associations, QStringLiteral("Sandblasted Signs"), QStringLiteral("Banners"));
        ChooseItem(associations, QStringLiteral("Sandblasted Signs"), QStringLiteral("[Use Default]"));

        Click(aWindow, "btnNext");
        EXPECT_EQ(Find<QLabel>(aWindow, "lblStep")->text(), QStringLiteral("Additional Settings"));
        auto* own = Find<QCheckBox>(aWindow, "cbUseOwnNumbering");
        auto* panel = aWindow->findChild<QWidget*>(QStringLiteral("pnlPrefix"));
        EXPECT_FALSE(own->isChecked());
        EXPECT_FALSE(panel->isVisible());
        QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(6, own->height() / 2));
        EXPECT_TRUE(panel->isVisible());
        auto* prefix = Find<QLineEdit>(aWindow, "edPrefix");
        EXPECT_EQ(prefix->text(), QStringLiteral("QLT"));
        Type(aWindow, "edPrefix", QStringLiteral("SIGNSHOP"));
        EXPECT_EQ(prefix->text(), QStringLiteral("SIGNS"));
        Click(aWindow, "btnOK"); // no question: the default has its item
        EXPECT_FALSE(aWindow->isVisible());
    });
    const QStringList stored = StoredMaps();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0], QStringLiteral("Default Association@Default Association=") + design);
    EXPECT_TRUE(stored.contains(QStringLiteral("GritcarvePlugin@Pricing Plugins=")));
    EXPECT_TRUE(stored.contains(QStringLiteral("PlatenjetPlugin@Pricing Plugins=")));
    EXPECT_EQ(stored[3], oak + QStringLiteral("@Substrates=") + signs);
    const TPersistentObjectRef settings =
        TPersistentObjectRef::Adopt(Services->RetrievePluginObject(cSettingsPluginID, cSettingsID));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->Value(QStringLiteral("UseOwnNumbering")).toBool());
    EXPECT_EQ(settings->Value(QStringLiteral("NumberingPrefix")).toString(), QStringLiteral("SIGNS"));

    // The next run starts from what was stored; the member deleted since
    // loses its map.
    Services->GetListManager()->DeleteListMemberByName(QStringLiteral("Substrates_AcctLink"), QStringLiteral("Oak Board"));
    RunWizard([&](QWidget* aWindow) {
        Click(aWindow, "btnNext");
        EXPECT_EQ(Rows(Find<QTreeView>(aWindow, "grdAssociations"), true),
                  (QStringList{QStringLiteral("Default Association/Default Association: Design"),
                               QStringLiteral("Pricing Plugins/Flatbed Digital Printing: [Use Default]"),
                               QStringLiteral("Pricing Plugins/Sandblasted Signs: [Use Default]")}));
        Click(aWindow, "btnCancel");
    });
    EXPECT_EQ(StoredMaps().size(), 3);
}

// A document exported to the end: "Save Log..." writes the log as the
// window shows it to the file the user names, ".txt" added when the name
// has no extension; a cancelled choice writes nothing.
TEST_P(LedgerbridgeConfiguration, TheExportLogIsSavedToTheFileTheUserNames)
{
    // The machine names a company file: a new one for each run.
    const QString folder =
        QDir::temp().filePath(QStringLiteral("quillary-export-log-%1").arg(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString companyFile = QDir(folder).filePath(QStringLiteral("company.qbx"));
    RegGate->RegLMPlain()->WriteString(QStringLiteral("QuickBooks"), QStringLiteral("Company"), companyFile);
    RunWizard([&](QWidget* aWindow) {
        Click(aWindow, "btnNext");
        ChooseItem(Find<QTreeView>(aWindow, "grdAssociations"), QStringLiteral("Default Association"),
                   QStringLiteral("Signs"));
        Click(aWindow, "btnNext");
        Click(aWindow, "btnOK");
    });
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(QStringLiteral("Harbour Lights"));
    customer->StoreMe();
    auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
    estimate->SetCustomer(customer.Get());
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetDescription(QStringLiteral("Window lettering"));
    line->SetNonDiscountedEachPrice(120);
    line->SetEach(120);
    line->SetQuantity(1);
    estimate->LineItem()->AddLineItem(line.Get());
    estimate->RecalculateAll();
    estimate->StoreMe();

    const QString named = QDir(folder).filePath(QStringLiteral("export"));
    QString shown;
    RunWizard(
        [&](QWidget* aWindow) {
            Click(aWindow, "btnNext");
            EXPECT_EQ(Find<QLabel>(aWindow, "lblStep")->text(), QStringLiteral("Select Transactions"));
            Click(aWindow, "lnkInvoices");
            Click(aWindow, "btnNext"); // customers
            Click(aWindow, "btnNext"); // review
            Click(aWindow, "btnNext"); // export
            EXPECT_EQ(Find<QLabel>(aWindow, "lblStep")->text(), QStringLiteral("Exporting Transactions"));
            shown = Find<QPlainTextEdit>(aWindow, "mmLog")->toPlainText();
            {
                TkvDialogScript script;
                script.Expect(QStringLiteral("Save Log"), TkvPromptAnswer::Text(QString()));
                Click(aWindow, "btnSaveLog");
                EXPECT_EQ(script.Pending(), 0);
            }
            EXPECT_FALSE(QFile::exists(named + QStringLiteral(".txt"))) << "cancelled: nothing written";
            {
                TkvDialogScript script;
                script.Expect(QStringLiteral("Save Log"), TkvPromptAnswer::Text(named));
                Click(aWindow, "btnSaveLog");
                EXPECT_EQ(script.Pending(), 0);
            }
            Click(aWindow, "btnOK");
        },
        QStringLiteral("ExportTransactionsToQBPlugin"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Beginning Export: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Added customer Harbour Lights to QuickBooks"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Added invoice # %1 ").arg(estimate->Number()))) << shown.toStdString();
    QFile saved(named + QStringLiteral(".txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), shown + QLatin1Char('\n'));
    // The company file holds what the export sent.
    QFile company(companyFile);
    ASSERT_TRUE(company.open(QIODevice::ReadOnly));
    const QByteArray held = company.readAll();
    EXPECT_TRUE(held.contains("<Name>Harbour Lights</Name>"));
    EXPECT_TRUE(held.contains("<InvoiceRet>"));
    QDir(folder).removeRecursively();
}

INSTANTIATE_BOTH_ENGINES(LedgerbridgeConfiguration);

} // namespace
