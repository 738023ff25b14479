// The customer dashboard on both engines, logged in as the administrator:
// the figures of the focused customer (computed once the focus rests), the
// copy, delete and activate commands with their refusals, and what a
// general user does not see; the customer's documents and the vendor's
// orders in the shell's open lists (with the commands and the rows that
// follow stores), and the follow-up navigator under the customers.
#include "DatabaseTestSupport.h"
#include "EditorTestSupport.h"

#include "Broker.h"
#include "UiTestSupport.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvuiDialogScript.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiGridLayoutState.h"
#include "kvuiMemTableModel.h"
#include "kvuiPanes.h"
#include "kvuiPurchaseOrderOpenListFrame.h"
#include "loDM_OpenEstimatesController.h"
#include "loFollowUpFrame.h"
#include "loCustomerDashboard.h"
#include "loCustomerMetrics.h"
#include "loVendorDashboard.h"
#include "qlboPartItem.h"
#include "qlboVendor.h"
#include "loDBConnectionInfo.h"
#include "qlboCustomer.h"
#include "qlboListMember.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboPurchaseOrder.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The refusal expected from both dashboards when a delete is tried outside single-user mode. One
// text serves the customer and the vendor pass of the loop that uses it, so the two may not drift
// apart in wording.
const QString kMultiUser = QStringLiteral(
    "Item(s) cannot be deleted in multi-user mode.  You must switch to single-user mode to delete this item.  To "
    "switch to single-user mode click the application button in the top-left of Quillary, and select \"Switch to "
    "Single-User mode.\"");

