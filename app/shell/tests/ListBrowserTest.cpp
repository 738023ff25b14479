// The list browsers on both engines, logged in as the administrator: the
// factory, copying, deleting with its refusals, activating, and rows that
// follow stores and deletes made here and at other stations (through the
// server's relay) without a reset.
#include "DatabaseTestSupport.h"

#include "Broker.h"
#include "kvError.h"
#include "UiTestSupport.h"
#include "kvDMMuServerService.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiBrowseListsForm.h"
#include "QLEditFormFactoryIntf.h"
#include "kvuiDialogScript.h"
#include "kvuiGroupRowsProxyModel.h"
#include "kvuiMainForm.h"
#include "loBrowseJobStatusFlagsForm.h"
#include "loDBConnectionInfo.h"
#include "qlboCustomer.h"
#include "qlboListMember.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Adjacent literals are joined into one string, so the two spaces at the end of a piece belong to
// the text. The multi-user test expects it as a second dialog, after the delete has been confirmed
// with mrOk.
const QString kMultiUser = QStringLiteral(
    "Item(s) cannot be deleted in multi-user mode.  You must switch to single-user mode to delete this item.  To "
    "switch to single-user mode click the application button in the top-left of Quillary, and select \"Switch to "
    "Single-User mode.\"");

// Gives the browsers a bare QMdiArea to open in, so no main window is needed. The tests open a
// browser with Browse, act on it by name with SelectNames and Run, then compare what the grid
// shows (Names) with what the database holds (Exists, Scalar). GoogleTest builds a new fixture for
// each test and each engine, so fArea starts without sub-windows.
class ListBrowserTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before a session is started on a database that may not be there.
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(StartQuietSession(Path()));
        // The factory opens its browsers in this area, which is how Browse finds them in fArea's
        // sub-window list.
        TBasicChildForm::SetMainMdiArea(&fArea);
        // A real size and a shown window give the grids a geometry; the tests of scrolling, the
        // active sub-window, column widths and dropping depend on it.
        fArea.resize(900, 600);
        fArea.show();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped or failed, so every step here must
        // also work with no browser and no session. Browsers go first, while the session and the
        // database they read from still exist.
        fArea.closeAllSubWindows();
        kvProcessEvents();
        // Whatever is still in the area after closing and running the events is deleted outright.
        // subWindowList returns a copy, so deleting does not disturb the loop.
        for (QMdiSubWindow* sub : fArea.subWindowList())
            delete sub;
        // The pointer is static and fArea dies with this fixture; left set, it would point to a
        // destroyed area in the next test.
        TBasicChildForm::SetMainMdiArea(nullptr);
        kvProcessEvents();
        // The session is dropped before the base class takes the database away, and the next test
        // then starts its own.
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }
    void SingleUser(bool aOn)
    {
        // The mode is set only when it differs, so a call that asks for the current mode changes
        // nothing.
        if (SessionManager()->SingleUserMode() != aOn)
            SessionManager()->SetSingleUserMode(aOn);
        // In a helper an ASSERT ends the helper alone: the calling test records the failure and
        // runs on.
        ASSERT_EQ(SessionManager()->SingleUserMode(), aOn);
    }
    static TObjectRef<TQLboListMember> Terms(const QString& aName, bool aActive = true)
    {
        // Created by class name, as the program's object layer does it, and stored before
        // returning, so the row is in the database when the caller goes on. The returned reference
        // keeps the object alive after the local one is gone, and tests use it to rename, dispose
        // or look up the Id.
        auto object = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        TObjectRef<TQLboListMember> terms(dynamic_cast<TQLboListMember*>(object.Get()));
        terms->SetListID(QStringLiteral("Terms"));
        terms->SetUniqueListName(aName);
        terms->SetActive(aActive);
        terms->Store();
        return terms;
    }
    // The browser of a list, opened through the factory.
    TBrowseListsForm* Browse(const QString& aList)
    {
        // The list must not be open yet. The factory reuses an open browser, and the last
        // sub-window in creation order would then be whichever browser was created last, perhaps
        // one of another list.
        EXPECT_EQ(kvgBrowseFormFactory->BrowseList(aList, false), 0);
        const QList<QMdiSubWindow*> subs = fArea.subWindowList(QMdiArea::CreationOrder);
        auto* browser = subs.isEmpty() ? nullptr : qobject_cast<TBrowseListsForm*>(subs.last()->widget());
        // A function that returns a value cannot use ASSERT, so it throws; GoogleTest reports the
        // exception as a failure and the test stops instead of using a null browser.
        if (!browser || !browser->Model())
            throw std::runtime_error("no browser of " + aList.toStdString());
        return browser;
    }
    // Reads the rows from the grid's own model, so the names come in the order and with the
    // filtering the user sees. The column number comes from the browser's Model(), so both models
    // must number their columns alike.
    static QStringList Names(TBrowseListsForm* aBrowser)
    {
        QStringList names;
        const QAbstractItemModel* model = aBrowser->Grid()->model();
        const int column = aBrowser->Model()->ColumnIndex(QStringLiteral("UniqueListName"));
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, column).data().toString();
        return names;
    }
    static QString CurrentName(TBrowseListsForm* aBrowser)
    {
        return aBrowser->SelectedUniqueListName();
    }
    // Selects whole rows and makes the first name's row the current one. The names must be visible
    // in the grid: a hidden inactive member is not found, indexOf gives -1 and the assertion
    // fails.
    static void SelectNames(TBrowseListsForm* aBrowser, const QStringList& aNames)
    {
        QTableView* grid = aBrowser->Grid();
        grid->clearSelection();
        const QStringList names = Names(aBrowser);
        bool first = true;
        for (const QString& name : aNames) {
            const int row = int(names.indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            const QModelIndex index = grid->model()->index(row, 0);
            // NoUpdate moves the current index without touching the selection; the select call
            // below then adds the rows one by one. Going through the view's own setCurrentIndex
            // would apply its selection rules and could drop rows.
            if (first)
                grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            first = false;
            grid->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    static void Run(TBrowseListsForm* aBrowser, const char* aCommand)
    {
        // Commands are found by object name anywhere below the form. An action that is explicitly
        // disabled ignores trigger(), so a test that expects an effect also shows that the command
        // was enabled.
        auto* action = aBrowser->findChild<QAction*>(QString::fromLatin1(aCommand));
        ASSERT_NE(action, nullptr) << aCommand;
        action->trigger();
    }
    // Asks the database rather than the browser or the cached list, so a row that merely vanished
    // from the grid does not pass for a deleted one.
    bool Exists(const QString& aId)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM Terms WHERE Id = ?"), {aId}).toInt() == 1;
    }
    // What another station's store or delete sends through the server.
    static void Relay(quint16 aCode, const QString& aClass, const QString& aId)
    {
        // The sender is a name other than this station's, so the event counts as foreign. Relay
        // only announces a change: the caller must first write or delete the row itself, as the
        // other station would have done.
        TkvServerEvent event;
        event.SenderID = QByteArrayLiteral("another station");
        event.Code = aCode;
        event.InstantObjectInfo().InstantClassName = aClass.toUtf8();
        event.InstantObjectInfo().InstantID = aId.toUtf8();
        event.InstantObjectInfo().InstantUpdateCount = 2;
        qint64 now = 0;
        // The service holds events back for a delay. With a clock the test controls, the event
        // arrives at 0, the clock jumps by EventDelayMS, and running the timer's handler by hand
        // finds the event due without any waiting.
        DMMuServerService->SetClock([&now] { return now; });
        DMMuServerService->OnServerEvent(event);
        now += TDMMuServerService::EventDelayMS;
        DMMuServerService->MUServerEventTimerTimer();
        // The clock refers to the local variable now, so it has to be taken out before this
        // function returns.
        DMMuServerService->SetClock({});
    }

    QMdiArea fArea;
};

TEST_P(ListBrowserTest, FactoryReusesAnOpenBrowserAndPicksTheRegisteredClass)
{
    TBrowseListsForm* terms = Browse(QStringLiteral("Terms"));
    EXPECT_EQ(terms->windowTitle(), QStringLiteral("Terms"));
    // Compares the exact class: a qobject_cast would also accept a derived form, and Terms must
    // get the plain browser.
    EXPECT_EQ(terms->metaObject(), &TBrowseListsForm::staticMetaObject);
    // Counted with the Terms browser already open, so a second browser for the same list would
    // show as one more.
    const int open = int(fArea.subWindowList().size());
    // A modal call for a list already open brings it to the front.
    EXPECT_EQ(kvgBrowseFormFactory->BrowseList(QStringLiteral("Terms"), true), 0);
    EXPECT_EQ(fArea.subWindowList().size(), open);
    ASSERT_NE(fArea.activeSubWindow(), nullptr);
    EXPECT_EQ(fArea.activeSubWindow()->widget(), terms);

    TBrowseListsForm* flags = Browse(QStringLiteral("JobStatusFlags"));
    // JobStatusFlags has a browser class of its own registered, and the factory must pick that one
    // over the general form.
    EXPECT_NE(qobject_cast<TBrowseJobStatusFlagsForm*>(flags), nullptr);
    EXPECT_EQ(TBrowseJobStatusFlagsForm::StatusFlagTypeText(1), QStringLiteral("Estimates"));
    EXPECT_EQ(TBrowseJobStatusFlagsForm::StatusFlagTypeText(2), QStringLiteral("Purchase Orders"));
    // A type without a text of its own is shown as its number: 7 gives "7".
    EXPECT_EQ(TBrowseJobStatusFlagsForm::StatusFlagTypeText(7), QStringLiteral("7"));
}

TEST_P(ListBrowserTest, CopiesAreNamedInTurnAndTheFirstIsFocusedAtTheTop)
{
    Terms(QStringLiteral("X"));
    Terms(QStringLiteral("Copy of X"));
    // Inactive, so the grid hides it, but its name is still taken. Copying X must pass over "Copy
    // of X" and "Copy (1) of X" and arrive at "Copy (2) of X".
    Terms(QStringLiteral("Copy (1) of X"), false);
    Terms(QStringLiteral("Y"));
    TBrowseListsForm* browser = Browse(QStringLiteral("Terms"));
    EXPECT_FALSE(Names(browser).contains(QStringLiteral("Copy (1) of X"))) << "inactive members hidden";
    SelectNames(browser, {"X"});
    Run(browser, "actCopy");
    EXPECT_TRUE(Names(browser).contains(QStringLiteral("Copy (2) of X")));
    EXPECT_EQ(CurrentName(browser), QStringLiteral("Copy (2) of X"));

    // Each source is numbered on its own: "Copy of X" gives "Copy of Copy of X" and Y gives "Copy
    // of Y", both free, while X has used 2 in the step before and now gets 3.
    SelectNames(browser, {"Copy of X", "X", "Y"});
    Run(browser, "actCopy");
    for (const char* name : {"Copy of Copy of X", "Copy (3) of X", "Copy of Y"})
        EXPECT_TRUE(Names(browser).contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(CurrentName(browser), QStringLiteral("Copy of Copy of X")) << "the first copy, by grid order";
    // The expected number is read from the grid, so the test does not depend on how many terms the
    // database starts with. Inactive members that are hidden are not counted.
    EXPECT_EQ(browser->findChild<QLabel*>(QStringLiteral("lblRowCount"))->text(),
              QStringLiteral("%1 Terms").arg(browser->Grid()->model()->rowCount()));
}

TEST_P(ListBrowserTest, DeleteAsksThenStopsAtTheMemberInUse)
{
    // In multi-user mode the delete would be refused for that reason, before the use of B in a
    // transaction could matter.
    SingleUser(true);
    auto a = Terms(QStringLiteral("A")), b = Terms(QStringLiteral("B")), c = Terms(QStringLiteral("C"));
    // A single line item that refers to B is enough to put it in use. It is written straight to
    // the table, so no purchase order has to be built around it.
    qlBroker()->Execute(
        QStringLiteral("INSERT INTO PurchaseOrderLineItems (Class, Id, UpdateCount, ItemID) VALUES (?, ?, 1, ?)"),
        {QStringLiteral("TQLboPOLineItem"), TPersistentObject::GenerateId(), b->Id()});
    TBrowseListsForm* browser = Browse(QStringLiteral("Terms"));
    SelectNames(browser, {"A", "B", "C"});
    {
        TkvDialogScript script;
        // The prompts are expected in this order: one question for the whole selection, then the
        // refusal for B.
        script.Expect(QStringLiteral("Permanently delete selected items?"), mrOk);
        script.Expect(QStringLiteral("Cannot delete B because it is used in one or more transactions."), mrOk);
        Run(browser, "actDelete");
    }
    // The members are deleted one at a time in grid order and the run ends at the first refusal. A
    // is already gone and is not brought back, and C, which nothing uses, is left because its turn
    // never came.
    EXPECT_FALSE(Exists(a->Id()));
    EXPECT_TRUE(Exists(b->Id()));
    EXPECT_TRUE(Exists(c->Id()));
    EXPECT_FALSE(Names(browser).contains(QStringLiteral("A")));
    EXPECT_TRUE(Names(browser).contains(QStringLiteral("B")));

    // Cancel deletes nothing.
    SelectNames(browser, {"C"});
    {
        TkvDialogScript script;
        // With one row selected the question names the member instead of speaking of selected
        // items.
        script.Expect(QStringLiteral("Permanently delete C?"), mrCancel);
        Run(browser, "actDelete");
    }
    EXPECT_TRUE(Exists(c->Id()));
}

TEST_P(ListBrowserTest, MultiUserModeAndACheckedOutCopyRefuseEvenADirectCall)
{
    // The mode is set explicitly, since the refusal expected below depends on it.
    SingleUser(false);
    auto a = Terms(QStringLiteral("A"));
    TBrowseListsForm* browser = Browse(QStringLiteral("Terms"));
    SelectNames(browser, {"A"});
    {
        TkvDialogScript script;
        // The question comes before the mode is checked, so the user confirms first and is refused
        // afterwards.
        script.Expect(QStringLiteral("Permanently delete A?"), mrOk);
        script.Expect(kMultiUser, mrOk);
        Run(browser, "actDelete");
    }
    EXPECT_TRUE(Exists(a->Id()));

    // The handler itself refuses, not only the hidden command.
    SingleUser(true);
    // Single-user mode has just been turned on, so the checked out copy is the one reason left to
    // refuse.
    SystemSettings->SetCheckedOut(true);
    // SystemSettings is shared by the program, so the flag is cleared however the test ends, even
    // when an ASSERT leaves it early.
    const auto restore = qScopeGuard([] { SystemSettings->SetCheckedOut(false); });
    // The flag was changed behind the browser's back; the commands' visibility is worked out again
    // by this call.
    browser->ApplyPermissions();
    EXPECT_FALSE(browser->findChild<QAction*>(QStringLiteral("actDelete"))->isVisible());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete A?"), mrOk);
        // Called directly, the refusal reaches the caller as an exception, so the script expects
        // the question alone. Triggered through the action, as above, a refusal is shown as a
        // dialog.
        EXPECT_THROW(browser->DeleteMembers(), EkvError);
    }
    EXPECT_TRUE(Exists(a->Id()));
    {
        TkvDialogScript script;
        // The command toggles, and A is active, so here it means deactivating, which a checked out
        // copy refuses too.
        script.Expect(QStringLiteral("Cannot deactivate list members while using a checked out copy of the database."),
                      mrOk);
        Run(browser, "actMarkActive");
    }
    EXPECT_TRUE(a->Active());
}

TEST_P(ListBrowserTest, StoresAndDeletesHereAndElsewhereChangeOneRowWithoutAReset)
{
    // The references are kept in the order of creation, so members[41] is "Term 41" and can be
    // stored or disposed by its number.
    QList<TObjectRef<TQLboListMember>> members;
    // Two digits with a leading zero ("Term 07") make the order by text the same as the order by
    // number, which the scrolling checks below count on.
    for (int i = 0; i < 60; ++i)
        members << Terms(QStringLiteral("Term %1").arg(i, 2, 10, QLatin1Char('0')));
    TBrowseListsForm* browser = Browse(QStringLiteral("Terms"));
    QTableView* grid = browser->Grid();
    grid->setFixedHeight(200); // rows to scroll past
    kvProcessEvents();
    // Checks the model's signals and indexes at each change from here on. With Fatal, an
    // inconsistent insert, move or remove ends the program at the spot instead of showing up later
    // as a wrong row.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    SelectNames(browser, {"Term 40"});
    // A table view scrolls to a cell of a shown column only (the first
    // column, the current index's, is hidden).
    const int nameColumn = browser->Model()->ColumnIndex(QStringLiteral("UniqueListName"));
    // Term 40 goes to the top of the view. The rows changed below, 41 to 44, sort after it, so
    // adding, renaming or removing them must leave the scroll position as it is.
    grid->scrollTo(grid->currentIndex().siblingAtColumn(nameColumn), QAbstractItemView::PositionAtTop);
    const int scroll = grid->verticalScrollBar()->value();
    // If all rows fitted in the grid the position would stay 0 whatever happened, and the checks
    // below would prove nothing.
    ASSERT_GT(scroll, 0) << "the list is scrolled";
    // Created after the browser is loaded and scrolled, so resets made while opening are not
    // counted.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(grid->model(), &QAbstractItemModel::layoutChanged);
    // Run after each step: a reset would lose the current row and the scroll position, and the
    // count catches a reset that the browser repaired afterwards.
    const auto unchanged = [&](const char* aStep) {
        EXPECT_EQ(CurrentName(browser), QStringLiteral("Term 40")) << aStep;
        EXPECT_EQ(grid->verticalScrollBar()->value(), scroll) << aStep;
        EXPECT_EQ(resets.count(), 0) << aStep;
    };

    // Here: a rename and a delete.
    members[41]->SetUniqueListName(QStringLiteral("Term 41 renamed"));
    // Storing is enough: the browser hears of it by itself, and the new name still sorts between
    // Term 40 and Term 42.
    members[41]->Store();
    EXPECT_TRUE(Names(browser).contains(QStringLiteral("Term 41 renamed")));
    unchanged("local store");
    SingleUser(true);
    members[42]->Dispose();
    EXPECT_FALSE(Names(browser).contains(QStringLiteral("Term 42")));
    unchanged("local delete");

    // Elsewhere: another station writes the rows, the server relays its events.
    TBroker* other = qlBroker(); // the rows as the other station leaves them
    // Plain SQL goes past the object layer, so this station is not told and its copy of the member
    // is now out of date. The later time stamp and the higher UpdateCount mark the row as newer
    // than that copy.
    other->Execute(QStringLiteral("UPDATE Terms SET UniqueListName = ?, ModifiedDateTime = ?, "
                                  "UpdateCount = UpdateCount + 1 WHERE Id = ?"),
                   {QStringLiteral("Term 43 from afar"), other->BindDateTime(QDateTime::currentDateTime().addSecs(5)),
                    members[43]->Id()});
    // Taken after the local delete, so the foreign store must leave this number alone and the
    // foreign delete must lower it by exactly one.
    const int rows = grid->model()->rowCount();
    Relay(kvecObjectStored, QStringLiteral("TQLboTerms"), members[43]->Id());
    EXPECT_TRUE(Names(browser).contains(QStringLiteral("Term 43 from afar")));
    // The old name must be gone as well: a row added beside the old one would pass the check
    // above.
    EXPECT_FALSE(Names(browser).contains(QStringLiteral("Term 43")));
    EXPECT_EQ(grid->model()->rowCount(), rows);
    unchanged("foreign store");
    // The row is deleted first, so nothing can be read back for it when the event is handled.
    other->Execute(QStringLiteral("DELETE FROM Terms WHERE Id = ?"), {members[44]->Id()});
    Relay(kvecObjectDisposed, QStringLiteral("TQLboTerms"), members[44]->Id());
    EXPECT_FALSE(Names(browser).contains(QStringLiteral("Term 44")));
    EXPECT_EQ(grid->model()->rowCount(), rows - 1);
    unchanged("foreign delete");
}

TEST_P(ListBrowserTest, InactiveMembersShowOnAskAndToggleFromTheGrid)
{
    Terms(QStringLiteral("Awake"));
    Terms(QStringLiteral("Asleep"), false);
    TBrowseListsForm* browser = Browse(QStringLiteral("Terms"));
    const int active = browser->Model()->ColumnIndex(QStringLiteral("Active"));
    // While the browser shows active members alone, the column would say the same in every row.
    EXPECT_TRUE(browser->Grid()->isColumnHidden(active));
    // The captions are refreshed by this call, so it precedes each reading of a caption that
    // depends on the browser's state or selection.
    browser->UpdateTaskCaptions();
    EXPECT_EQ(browser->findChild<QAction*>(QStringLiteral("actShowInactive"))->text(),
              QStringLiteral("Show inactive terms"));
    Run(browser, "actShowInactive");
    EXPECT_FALSE(browser->ActiveOnly());
    EXPECT_FALSE(browser->Grid()->isColumnHidden(active));
    // Narrow, but its caption shows whole.
    EXPECT_GE(browser->Grid()->columnWidth(active),
              browser->Grid()->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Active")));
    EXPECT_LT(browser->Grid()->columnWidth(active), 100);
    EXPECT_TRUE(Names(browser).contains(QStringLiteral("Asleep")));
    browser->UpdateTaskCaptions();
    EXPECT_EQ(browser->findChild<QAction*>(QStringLiteral("actShowInactive"))->text(),
              QStringLiteral("Hide inactive terms"));

    SelectNames(browser, {"Asleep"});
    browser->UpdateTaskCaptions();
    EXPECT_EQ(browser->findChild<QAction*>(QStringLiteral("actMarkActive"))->text(), QStringLiteral("Make Asleep active"));
    Run(browser, "actMarkActive");
    EXPECT_EQ(CurrentName(browser), QStringLiteral("Asleep")) << "the row stays selected";
    EXPECT_FALSE(browser->SelectedIsInactive());
    Run(browser, "actShowInactive");
    // Inactive members are hidden again, and Asleep is still listed: making it active changed what
    // the filter sees, not just the cell.
    EXPECT_TRUE(Names(browser).contains(QStringLiteral("Asleep")));

    // Change category of several at once.
    SelectNames(browser, {"Asleep", "Awake"});
    {
        TkvDialogScript script;
        // One question serves the whole selection, and the answer is written to each selected
        // member.
        script.Expect(QStringLiteral("New category for selected items"), TkvPromptAnswer::Text(QStringLiteral("Net")));
        Run(browser, "actChangeCategory");
    }
    // Read from the database, so both members must have been stored and not merely changed in the
    // grid.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Terms WHERE Category = ?"), {QStringLiteral("Net")}).toInt(),
              2);
}

// The customers' browser hands the selected customer to the merge wizard the
// program installed; with several rows selected the command waits, and
// other lists and general users have none.
TEST_P(ListBrowserTest, MergeCustomersHandsTheSelectedCustomerToTheWizard)
{
    // The Terms helper creates TQLboTerms objects, so the customers are built here from their own
    // class.
    for (const char* name : {"Acme Signs", "Acme Sign Co"}) {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        auto* customer = dynamic_cast<TQLboListMember*>(object.Get());
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(QString::fromLatin1(name));
        customer->Store();
    }
    QStringList handed;
    // Stands in for the wizard and notes whom it was given. It writes to the local list handed,
    // and the guard, declared later and so run first, removes it before that list is gone.
    kvBrowseListServices().MergeCustomers = [&handed](TQLboCustomer* aCustomer) {
        handed << aCustomer->UniqueListName();
    };
    const auto restore = qScopeGuard([] {
        kvBrowseListServices().MergeCustomers = nullptr;
        TBasicForm::SetPermissionLevelSource(nullptr);
    });
    TBrowseListsForm* customers = Browse(QStringLiteral("Customers"));
    auto* merge = customers->findChild<QAction*>(QStringLiteral("actMergeCustomers"));
    ASSERT_NE(merge, nullptr);
    SelectNames(customers, {"Acme Sign Co"});
    // Called after each change of selection or permission level so the command's state is worked
    // out anew before it is checked.
    customers->ApplyPermissions();
    EXPECT_TRUE(merge->isVisible());
    EXPECT_TRUE(merge->isEnabled());
    Run(customers, "actMergeCustomers");
    EXPECT_EQ(handed, QStringList{QStringLiteral("Acme Sign Co")});
    SelectNames(customers, {"Acme Signs", "Acme Sign Co"});
    customers->ApplyPermissions();
    // A merge starts from one customer, so two selected rows disable the command.
    EXPECT_FALSE(merge->isEnabled());

    TBrowseListsForm* terms = Browse(QStringLiteral("Terms"));
    terms->ApplyPermissions();
    EXPECT_FALSE(terms->findChild<QAction*>(QStringLiteral("actMergeCustomers"))->isVisible());

    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plGeneralUser); });
    SelectNames(customers, {"Acme Signs"});
    customers->ApplyPermissions();
    EXPECT_FALSE(merge->isVisible());
    {
        TkvDialogScript script;
        script.Expect(TMainForm::NoPermissionMessage(), mrOk);
        merge->trigger(); // hidden, and refused as well
    }
    // Still the one call made before: the refused trigger did not reach the wizard.
    EXPECT_EQ(handed.size(), 1);
}