// Fixture for tests that need a database, a logged-in session and the panes the dashboards embed.
// The helpers store objects through the program's own classes, or by plain SQL where a test wants
// a bare row, and the tests then compare what a window shows with what the database holds. The
// customer dashboard made by Open belongs to the fixture; vendor dashboards belong to the test
// that makes them.
class CustomerDashboardTest : public DatabaseTest
{
protected:
    // The order counts: the base class comes first because the login needs the path of its
    // database, the host is set before the login, and the panes are registered before a test
    // creates a dashboard that looks for them.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp, so it has
        // to be asked for here. Otherwise the login would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Clears stored connection and user settings, so that what an earlier run left there
        // cannot steer this login.
        for (const char* section : {"ConnectionInfo", "Recent DB Connections", "Users"})
            RegGate->RegCU()->EraseSection(QString::fromLatin1(section));
        // TearDown releases the session manager, so each test has to give the new one its host
        // again before logging in.
        SessionManager()->SetHost(std::make_unique<TkvSessionHost>());
        TConnectionInfo info;
        info.SetPathToDatabase(Path());
        SessionManager()->Login(&info, true, false, QString());
        // A fatal failure here keeps GoogleTest from running the test body, while TearDown still
        // runs, with fDashboard null.
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        // The list registry outlives a test, but each test logs in to its own database. Marking
        // the lists makes them be read again instead of showing the members of the database
        // before.
        kvgListRegistry->MarkAllListsForRefreshment();
        // The shell's open lists, as the program registers them.
        kvRegisterPane(kvFinDocOpenListPane, [](QWidget* aParent) { return new TFinDocOpenListFrame(aParent); });
        kvRegisterPane(kvPurchaseOrderOpenListPane,
                       [](QWidget* aParent) { return new TPurchaseOrderOpenListFrame(aParent); });
    }
    // Undoes SetUp from the inside out: the window goes first, while the session and the database
    // it works on still exist, then the static hooks, then the session, and the database last.
    void TearDown() override
    {
        // Still null when the test was skipped, failed early or never called Open.
        if (fDashboard) {
            fDashboard->hide();
            delete fDashboard;
        }
        // The source is static, so a level set by one test would otherwise still rule the windows
        // of the next.
        TBasicForm::SetPermissionLevelSource(nullptr);
        kvRegisterPane(kvFinDocOpenListPane, nullptr);
        kvRegisterPane(kvPurchaseOrderOpenListPane, nullptr);
        // Handles events still waiting while the session is there; once it has been released below
        // they would run without one.
        kvProcessEvents();
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }
    // Creates the one dashboard that Text reads and TearDown deletes. Call it once per test,
    // because a second call would overwrite the pointer and leave the first window undeleted. Data
    // meant to be there from the start has to be stored before it.
    TCustomerDashboard* Open()
    {
        fDashboard = kvNewForm<TCustomerDashboard>();
        fDashboard->resize(1000, 700);
        fDashboard->show();
        // Makes the window the active one for Qt without relying on the window system to do so.
        QApplication::setActiveWindow(fDashboard);
        return fDashboard;
    }
    // Switches only when the mode differs, so it may be called at any point. The assertion inside
    // is fatal to this helper only: the calling test goes on after a failure.
    void SingleUser(bool aOn)
    {
        if (SessionManager()->SingleUserMode() != aOn)
            SessionManager()->SetSingleUserMode(aOn);
        ASSERT_EQ(SessionManager()->SingleUserMode(), aOn);
    }
    // Stores a customer under the given name, blanks and punctuation included. The returned
    // reference keeps the object alive after the local one is gone; tests that need only the
    // stored row ignore it.
    static TObjectRef<TQLboCustomer> Customer(const QString& aName)
    {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(object.Get()));
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(aName);
        customer->Store();
        return customer;
    }
    // A document of the customer with a root line item of aPercent profit.
    static void AddDocument(const char* aClass, const QString& aCustomerId, const char* aSubtotal, int aPercent)
    {
        // Inserts the row by SQL rather than through a document object, which gives full control
        // over the subtotal. Tests call it before they open a dashboard, so the row is simply
        // there when the window first reads.
        TBroker* broker = qlBroker();
        auto object = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
        auto* line = dynamic_cast<TQLboLineItem*>(object.Get());
        // Cost and markup add up to 100, so the markup is also the profit in percent: 15 gives a
        // cost of 85 and a markup of 15, which is 15% of 100. The subtotal of the document is set
        // apart from this and need not match.
        line->HardNumbers()->SetMaterialCost(Currency::FromUnits(100 - aPercent));
        line->HardNumbers()->SetMaterialMarkup(Currency::FromUnits(aPercent));
        line->Store();
        // The line item has to be stored by now, because the document row below refers to it by
        // this Id.
        const QString lineId = line->Id();
        // The currency and the boolean are bound through the broker, so that the same statement
        // serves both engines.
        broker->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, CustomerClass, CustomerId, "
                                       "Subtotal, LineItemClass, LineItemId, Archived) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(aClass), TPersistentObject::GenerateId(), QStringLiteral("TQLboCustomer"),
                         aCustomerId, broker->BindCurrency(Currency::Parse(QString::fromLatin1(aSubtotal)).Raw()),
                         QStringLiteral("TQLboLineItem"), lineId, broker->BindBoolean(false)});
    }
    // A stored estimate or job of the customer, as its editor stores it.
    static TObjectRef<TQLboFinDoc> Stored(const char* aClass, TQLboCustomer* aCustomer, const QString& aDescription,
                                          bool aArchived = false)
    {
        // Goes through the document class and StoreMe, unlike AddDocument, so windows that are
        // already open learn of the store. The tests of rows that follow a store depend on that.
        auto object = TPersistentObject::Create(QString::fromLatin1(aClass));
        TObjectRef<TQLboFinDoc> doc(dynamic_cast<TQLboFinDoc*>(object.Get()));
        doc->SetCustomer(aCustomer);
        doc->SetDescription(aDescription);
        doc->SetArchived(aArchived);
        // Every document is dated one day before now, so those stored in a row differ by moments
        // only. Tests should not rely on which of them counts as the newest.
        doc->SetDate(QDateTime::currentDateTime().addDays(-1));
        doc->StoreMe();
        return doc;
    }
    static TObjectRef<TQLboVendor> Vendor(const char* aName)
    {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboVendor"));
        TObjectRef<TQLboVendor> v(dynamic_cast<TQLboVendor*>(object.Get()));
        v->SetListID(QStringLiteral("Vendors"));
        v->SetUniqueListName(QString::fromLatin1(aName));
        v->Store();
        return v;
    }
    // Stores a purchase order of the vendor. The reference returned lets a test change and store
    // the same order again later, as another window might.
    static TObjectRef<TQLboPurchaseOrder> Order(TQLboVendor* aVendor, const QString& aDescription,
                                                bool aArchived = false)
    {
        TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(nullptr);
        order->SetVendor(aVendor);
        order->SetDescription(aDescription);
        order->SetArchived(aArchived);
        order->StoreMe();
        return order;
    }
    // The open list the dashboard shows.
    template <class TFrame>
    static TFrame* Frame(QWidget* aPane)
    {
        // The expectation is not fatal and the result may be null, so callers follow up with their
        // own ASSERT_NE before they use the frame.
        auto* frame = dynamic_cast<TFrame*>(aPane);
        EXPECT_NE(frame, nullptr) << "the dashboard shows the open list";
        return frame;
    }
    // The documents of one owner under the archive filter, counted by SQL.
    int Documents(const QString& aTable, const QString& aOwnerColumn, const QString& aOwnerId,
                  TkvOpenListFilter aFilter)
    {
        // The table and column names are put into the text because a placeholder can stand for a
        // value only. They come from literals in the tests; the owner's Id is bound.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(aTable, aOwnerColumn);
        QVariantList params{aOwnerId};
        // With olfAll there is no condition on Archived at all. Otherwise the comparison gives
        // true for olfArchivedOnly and false for olfNonArchivedOnly, so the flag selects just one
        // kind.
        if (aFilter != olfAll) {
            sql += QStringLiteral(" AND Archived = ?");
            params << qlBroker()->BindBoolean(aFilter == olfArchivedOnly);
        }
        return Scalar(sql, params).toInt();
    }
    // Reads a label of the window made by Open, so it works only after that call. A missing label
    // gives an empty string, which then fails the comparison with the expected text instead of
    // crashing the test.
    QString Text(const char* aLabel) const
    {
        const QLabel* label = Child<QLabel>(fDashboard, aLabel);
        return label ? label->text() : QString();
    }

    // Set by Open and deleted in TearDown; null until then.
    TCustomerDashboard* fDashboard = nullptr;
};