// The Reports menu lists the list's reports, and for customers and vendors
// the mailing labels, each run for the list as shown (active members only
// unless the inactive ones show), previewed or printed as the menu's switch
// says; a list without reports has no Reports menu.
TEST_P(ListBrowserTest, TheReportsMenuOffersTheListsReportsAndLabels)
{
    QStringList ran;
    TkvBrowseListServices& services = kvBrowseListServices();
    services.ListReports = [](TkvListType aType, const QString& aName) {
        // An entry reads "text=number". "Customer Phone List=10000" becomes a menu item "Customer
        // Phone List" named ListReport10000, and its trigger passes 10000 to RunListReport. The
        // name handed in is the list's singular, "Customer".
        return aType == ltCustomer ? QStringList{aName + QStringLiteral(" Phone List=10000")} : QStringList();
    };
    // The two run services write their arguments as text, flags as 1 or 0, so one comparison at
    // the end checks calls, arguments and order together.
    services.RunListReport = [&ran](qint32 aId, TkvCachedList* aList, bool aActiveOnly, bool aPreview) {
        ran << QStringLiteral("%1 %2 active %3 preview %4").arg(aId).arg(aList->ListName()).arg(aActiveOnly).arg(aPreview);
    };
    services.MailingLabels = [&ran](TkvCachedList* aList, bool aActiveOnly, bool aPreview) {
        ran << QStringLiteral("labels %1 active %2 preview %3").arg(aList->ListName()).arg(aActiveOnly).arg(aPreview);
    };
    // The services are shared by the whole program and hold references to the local list ran, so
    // they are cleared before it goes.
    const auto restore = qScopeGuard([] {
        kvBrowseListServices().ListReports = nullptr;
        kvBrowseListServices().RunListReport = nullptr;
        kvBrowseListServices().MailingLabels = nullptr;
    });
    TBrowseListsForm* customers = Browse(QStringLiteral("Customers"));
    // Brings the menu up to date; before this call its items need not match the list's reports.
    customers->UpdateTaskCaptions();
    auto* menu = customers->findChild<QMenu*>(QStringLiteral("ReportsMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuAction()->isVisible());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Customer Phone List"), QStringLiteral("Mailing Labels..."),
                                  QStringLiteral("Preview List Reports")}));
    menu->findChild<QAction*>(QStringLiteral("ListReport10000"))->trigger();
    // Previewing is on at first, so the report above runs with preview 1. With the switch off, the
    // labels are printed, giving preview 0.
    customers->findChild<QAction*>(QStringLiteral("actPreviewListReports"))->setChecked(false);
    customers->UpdateTaskCaptions();
    menu->findChild<QAction*>(QStringLiteral("actMailingLabels"))->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("10000 Customers active 1 preview 1"),
                                QStringLiteral("labels Customers active 1 preview 0")}));

    TBrowseListsForm* terms = Browse(QStringLiteral("Terms"));
    terms->UpdateTaskCaptions();
    // The menu object exists for every list looked at here; for one without reports its entry is
    // hidden.
    EXPECT_FALSE(terms->findChild<QMenu*>(QStringLiteral("ReportsMenu"))->menuAction()->isVisible());
}