// Moves the focus quickly over all rows and back, then checks that one computation ran, and for
// the customer the focus came to rest on. Each move has to restart the wait and drop what was due
// for the row before.
TEST_P(CustomerDashboardTest, FiguresAreComputedOnceForTheCustomerTheFocusRestsOn)
{
    auto acme = Customer(QStringLiteral("Acme"));
    // These sort after "Acme" and fill rows 1 to 10, which leaves Acme on row 0 for the moves
    // below.
    for (int i = 0; i < 10; ++i)
        Customer(QStringLiteral("Busy %1").arg(i));
    AddDocument("TQLboEstimate", acme->Id(), "100", 10);
    AddDocument("TQLboEstimate", acme->Id(), "300", 15);
    TCustomerDashboard* dashboard = Open();
    EXPECT_EQ(dashboard->SelectedCustomerName(), QStringLiteral("Acme")) << "the first row is focused";

    // Ten quick moves, ending on Acme: one computation, for Acme. Each
    // move narrows the embedded list of documents, which on a loaded
    // machine under the sanitizers can take longer than the program's
    // half second between moves; a longer wait keeps the moves "quick"
    // however slow the machine.
    EXPECT_EQ(dashboard->MetricsTimer()->interval(), 500);
    // Set only after the program's own interval has been checked, since that check would otherwise
    // read the test's value.
    dashboard->MetricsTimer()->setInterval(5000);
    for (int i = 1; i <= 10; ++i) {
        dashboard->FocusRow(i);
        // Lets each move take full effect before the next one, and gives a timer that ran out too
        // early the chance to fire and be counted.
        QApplication::processEvents();
    }
    dashboard->FocusRow(0);
    // Back on Acme, but the old figures must not show as current: a computation is still due.
    EXPECT_FALSE(dashboard->MetricsShown()) << "Updating Metrics... while the focus moves";
    // The limit lies well above the five seconds set for the timer, so a slow machine has time
    // left for the computation itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dashboard->MetricsComputations() > 0; }, 20000));
    EXPECT_FALSE(dashboard->MetricsTimer()->isActive()) << "no other computation is waiting";
    EXPECT_EQ(dashboard->MetricsComputations(), 1);
    ASSERT_TRUE(dashboard->MetricsShown());
    EXPECT_EQ(Text("lblCustMetrics"), QStringLiteral("Metrics for Acme"));
    // Only the end of the text is compared, which leaves out whatever currency sign stands before
    // the amount. The two estimates give 100 + 300 = 400, and 400 / 2 = 200 on average.
    EXPECT_TRUE(Text("lblTotalEstimates").endsWith(QStringLiteral("400.00"))) << Text("lblTotalEstimates").toStdString();
    EXPECT_TRUE(Text("lblAverageEstimate").endsWith(QStringLiteral("200.00")));
    // Acme has no jobs, so the averages divide by a count of zero and have to come out as zero.
    EXPECT_TRUE(Text("lblTotalJobs").endsWith(QStringLiteral("0.00")));
    EXPECT_TRUE(Text("lblAverageJob").endsWith(QStringLiteral("0.00")));
    // The plain mean of the two estimates is (10 + 15) / 2 = 12.5, shown as 12, so the half is not
    // rounded up. Weighted by subtotal it would be (10 + 45) / 400 = 13.75 instead.
    EXPECT_EQ(Text("lblAverageEstimateProfit"), QStringLiteral("12%"));
    EXPECT_EQ(Text("lblAverageJobProfit"), QStringLiteral("0%"));
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Customer Transaction History (2)"));
    EXPECT_EQ(dashboard->Pages()->tabText(1), QStringLiteral("Customer Notes"));
}

// The commands on the focused member act alike on both dashboards: a copy
// takes the next free "Copy of" name (an apostrophe and all) and is
// focused; a delete is refused in multi-user mode before any question,
// asks, and focuses the row above, or the new first row.
TEST_P(CustomerDashboardTest, BothDashboardsCopyAndDeleteTheirMembersAlike)
{
    struct TCase
    {
        const char* Class;
        // Serves both as the list ID of the new members and as the name of the table that count()
        // asks.
        const char* List;
        const char* Copy;
        const char* Delete;
        // These three hide that the dashboards name their methods differently. The static casts
        // inside hold because each case's functions are only given the form its own Make created.
        std::function<TBasicDashboardForm*()> Make;
        std::function<bool(TBasicDashboardForm*, const QString&)> Locate;
        std::function<QString(TBasicDashboardForm*)> Selected;
    };
    const TCase cases[] = {
        {"TQLboCustomer", "Customers", "actCopyCustomer", "actDeleteCustomer",
         [] { return kvNewForm<TCustomerDashboard>(); },
         [](TBasicDashboardForm* aForm, const QString& aName) {
             return static_cast<TCustomerDashboard*>(aForm)->LocateCustomer(aName);
         },
         [](TBasicDashboardForm* aForm) { return static_cast<TCustomerDashboard*>(aForm)->SelectedCustomerName(); }},
        {"TQLboVendor", "Vendors", "actCopyVendor", "actDeleteVendor", [] { return kvNewForm<TVendorDashboard>(); },
         [](TBasicDashboardForm* aForm, const QString& aName) {
             return static_cast<TVendorDashboard*>(aForm)->LocateVendor(aName);
         },
         [](TBasicDashboardForm* aForm) { return static_cast<TVendorDashboard*>(aForm)->SelectedVendorName(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        // The first pass switches the mode on; the second finds it on already, as each pass ends
        // in single-user mode.
        SingleUser(true);
        const QString table = QString::fromLatin1(c.List);
        // "Copy of O'Brien" is taken beforehand, so the copy has to move on to the next free name,
        // "Copy (1) of O'Brien". The apostrophe would break a statement that put the name between
        // quotes unescaped.
        for (const char* name : {"A", "O'Brien", "Copy of O'Brien"}) {
            auto object = TPersistentObject::Create(QString::fromLatin1(c.Class));
            auto* member = dynamic_cast<TQLboListMember*>(object.Get());
            member->SetListID(table);
            member->SetUniqueListName(QString::fromLatin1(name));
            member->Store();
        }
        TBasicDashboardForm* dashboard = c.Make();
        // This form is not the fixture's fDashboard, so TearDown does not know it. The guard
        // deletes it at the end of each pass, and also when an ASSERT leaves the test early.
        const auto close = qScopeGuard([dashboard] {
            dashboard->hide();
            delete dashboard;
        });
        dashboard->resize(1000, 700);
        dashboard->show();
        // Asks the database rather than the grid, so a row that only vanished from the window does
        // not pass for a deleted one.
        const auto count = [&] { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); };

        ASSERT_TRUE(c.Locate(dashboard, QStringLiteral("O'Brien")));
        Child<QAction>(dashboard, c.Copy)->trigger();
        EXPECT_EQ(c.Selected(dashboard), QStringLiteral("Copy (1) of O'Brien"));
        EXPECT_EQ(count(), 4);

        SingleUser(false);
        // The commands follow the focused member once the window has shown it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QAction>(dashboard, c.Delete)->isEnabled(); }, 5000));
        {
            // Each script lives in a block of its own, so its expected dialogs are done with
            // before the next command runs.
            TkvDialogScript script;
            script.Expect(kMultiUser, mrOk); // no question first
            Child<QAction>(dashboard, c.Delete)->trigger();
        }
        EXPECT_EQ(count(), 4);

        SingleUser(true);
        // Focuses the copy again rather than relying on the focus having survived the refusal and
        // the change of mode.
        ASSERT_TRUE(c.Locate(dashboard, QStringLiteral("Copy (1) of O'Brien")));
        {
            TkvDialogScript script;
            // Answering with cancel must leave all four rows in the table.
            script.Expect(QStringLiteral("Permanently delete Copy (1) of O'Brien?"), mrCancel);
            Child<QAction>(dashboard, c.Delete)->trigger();
        }
        EXPECT_EQ(count(), 4) << "cancelled";
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Permanently delete Copy (1) of O'Brien?"), mrOk);
            Child<QAction>(dashboard, c.Delete)->trigger();
        }
        // The rows were A, Copy (1) of O'Brien, Copy of O'Brien and O'Brien, so the one above the
        // deleted second row is A.
        EXPECT_EQ(c.Selected(dashboard), QStringLiteral("A")) << "the member above";
        ASSERT_TRUE(c.Locate(dashboard, QStringLiteral("A")));
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Permanently delete A?"), mrOk);
            Child<QAction>(dashboard, c.Delete)->trigger();
        }
        // A was on the first row and has none above it, so the focus goes to the row that takes
        // its place.
        EXPECT_EQ(c.Selected(dashboard), QStringLiteral("Copy of O'Brien")) << "the new first row";
        // Four members less the two deleted leave "Copy of O'Brien" and "O'Brien".
        EXPECT_EQ(count(), 2);
    }
}