// Tests defined further down run on both engines too: GoogleTest pairs parameters with tests when
// it starts, not where this line stands.
INSTANTIATE_BOTH_ENGINES(ListBrowserTest);

// A browser whose list is unregistered while it is open keeps showing it,
// follows its members and closes cleanly; a browser asked for a list that
// was never registered says so and closes cleanly too.
TEST_P(ListBrowserTest, BrowsersOfListsNotRegisteredCloseCleanly)
{
    const QString name = QStringLiteral("ShopTerms");
    kvgListRegistry->RegisterList(name, QStringLiteral("Shop Term"), QStringLiteral("Shop Terms"), ltTerms, QString(),
                                  {});
    // Serves a test that an ASSERT ends early. After a full run the name has already been
    // unregistered below, so UnRegisterList must accept a name that is gone.
    const auto unregister = qScopeGuard([&] { kvgListRegistry->UnRegisterList(name); });
    // Terms first stores the member in the Terms list; changing the ListID and storing again moves
    // it to the new list.
    const auto shopTerms = [&](const QString& aName) {
        auto terms = Terms(aName);
        terms->SetListID(name);
        terms->Store();
    };
    shopTerms(QStringLiteral("Net 10"));
    TBrowseListsForm* browser = Browse(name);
    bool closed = false;
    // The destroyed signal tells a browser that was really deleted from one that was closed but
    // left hidden.
    QObject::connect(browser, &QObject::destroyed, [&closed] { closed = true; });
    ASSERT_EQ(Names(browser), QStringList{QStringLiteral("Net 10")});
    EXPECT_EQ(browser->RowCountText(), QStringLiteral("1 Shop Term"));
    kvgListRegistry->UnRegisterList(name);
    ASSERT_EQ(kvgListRegistry->FindList(name), nullptr);

    // The registry no longer knows the list, so the new row can appear only if the browser goes on
    // following the list it already holds.
    shopTerms(QStringLiteral("Net 20"));
    kvProcessEvents();
    EXPECT_EQ(Names(browser), (QStringList{QStringLiteral("Net 10"), QStringLiteral("Net 20")}));
    SelectNames(browser, {QStringLiteral("Net 20")});
    EXPECT_EQ(browser->RowCountText(), QStringLiteral("2 Shop Terms"));
    // The browser sits inside a QMdiSubWindow, so that window is the one to close. The deletion
    // comes with the events processed next.
    browser->parentWidget()->close(); // its sub-window
    kvProcessEvents();
    EXPECT_TRUE(closed);

    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("The list NoSuchList is not registered."), mrOk);
        // The failure is told to the user in a dialog and the call still returns 0, so a caller
        // cannot tell from the result.
        EXPECT_EQ(kvgBrowseFormFactory->BrowseList(QStringLiteral("NoSuchList"), false), 0);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The browser that could not open its list goes with its error.
    kvProcessEvents();
    EXPECT_TRUE(fArea.subWindowList().isEmpty());
}