// A customer's documents refuse its delete, saying why.
TEST_P(CustomerDashboardTest, ACustomerWithDocumentsIsNotDeleted)
{
    // In multi-user mode the delete would be refused for that reason, before the documents are
    // ever looked at.
    SingleUser(true);
    auto b = Customer(QStringLiteral("B"));
    AddDocument("TQLboJob", b->Id(), "5", 0);
    TCustomerDashboard* dashboard = Open();
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("B")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QAction>(dashboard, "actDeleteCustomer")->isEnabled(); }, 5000));
    {
        TkvDialogScript script;
        // The question comes first and the refusal after the yes, so the script needs both in this
        // order.
        script.Expect(QStringLiteral("Permanently delete B?"), mrOk);
        script.Expect(QStringLiteral("Cannot delete B because this customer is referenced in one or more transactions."),
                      mrOk);
        Child<QAction>(dashboard, "actDeleteCustomer")->trigger();
        // Nothing left pending means that both dialogs really appeared. The row count alone would
        // not show that a reason was given.
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(), 1);
}

// Covers two limits on one window: the figures are hidden from a general user, and a checked-out
// copy of the database refuses to deactivate a customer.
TEST_P(CustomerDashboardTest, GeneralUsersSeeNoFiguresAndCheckedOutCopiesKeepCustomersActive)
{
    Customer(QStringLiteral("Acme & Sons"));
    // Has to be set before the dashboard opens, as the window takes up the level while it is being
    // made and shown.
    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plGeneralUser); });
    TCustomerDashboard* dashboard = Open();
    // The pane exists and can be found by name, but is hidden. isHidden tells this apart from a
    // pane that is merely not visible because a parent is not shown.
    EXPECT_TRUE(Child<QWidget>(dashboard, "MetricsPane")->isHidden());
    TBasicForm::SetPermissionLevelSource(nullptr);

    SystemSettings->SetCheckedOut(true);
    // The setting is global, so it is put back however the test ends.
    const auto restore = qScopeGuard([] { SystemSettings->SetCheckedOut(false); });
    // The window is already open and the level and the setting have both changed since, so it is
    // told to look at them again.
    dashboard->ApplyPermissions();
    // The name shows its "&" in the command's caption.
    EXPECT_EQ(Child<QAction>(dashboard, "actMarkActive")->text(), QStringLiteral("Make Acme && Sons inactive"));
    {
        TkvDialogScript script;
        // The refusal is the first dialog the script expects, so no question may come before it.
        script.Expect(QStringLiteral("Cannot deactivate customers while using a checked out copy of the database."),
                      mrOk);
        Child<QAction>(dashboard, "actMarkActive")->trigger();
    }
    // The one customer is still active in the database, not just on the screen.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Active = ?"), {true}).toInt(), 1);
}

// Follows a vendor through its item count, a delete refused because of a part item, the menu for
// new items, and a copy and a delete that succeed.
TEST_P(CustomerDashboardTest, VendorWithItemsStaysAndTheNewMenuListsMaterialLists)
{
    SingleUser(true);
    // Two lists of part items, of which only the second has a category. The menu check further
    // down depends on this difference.
    kvgListRegistry->RegisterList(QStringLiteral("Hardware"), QStringLiteral("Hardware Part"),
                                  QStringLiteral("Hardware Parts"), ltPartItem, QString(), {}, QString(), QImage(),
                                  true);
    kvgListRegistry->RegisterList(QStringLiteral("Fasteners"), QStringLiteral("Fastener"), QStringLiteral("Fasteners"),
                                  ltPartItem, QStringLiteral("Metal"), {}, QString(), QImage(), true);
    // The registry outlives the test: the next test registers afresh.
    const auto unregister = qScopeGuard([] {
        kvgListRegistry->UnRegisterList(QStringLiteral("Hardware"));
        kvgListRegistry->UnRegisterList(QStringLiteral("Fasteners"));
    });
    const auto vendor = [](const char* aName) {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboVendor"));
        TObjectRef<TQLboVendor> v(dynamic_cast<TQLboVendor*>(object.Get()));
        v->SetListID(QStringLiteral("Vendors"));
        v->SetUniqueListName(QString::fromLatin1(aName));
        v->Store();
        return v;
    };
    auto supply = vendor("Sign Supply"), bare = vendor("Zed Paper");
    auto object = TPersistentObject::Create(QStringLiteral("TQLboPartItem"));
    TObjectRef<TQLboPartItem> part(dynamic_cast<TQLboPartItem*>(object.Get()));
    part->SetListID(QStringLiteral("Hardware"));
    part->SetUniqueListName(QStringLiteral("Standoff"));
    // This reference alone gives Sign Supply its item count of 1 and its refused delete. Zed Paper
    // gets no items and can therefore be deleted.
    part->SetVendor(supply.Get());
    part->Store();

    auto* dashboard = kvNewForm<TVendorDashboard>();
    const auto close = qScopeGuard([dashboard] {
        dashboard->hide();
        delete dashboard;
    });
    dashboard->resize(1000, 700);
    dashboard->show();
    EXPECT_TRUE(TVendorDashboard::ItemsQueryText().contains(QStringLiteral("WHERE VendorID=:VendorID6")));
    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Sign Supply")));
    EXPECT_EQ(dashboard->ItemCount(), 1);
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Items (1)"));
    {
        TkvDialogScript script;
        // As with customers, the question is asked first and the items are checked after the yes.
        script.Expect(QStringLiteral("Permanently delete Sign Supply?"), mrOk);
        script.Expect(QStringLiteral("Cannot delete Vendors that have referenced items."), mrOk);
        Child<QAction>(dashboard, "actDeleteVendor")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Vendors WHERE Id = ?"), {supply->Id()}).toInt(), 1);

    // The lists without a category first, then a sub-menu per category.
    QStringList entries;
    // actions() gives the top level only. A sub-menu counts as one entry under its title, so
    // "Metal" is found here while the list inside it is not.
    for (QAction* a : dashboard->NewItemMenu()->actions())
        entries << a->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("Hardware Parts..."))) << entries.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Metal")));

    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Zed Paper")));
    EXPECT_EQ(dashboard->ItemCount(), 0);
    Child<QAction>(dashboard, "actCopyVendor")->trigger();
    // No copy of this name exists yet, so the plain "Copy of" form is free and no number is added.
    EXPECT_EQ(dashboard->SelectedVendorName(), QStringLiteral("Copy of Zed Paper"));
    // The command moved the focus to the copy, so the original has to be found again before it is
    // deleted.
    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Zed Paper")));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete Zed Paper?"), mrOk);
        Child<QAction>(dashboard, "actDeleteVendor")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Vendors WHERE Id = ?"), {bare->Id()}).toInt(), 0);
    // The rows were Copy of Zed Paper, Sign Supply and Zed Paper; with the last one gone, the
    // focus goes to the row above it.
    EXPECT_EQ(dashboard->SelectedVendorName(), QStringLiteral("Sign Supply")) << "the vendor above";
    kvgListRegistry->UnRegisterList(QStringLiteral("Hardware"));
    kvgListRegistry->UnRegisterList(QStringLiteral("Fasteners"));
}

// The navigator shows the open estimates of all customers and does not follow the customer grid.
// It takes its rows from a list handed to it by the pane factory, so changes to that list have to
// reach its labels.
TEST_P(CustomerDashboardTest, TheFollowUpPaneShowsTheOpenEstimatesUnderTheCustomers)
{
    auto acme = Customer(QStringLiteral("Acme"));
    auto bright = Customer(QStringLiteral("Bright"));
    // Stored a second time with a contact, which the navigator is to show beside the customer's
    // name.
    acme->SetValue(QStringLiteral("ContactName"), QStringLiteral("Ann Acme"));
    acme->Store();
    auto banner = Stored("TQLboEstimate", acme.Get(), QStringLiteral("Banner"));
    Stored("TQLboEstimate", acme.Get(), QStringLiteral("Sign"));
    Stored("TQLboEstimate", bright.Get(), QStringLiteral("Old"), true);
    Stored("TQLboJob", bright.Get(), QStringLiteral("A job"));
    // The program's list of open estimates, as read at login.
    TDMOpenEstimates list;
    // Four documents are stored, but the archived estimate and the job do not belong here, which
    // leaves the two open estimates of Acme.
    list.Load();
    // Has to come before Open, because the dashboard builds its follow-up pane while it is being
    // created.
    kvRegisterPane(kvOpenEstimatesFollowUpPane, [&list](QWidget* aParent) { return new TFollowUpFrame(aParent, &list); });
    const auto unregister = qScopeGuard([] { kvRegisterPane(kvOpenEstimatesFollowUpPane, nullptr); });

    TCustomerDashboard* dashboard = Open();
    auto* followUp = dynamic_cast<TFollowUpFrame*>(dashboard->FollowUpPane);
    ASSERT_NE(followUp, nullptr);
    // The pane has the same parent as the grid, which puts it beneath the customers and not into a
    // window of its own.
    EXPECT_EQ(followUp->parentWidget(), dashboard->CustomerGrid()->parentWidget());
    EXPECT_TRUE(followUp->Panel()->isVisible());
    // Whichever customer is chosen: the open estimates, not archived, the
    // newest first.
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("Bright")));
    // Bright has only an archived estimate and a job, yet the navigator still counts Acme's two.
    EXPECT_EQ(Text("lblFUCount"), QStringLiteral("1/2 Estimates"));
    EXPECT_EQ(Text("lblFUCustomer"), QStringLiteral("Acme"));
    EXPECT_EQ(Text("lblFUContact"), QStringLiteral("Ann Acme"));
    followUp->Last();
    EXPECT_EQ(Text("lblFUCount"), QStringLiteral("2/2 Estimates"));
    // A deleted estimate leaves the navigator at once.
    banner->Dispose();
    // The list drops the row by itself; the test does not load it again.
    EXPECT_EQ(list.Table()->rowCount(), 1);
    // Only the total is checked, since the position depends on which of the two estimates was the
    // one deleted.
    EXPECT_TRUE(Text("lblFUCount").endsWith(QStringLiteral("/1 Estimates"))) << Text("lblFUCount").toStdString();
}