// A grid's rows as the user reads them: "[group text]" for a group row,
// else the member's name.
QStringList GroupedRows(TBrowseListsForm* aBrowser)
{
    QStringList rows;
    const QAbstractItemModel* model = aBrowser->Grid()->model();
    const int column = aBrowser->Model()->ColumnIndex(QStringLiteral("UniqueListName"));
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, column);
        // The group flag is read at the name's column, as is the group text. The brackets are
        // added here to tell a group from a member of the same name.
        rows << (index.data(TkvGroupRowsProxyModel::GroupRowRole).toBool()
                     ? QLatin1Char('[') + index.data(TkvGroupRowsProxyModel::GroupTextRole).toString() +
                           QLatin1Char(']')
                     : index.data().toString());
    }
    return rows;
}

TEST_P(ListBrowserTest, GroupRowsGatherEachCategoryAndKeepTheSelectionAcrossStores)
{
    const QString name = QStringLiteral("ShopTerms");
    kvgListRegistry->RegisterList(name, QStringLiteral("Shop Term"), QStringLiteral("Shop Terms"), ltTerms, QString(),
                                  {});
    const auto unregister = qScopeGuard([&] { kvgListRegistry->UnRegisterList(name); });
    const auto shopTerms = [&](const QString& aName, const QString& aCategory) {
        auto terms = Terms(aName);
        terms->SetListID(name);
        terms->SetCategory(aCategory);
        terms->Store();
        return terms;
    };
    // The categories are chosen so that grouping reorders the rows: by name Net 30 comes last, but
    // its group Export sorts before Local and puts it ahead of Net 10.
    shopTerms(QStringLiteral("Net 10"), QStringLiteral("Local"));
    auto net30 = shopTerms(QStringLiteral("Net 30"), QStringLiteral("Export"));
    auto net20 = shopTerms(QStringLiteral("Net 20"), QStringLiteral("Local"));
    shopTerms(QStringLiteral("COD"), QString());
    const QString section = QStringLiteral("Form States\\BrowseListsForm ShopTermsState");
    // The browser keeps this setting between openings, so a value left by an earlier run would
    // decide how it opens. Off is written first to start from plain rows.
    RegGate->RegCU()->WriteBool(section, QStringLiteral("GroupByCategory"), false);

    TBrowseListsForm* browser = Browse(name);
    QTableView* grid = browser->Grid();
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList plain = {"COD", "Net 10", "Net 20", "Net 30"};
    ASSERT_EQ(GroupedRows(browser), plain);
    SelectNames(browser, {QStringLiteral("Net 20")});
    Run(browser, "actGroupByCategory");
    // Members without a category come first, then the groups by name, with the members of a group
    // by name inside it. The outer brackets come from GroupedRows; the inner ones belong to the
    // group's text.
    EXPECT_EQ(GroupedRows(browser), (QStringList{"[Category : [No Category Specified]]", "COD", "[Export]", "Net 30",
                                                 "[Local]", "Net 10", "Net 20"}));
    EXPECT_EQ(browser->RowCountText(), QStringLiteral("4 Shop Terms")) << "members, not group rows";
    EXPECT_EQ(browser->SelectedIDs(), QStringList{net20->Id()}) << "the selection follows the member";

    // A store moves its member to its new group; the selection stays.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    net30->SetCategory(QStringLiteral("Local"));
    net30->Store();
    kvProcessEvents();
    // Export lost its only member, so its group row goes too and seven rows become six. Net 30
    // takes its place by name at the end of Local.
    EXPECT_EQ(GroupedRows(browser),
              (QStringList{"[Category : [No Category Specified]]", "COD", "[Local]", "Net 10", "Net 20", "Net 30"}));
    EXPECT_EQ(browser->SelectedIDs(), QStringList{net20->Id()});
    // Counted from after the switch to grouping: the member has to move by row changes, as a reset
    // would drop the selection.
    EXPECT_EQ(resets.count(), 0);

    // A group row is no member: the commands that act on members are off.
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Row 2 is the "[Local]" row: row 0 is the group without a category and row 1 is COD.
    EXPECT_TRUE(browser->SelectionHasGroupRows());
    EXPECT_TRUE(browser->SelectedIDs().isEmpty());
    EXPECT_FALSE(browser->findChild<QAction*>(QStringLiteral("actEdit"))->isEnabled());
    EXPECT_FALSE(browser->findChild<QAction*>(QStringLiteral("actDelete"))->isEnabled());

    // The grouping comes back with the next browser, and goes once no
    // member has a category.
    browser->parentWidget()->close();
    kvProcessEvents();
    EXPECT_TRUE(RegGate->RegCU()->ReadBool(section, QStringLiteral("GroupByCategory"), false));
    browser = Browse(name);
    EXPECT_TRUE(browser->findChild<QAction*>(QStringLiteral("actGroupByCategory"))->isChecked());
    EXPECT_EQ(GroupedRows(browser).first(), QStringLiteral("[Category : [No Category Specified]]"));
    // Off and on again, so the browser closes with grouping on. The plain rows found at the end
    // then cannot come from a setting saved as off.
    Run(browser, "actGroupByCategory");
    EXPECT_EQ(GroupedRows(browser), plain);
    Run(browser, "actGroupByCategory");
    browser->parentWidget()->close();
    kvProcessEvents();
    // No browser is open here, so the members are fetched from the registered list by name and
    // each loses its category.
    for (const QString& member : plain) {
        auto terms = kvgListRegistry->FindList(name)->RetrieveListMemberByName(member);
        terms->SetCategory(QString());
        terms->Store();
    }
    browser = Browse(name);
    // Grouping was saved as on, but with no category left there is nothing to group by, and the
    // browser opens with the command unchecked.
    EXPECT_FALSE(browser->findChild<QAction*>(QStringLiteral("actGroupByCategory"))->isChecked());
    EXPECT_EQ(GroupedRows(browser), plain);
}