// Goes through customers and archive filters, and each time compares the rows of the embedded
// list, its item count and the tab title with a count taken by SQL.
TEST_P(CustomerDashboardTest, TheOpenListShowsExactlyTheCustomersDocumentsPerFilter)
{
    auto acme = Customer(QStringLiteral("Acme"));
    auto bright = Customer(QStringLiteral("Bright"));
    Stored("TQLboEstimate", acme.Get(), QStringLiteral("Banner"));
    Stored("TQLboJob", acme.Get(), QStringLiteral("Letters"));
    Stored("TQLboEstimate", acme.Get(), QStringLiteral("Old banner"), true);
    Stored("TQLboJob", bright.Get(), QStringLiteral("Sign"));
    Stored("TQLboJob", bright.Get(), QStringLiteral("Old sign"), true);
    TCustomerDashboard* dashboard = Open();
    auto* frame = Frame<TFinDocOpenListFrame>(dashboard->DocumentListPane());
    ASSERT_NE(frame, nullptr);
    // The list's commands are the tool bar's "Transactions"; its archive
    // sub-menu gives way to the "Show Archives" button.
    EXPECT_EQ(Child<QToolButton>(dashboard, "TransactionsButton")->menu(), frame->PopupMenu());
    // The sub-menu is still there to be found, so its menu action is what tells whether the user
    // can see it.
    EXPECT_FALSE(Child<QMenu>(frame, "miArchives")->menuAction()->isVisible());

    struct TCase
    {
        const char* Customer;
        // The expected counts are 2, 3 and 1 for Acme, then 1 and 2 for Bright. The order matters,
        // because setChecked signals only a change: the archived-only case follows one that
        // checked the button, so unchecking it for Bright is a real change and sets the filter
        // anew.
        TkvOpenListFilter Filter;
    } cases[] = {{"Acme", olfNonArchivedOnly}, {"Acme", olfAll},     {"Acme", olfArchivedOnly},
                 {"Bright", olfNonArchivedOnly}, {"Bright", olfAll}};
    for (const TCase& c : cases) {
        ASSERT_TRUE(dashboard->LocateCustomer(QString::fromLatin1(c.Customer)));
        // "Show Archives Only" is not offered here; the list still has it.
        if (c.Filter == olfArchivedOnly)
            frame->SetArchiveFilter(olfArchivedOnly);
        else
            Child<QAction>(dashboard, "actShowArchives")->setChecked(c.Filter == olfAll);
        const QString id = dashboard->SelectedCustomer()->Id();
        // Counted in the database at this moment rather than written down, so the list is held
        // against the stored rows.
        const int expected = Documents(QStringLiteral("FinDocs"), QStringLiteral("CustomerId"), id, c.Filter);
        EXPECT_EQ(frame->RowCount(), expected) << c.Customer << " " << c.Filter;
        EXPECT_EQ(dashboard->DocumentList()->ItemCount(), expected) << c.Customer << " " << c.Filter;
        const QString tab = dashboard->Pages()->tabText(0);
        EXPECT_EQ(tab, QStringLiteral("Customer Transaction History (%1)").arg(expected)) << tab.toStdString();
        // A right count could still hide wrong rows, so every row must name the chosen customer
        // too. The column is looked up by name and does not depend on its place in the table.
        for (int r = 0; r < frame->RowCount(); ++r)
            EXPECT_EQ(frame->Grid()->model()->index(r, frame->OpenList()->GetMemTable()->ColumnIndex(
                                                          QStringLiteral("Customer")))
                          .data()
                          .toString(),
                      QString::fromLatin1(c.Customer));
    }
    // A customer without documents shows none, and the plain tab name.
    Customer(QStringLiteral("Cold"));
    // This customer is stored while the dashboard is open, so the search is repeated until the
    // grid has taken it in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard->LocateCustomer(QStringLiteral("Cold")); }, 5000));
    EXPECT_EQ(frame->RowCount(), 0);
    // With nothing to count the title has no number at all, not "(0)".
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Customer Transaction History"));
}

// The list shows a customer's name without surrounding blanks, so "Acme"
// and "Acme " look alike there; each dashboard still lists its own.
TEST_P(CustomerDashboardTest, TheOpenListKeepsOutDocumentsOfACustomerThatLooksAlike)
{
    auto acme = Customer(QStringLiteral("Acme"));
    // Differs from the first name by the trailing blank only. Choosing documents by the name shown
    // would mix up the two customers.
    auto twin = Customer(QStringLiteral("Acme "));
    Stored("TQLboEstimate", acme.Get(), QStringLiteral("Banner"));
    Stored("TQLboJob", twin.Get(), QStringLiteral("Twin's sign"));
    Stored("TQLboJob", twin.Get(), QStringLiteral("Twin's decal"));
    TCustomerDashboard* dashboard = Open();
    auto* frame = Frame<TFinDocOpenListFrame>(dashboard->DocumentListPane());
    ASSERT_NE(frame, nullptr);
    const int description = frame->OpenList()->GetMemTable()->ColumnIndex(QStringLiteral("Description"));
    const auto descriptions = [&] {
        QStringList shown;
        for (int r = 0; r < frame->RowCount(); ++r)
            shown << frame->Grid()->model()->index(r, description).data().toString();
        // Sorting makes the comparison independent of the order in the grid.
        shown.sort();
        return shown.join(QStringLiteral(", ")).toStdString();
    };

    // The search itself has to respect the blank: this finds the first customer, and "Acme " below
    // finds the twin.
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("Acme")));
    EXPECT_EQ(descriptions(), "Banner");
    EXPECT_EQ(dashboard->DocumentList()->ItemCount(), 1);
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Customer Transaction History (1)"));
    // A new document of the look-alike stays out too.
    Stored("TQLboEstimate", twin.Get(), QStringLiteral("Twin's banner"));
    // The store happens while the list stands on Acme, so this tests how single rows are let in,
    // not how the list is first filled.
    EXPECT_EQ(descriptions(), "Banner");

    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("Acme ")));
    // The banner kept out before does appear for its own customer, in addition to the two
    // documents stored at the start.
    EXPECT_EQ(descriptions(), "Twin's banner, Twin's decal, Twin's sign");
    EXPECT_EQ(dashboard->DocumentList()->ItemCount(), 3);
}

// Archives and deletes through the embedded list's own commands, then stores documents from
// outside, and checks each time that only the rows concerned change.
TEST_P(CustomerDashboardTest, CommandsOfTheOpenListActOnTheSelectedDocumentAndStoresUpdateOneRow)
{
    auto acme = Customer(QStringLiteral("Acme"));
    auto bright = Customer(QStringLiteral("Bright"));
    auto banner = Stored("TQLboEstimate", acme.Get(), QStringLiteral("Banner"));
    auto letters = Stored("TQLboJob", acme.Get(), QStringLiteral("Letters"));
    auto decal = Stored("TQLboEstimate", acme.Get(), QStringLiteral("Decal"));
    auto sign = Stored("TQLboJob", bright.Get(), QStringLiteral("Sign"));
    TCustomerDashboard* dashboard = Open();
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("Acme")));
    auto* frame = Frame<TFinDocOpenListFrame>(dashboard->DocumentListPane());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->RowCount(), 3);
    TkvMemTableModel* table = frame->OpenList()->GetMemTable();
    // Created once the list is filled, so it counts only resets caused by the commands and stores
    // that follow. A reset would make the views drop their selection.
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    // Finds the row by the document's Id, since its position may shift. A negative row means the
    // document is not in the list, and the text returned then shows up readably in a failed
    // comparison.
    const auto description = [&](const QString& aId) {
        const int row = table->KeyRow(aId);
        return row < 0 ? QStringLiteral("<no row>")
                       : table->Value(row, table->ColumnIndex(QStringLiteral("Description"))).toString();
    };

    // Archive the one selected, from the tool bar's menu.
    frame->SelectIds({letters->Id()});
    QMenu* tasks = Child<QToolButton>(dashboard, "TransactionsButton")->menu();
    // Emitted by hand in place of opening the menu, so that the commands adapt to the selection
    // before the visibility is checked.
    emit tasks->aboutToShow();
    QAction* archive = Child<QAction>(frame, "acArchiveSelected");
    ASSERT_TRUE(archive->isVisible());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to archive these item(s)?  Once archived, items can be "
                                     "copied to create a new item, but cannot be un-archived."),
                      mrOk);
        archive->trigger();
    }
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Archived FROM FinDocs WHERE Id = ?"), {letters->Id()}).toBool());
    // Banner was not selected and must stay as it was.
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT Archived FROM FinDocs WHERE Id = ?"), {banner->Id()}).toBool());
    // The list leaves out archived documents here, so Letters drops out of the three rows although
    // it is still in the database.
    EXPECT_EQ(frame->RowCount(), 2);
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Customer Transaction History (2)"));

    // Delete the one selected.
    frame->SelectIds({decal->Id()});
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Do you really want to delete the selected item(s)?"), mrOk);
        Child<QAction>(frame, "acDelete")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE Id = ?"), {decal->Id()}).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE Id = ?"), {banner->Id()}).toInt(), 1);
    // Of the three documents, Letters is archived and Decal deleted, which leaves Banner.
    ASSERT_EQ(frame->RowCount(), 1);

    // Stores elsewhere (another window's copy): the customer's document
    // changes its row in place; another customer's does not join; a new one
    // of the customer does.
    auto elsewhere = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), banner->Id());
    auto* copy = dynamic_cast<TQLboFinDoc*>(elsewhere.Get());
    ASSERT_NE(copy, nullptr);
    copy->SetDescription(QStringLiteral("Banner, two sided"));
    copy->StoreMe();
    // No events are processed between the store and this check, so the row has to be up to date as
    // soon as StoreMe returns.
    EXPECT_EQ(description(banner->Id()), QStringLiteral("Banner, two sided"));
    sign->SetDescription(QStringLiteral("Sign, lit"));
    sign->StoreMe();
    // Sign belongs to Bright, so its store must not add a row while Acme is shown.
    EXPECT_EQ(frame->RowCount(), 1);
    Stored("TQLboEstimate", acme.Get(), QStringLiteral("Window"));
    EXPECT_EQ(frame->RowCount(), 2);
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Customer Transaction History (2)"));
    EXPECT_EQ(resets.count(), 0) << "rows change one at a time";
}