// The editor factory the program sets when it starts; here it keeps the
// object it was asked to open.
class TRecordingEditFormFactory : public TkvInterfacedObject<IQLEditFormFactory>
{
public:
    qint32 EditItem(TQLboObject* AObject, bool AModelessForm) override
    {
        // Holding a reference keeps the unsaved object alive after the browser that made it has
        // let go of it, so the test can inspect it and store it later.
        Edited = TObjectRef<TPersistentObject>(AObject);
        Modeless = AModelessForm;
        return 0;
    }
    // The interface asks for this method; these tests open no real edit form, so the registration
    // is ignored.
    void RegisterEditFormClass(const TQLEditFormClass&, const QString&) override {}

    TObjectRef<TPersistentObject> Edited;
    bool Modeless = false;
};

// Drags the data over a browser's grid and drops them; false when the grid
// refuses them.
bool DropOn(TBrowseListsForm* aTarget, const QMimeData* aData)
{
    // An item view receives drag and drop on its viewport, not on the view itself, so the events
    // are sent there.
    QWidget* viewport = aTarget->Grid()->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so an accepted event afterwards means that the grid took it.
    enter.setAccepted(false);
    QApplication::sendEvent(viewport, &enter);
    // A target that refuses the enter gets no drop in a real drag either, so the drop is not sent.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, aData, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

TEST_P(ListBrowserTest, AMemberDroppedOnAnotherListsBrowserOpensThereUnsaved)
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    auto* customer = dynamic_cast<TQLboListMember*>(object.Get());
    ASSERT_NE(customer, nullptr);
    customer->SetUniqueListName(QStringLiteral("Dragged Signs"));
    customer->SetCategory(QStringLiteral("Walk-in"));
    customer->Store();
    // The plain pointer is kept to read what was recorded, while the global holds the factory
    // until the guard clears it.
    auto* factory = new TRecordingEditFormFactory;
    EditFormFactory = TkvIntfPtr<IQLEditFormFactory>(factory);
    const auto reset = qScopeGuard([] { EditFormFactory = nullptr; });

    TBrowseListsForm* customers = Browse(QStringLiteral("Customers"));
    SelectNames(customers, {QStringLiteral("Dragged Signs")});
    // The caller owns the data. DropOn only lends it to the events, so the same object can be
    // offered first to the customers' grid and then to the vendors'.
    std::unique_ptr<QMimeData> data(customers->DragMimeData());
    ASSERT_NE(data, nullptr);
    TBrowseListsForm* vendors = Browse(QStringLiteral("Vendors"));
    const QStringList vendorsBefore = Names(vendors);

    EXPECT_FALSE(DropOn(customers, data.get())) << "not on the browser it comes from";
    EXPECT_FALSE(DropOn(vendors, nullptr));
    // The text matches the member's name, which shows that the grid goes by the kind of data and
    // does not look a member up by its text.
    QMimeData text;
    text.setText(QStringLiteral("Dragged Signs"));
    EXPECT_FALSE(DropOn(vendors, &text)) << "only a member";
    // None of the three refused drops may have reached the editor.
    EXPECT_FALSE(factory->Edited);

    ASSERT_TRUE(DropOn(vendors, data.get()));
    ASSERT_TRUE(factory->Edited);
    EXPECT_TRUE(factory->Modeless);
    // The customer is turned into an object of the target list's class: it keeps the name and
    // category, takes ListID Vendors and gets an Id of its own, so storing it cannot overwrite the
    // customer.
    EXPECT_EQ(factory->Edited->ClassName(), QStringLiteral("TQLboVendor"));
    auto* clone = dynamic_cast<TQLboListMember*>(factory->Edited.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->UniqueListName(), QStringLiteral("Dragged Signs"));
    EXPECT_EQ(clone->Category(), QStringLiteral("Walk-in"));
    EXPECT_EQ(clone->ListID(), QStringLiteral("Vendors"));
    EXPECT_NE(clone->Id(), customer->Id());
    EXPECT_FALSE(clone->IsPersistent());
    kvProcessEvents();
    // The events are run first, so a row added late would be seen.
    EXPECT_EQ(Names(vendors), vendorsBefore) << "nothing is stored until the editor saves";

    clone->Store(); // the editor's save
    kvProcessEvents();
    EXPECT_TRUE(Names(vendors).contains(QStringLiteral("Dragged Signs")));
    EXPECT_TRUE(Names(customers).contains(QStringLiteral("Dragged Signs"))) << "the customer stays";
}

} // namespace