// The counterpart for vendors: the same checks of filter, counts, delete and stores, on the
// purchase orders in the second tab.
TEST_P(CustomerDashboardTest, TheVendorDashboardShowsTheVendorsOrdersAndTheirCommands)
{
    auto supply = Vendor("Sign Supply");
    auto paper = Vendor("Zed Paper");
    auto vinyl = Order(supply.Get(), QStringLiteral("Vinyl"));
    auto ink = Order(supply.Get(), QStringLiteral("Ink"));
    Order(supply.Get(), QStringLiteral("Old"), true);
    auto sheets = Order(paper.Get(), QStringLiteral("Sheets"));
    auto* dashboard = kvNewForm<TVendorDashboard>();
    const auto close = qScopeGuard([dashboard] {
        dashboard->hide();
        delete dashboard;
    });
    dashboard->resize(1000, 700);
    dashboard->show();
    auto* frame = Frame<TPurchaseOrderOpenListFrame>(dashboard->OrderListPane());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Child<QToolButton>(dashboard, "PurchaseOrdersButton")->menu(), frame->PopupMenu());
    EXPECT_FALSE(Child<QMenu>(frame, "miArchives")->menuAction()->isVisible());

    struct TCase
    {
        const char* Vendor;
        // The expected counts are 2 and 3 for Sign Supply, whose third order is archived, and 1
        // for Zed Paper.
        TkvOpenListFilter Filter;
    } cases[] = {{"Sign Supply", olfNonArchivedOnly}, {"Sign Supply", olfAll}, {"Zed Paper", olfAll}};
    for (const TCase& c : cases) {
        ASSERT_TRUE(dashboard->LocateVendor(QString::fromLatin1(c.Vendor)));
        Child<QAction>(dashboard, "actShowArchives")->setChecked(c.Filter == olfAll);
        const int expected = Documents(QStringLiteral("PurchaseOrders"), QStringLiteral("VendorId"),
                                       dashboard->SelectedVendor()->Id(), c.Filter);
        EXPECT_EQ(frame->RowCount(), expected) << c.Vendor << " " << c.Filter;
        EXPECT_EQ(dashboard->OrderList()->ItemCount(), expected) << c.Vendor << " " << c.Filter;
        EXPECT_EQ(dashboard->Pages()->tabText(1), QStringLiteral("Purchase Orders (%1)").arg(expected));
    }

    // The loop ends with archives shown, which would give Sign Supply three rows instead of the
    // two the next steps build on.
    Child<QAction>(dashboard, "actShowArchives")->setChecked(false);
    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Sign Supply")));
    ASSERT_EQ(frame->RowCount(), 2);
    TkvMemTableModel* table = frame->OpenList()->GetMemTable();
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    frame->SelectIds({ink->Id()});
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Do you really want to delete the selected item(s)?"), mrOk);
        Child<QAction>(frame, "acDelete")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrders WHERE Id = ?"), {ink->Id()}).toInt(), 0);
    // Vinyl was not selected, so it must outlast the delete.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrders WHERE Id = ?"), {vinyl->Id()}).toInt(), 1);
    ASSERT_EQ(frame->RowCount(), 1);
    EXPECT_EQ(dashboard->Pages()->tabText(1), QStringLiteral("Purchase Orders (1)"));

    // A store elsewhere changes the vendor's order in place; another
    // vendor's order stays out.
    vinyl->SetDescription(QStringLiteral("Vinyl, matte"));
    vinyl->StoreMe();
    const int row = table->KeyRow(vinyl->Id());
    // Value must not be asked for a negative row, so the test stops here if the order has left the
    // list.
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->Value(row, table->ColumnIndex(QStringLiteral("Description"))).toString(),
              QStringLiteral("Vinyl, matte"));
    sheets->SetDescription(QStringLiteral("Sheets, A3"));
    sheets->StoreMe();
    // Still only Vinyl: the order of Zed Paper was stored while Sign Supply is shown.
    EXPECT_EQ(frame->RowCount(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// GoogleTest joins tests and engines when the program starts, so the test further down is run on
// both as well.
INSTANTIATE_BOTH_ENGINES(CustomerDashboardTest);

} // namespace

// Clicks the report links of both dashboards and records what they would open, so no real report
// is needed. Customer and vendor are located first, since a link has to pass on the focused
// member.
TEST_P(CustomerDashboardTest, ReportLinksOpenTheirReportsForTheFocusedCustomerOrVendor)
{
    Customer(QStringLiteral("Acme"));
    auto bolt = Customer(QStringLiteral("Bolt & Nut"));
    auto supply = Vendor("Sign Supply");
    QStringList opened;
    // The opener is static and writes to a local list, so the guard below has to take it away
    // before that list goes out of scope.
    TBasicDashboardForm::SetReportOpener([&](const QString& aCaption, TPersistentObject* aObject) {
        // The cast gives null for no object as well as for one that is not a list member; both are
        // recorded as "nobody", which matches no expected entry.
        auto* member = dynamic_cast<TQLboListMember*>(aObject);
        opened << aCaption + QStringLiteral(" / ") + (member ? member->UniqueListName() : QStringLiteral("nobody"));
    });
    const auto restore = qScopeGuard([] { TBasicDashboardForm::SetReportOpener(nullptr); });
    // The click lands near the left edge at half the height, where the text begins; a label may be
    // wider than its text. The assertion ends only this function, and a link not clicked then
    // shows as a missing entry in the final comparison.
    auto click = [](QWidget* aForm, const char* aLink) {
        auto* link = Child<QLabel>(aForm, aLink);
        ASSERT_TRUE(link->isEnabled()) << aLink;
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    };

    TCustomerDashboard* customers = Open();
    ASSERT_TRUE(customers->LocateCustomer(QStringLiteral("Bolt & Nut")));
    click(customers, "lnkCustomerHistory");
    click(customers, "lnkConversion");
    auto* vendors = kvNewForm<TVendorDashboard>();
    const auto close = qScopeGuard([vendors] {
        vendors->hide();
        delete vendors;
    });
    vendors->resize(1000, 700);
    vendors->show();
    ASSERT_TRUE(vendors->LocateVendor(QStringLiteral("Sign Supply")));
    click(vendors, "lnkMaterialsByVendor");
    // The inner parentheses keep the macro from splitting the list at its commas. The "&" stays
    // single here, because the name comes from the object itself and not from a caption.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Customer History / Bolt & Nut"),
                                   QStringLiteral("Estimate to Job Conversion Report / Bolt & Nut"),
                                   QStringLiteral("Materials By Vendor / Sign Supply")}));
}
