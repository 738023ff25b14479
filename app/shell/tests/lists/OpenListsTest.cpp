// The open lists of estimates and jobs and of purchase orders: the rows
// each filter reads (against direct counts), rows that follow stores and
// deletes here and at other stations without a reset, the copy rules, the
// commands' visibility by permission level and document kind, and the
// refusals that hold when a command is called directly.
#include "DocumentListsTestSupport.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "kvDMMuServerService.h"
#include "kvEvents.h"
#include "kvFinDocOpenListController.h"
#include "kvPurchaseOrderOpenListController.h"
#include "kvRegistry.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogScript.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGroupRowsProxyModel.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiMemTableModel.h"
#include "kvuiNewFinDocOpenListForm.h"
#include "kvuiPurchaseOrderOpenListForm.h"
#include "kvuiPurchaseOrderOpenListFrame.h"
#include "MUServerLibrary_Intf.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboPurchaseOrder.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QIcon>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopeGuard>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

using OpenLists = DocumentListsTest;

// Looks a cell up by document id and column name, so that tests do not depend on row order. A
// missing row gives a text of its own, which keeps it apart from a cell that is empty.
QString Cell(TkvMemTableModel* aModel, const QString& aId, const QString& aColumn)
{
    const int row = aModel->KeyRow(aId);
    return row < 0 ? QStringLiteral("<no row>") : aModel->Value(row, aModel->ColumnIndex(aColumn)).toString();
}

// Runs three archive filters on two lists and compares each with a direct count, then checks
// single cells and the customer filter of the document list.
TEST_P(OpenLists, EachFilterReadsWhatTheDatabaseHolds)
{
    auto e1 = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto e2 = Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("Old sign"), true);
    auto j1 = Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("Channel letters"));
    // Document has stored the job already; status and due date are added afterwards, so a second
    // store is needed to bring them into the database before the lists read.
    j1->SetStatus(Done.Get());
    dynamic_cast<TQLboJob*>(j1.Get())->SetDueDate(Now.addDays(9));
    j1->StoreMe();
    Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Archived job"), true);
    Order(QStringLiteral("Vinyl rolls"));
    Order(QStringLiteral("Old order"), true);

    TkvIntfPtr<IkvOpenList> docs(new TkvFinDocOpenList);
    TkvIntfPtr<IkvOpenList> orders(new TkvPurchaseOrderOpenList);
    // Attached before the first read, so the model's signals are checked during each change of
    // filter; a broken rule ends the program at once.
    QAbstractItemModelTester tester(docs->GetMemTable(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct TCase
    {
        TkvOpenListFilter Filter;
        QString Where;
        // The boolean goes through the broker's BindBoolean instead of being bound directly, as
        // the same cases run on both engines.
        QVariantList Params;
    } cases[] = {{olfAll, QString(), {}},
                 {olfNonArchivedOnly, QStringLiteral("Archived = ?"), {Broker()->BindBoolean(false)}},
                 {olfArchivedOnly, QStringLiteral("Archived = ?"), {Broker()->BindBoolean(true)}}};
    // With the documents above the filters give four, two and two documents, and two, one and one
    // orders.
    for (const TCase& c : cases) {
        docs->SetFilter(c.Filter);
        orders->SetFilter(c.Filter);
        EXPECT_EQ(docs->GetItemCount(), Count(QStringLiteral("TQLboFinDoc"), c.Where, c.Params)) << c.Filter;
        EXPECT_EQ(orders->GetItemCount(), Count(QStringLiteral("TQLboPurchaseOrder"), c.Where, c.Params)) << c.Filter;
    }
    // The loop ended on archived documents, so the filter is set back before the cells of active
    // ones are looked at.
    docs->SetFilter(olfNonArchivedOnly);
    EXPECT_EQ(docs->GetItemCount(), 2);
    TkvMemTableModel* table = docs->GetMemTable();
    EXPECT_EQ(Cell(table, j1->Id(), QStringLiteral("Customer")), QStringLiteral("Acme"));
    EXPECT_EQ(Cell(table, j1->Id(), QStringLiteral("Salesperson")), QStringLiteral("Sam"));
    EXPECT_EQ(Cell(table, j1->Id(), QStringLiteral("Status")), QStringLiteral("Done"));
    EXPECT_EQ(Cell(table, j1->Id(), QStringLiteral("Class")), QStringLiteral("TQLboJob"));
    EXPECT_EQ(Cell(table, j1->Id(), QStringLiteral("Number")), j1->Number());
    const int row = table->KeyRow(j1->Id());
    // The due date is compared by day alone, 24 March, while the document's date below must match
    // to the time of day.
    EXPECT_EQ(table->Value(row, table->ColumnIndex(QStringLiteral("DueDate"))).toDateTime().date(), Now.date().addDays(9));
    EXPECT_EQ(table->Value(row, table->ColumnIndex(QStringLiteral("Date"))).toDateTime(), Now.addDays(-1));
    EXPECT_EQ(table->Value(row, table->ColumnIndex(QStringLiteral("NumericNumber"))).toInt(), j1->NumericNumber());
    // The estimate has no due date, and its cell must be null and not some default date.
    EXPECT_TRUE(table->Value(table->KeyRow(e1->Id()), table->ColumnIndex(QStringLiteral("DueDate"))).isNull());
    // The archived estimate has no row under this filter.
    EXPECT_LT(table->KeyRow(e2->Id()), 0);

    // One customer's documents, then all again.
    docs->SetFilterString(QStringLiteral("Customer=Bright Signs"));
    // Both of Bright's documents are archived, so none is left: the customer filter narrows the
    // archive filter and does not replace it.
    EXPECT_EQ(docs->GetItemCount(), 0);
    docs->SetFilterString(QStringLiteral("Customer=Acme"));
    EXPECT_EQ(docs->GetItemCount(), 2);
    // An empty string lifts the customer filter and leaves the archive filter as it was, so two
    // rows are expected and not four.
    docs->SetFilterString(QString());
    EXPECT_EQ(docs->GetItemCount(), 2);
}

// Changes, adds and archives documents while a frame is open. The frame is never told by hand; it
// has to pick up each store itself.
TEST_P(OpenLists, RowsFollowStoresWithoutAReset)
{
    auto e1 = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto e2 = Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("Sign"));
    TFinDocOpenListFrame frame;
    frame.Initialize();
    TkvMemTableModel* table = frame.OpenList()->GetMemTable();
    // Watches the model the grid uses, not the table beneath it, so the layers between them are
    // checked too.
    QAbstractItemModelTester tester(frame.Grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both spies start after Initialize, because the first reading of the list is not part of what
    // is counted.
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    QSignalSpy changes(table, &QAbstractItemModel::dataChanged);
    // Selects the document that is left alone, so the last check shows whether changes to the
    // other rows disturb the selection.
    frame.SelectIds({e2->Id()});

    e1->SetDescription(QStringLiteral("Banner, two sided"));
    e1->SetCustomer(Bright.Get());
    e1->StoreMe();
    EXPECT_EQ(Cell(table, e1->Id(), QStringLiteral("Description")), QStringLiteral("Banner, two sided"));
    EXPECT_EQ(Cell(table, e1->Id(), QStringLiteral("Customer")), QStringLiteral("Bright Signs"));
    // At least one change signal must come; without it the table could hold the new values while
    // the grid still drew the old ones.
    EXPECT_GE(changes.count(), 1);

    // A document stored for the first time joins the list.
    auto j = Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("New job"));
    // Two estimates were there at the start, and the new job makes three.
    EXPECT_EQ(frame.RowCount(), 3);
    // One archived elsewhere leaves the list of active documents.
    e1->SetArchived(true);
    e1->StoreMe();
    EXPECT_EQ(frame.RowCount(), 2);
    EXPECT_LT(table->KeyRow(e1->Id()), 0);
    // A reset would also bring the right rows, but it would cost the user the selection and scroll
    // position, so it is ruled out separately.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(frame.OpenList()->GetSelection()->GetCount(), 1);
    EXPECT_EQ(frame.OpenList()->GetSelection()->GetItemRefs(0)->GetID(), e2->Id()) << "the selection stays";
}

// Plays another station: the database is changed behind the objects' back, and the news comes in
// as server events.
TEST_P(OpenLists, ForeignStoresAndDeletesArriveThroughTheRelay)
{
    auto e1 = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto e2 = Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("Sign"));
    TFinDocOpenListFrame frame;
    frame.Initialize();
    TkvMemTableModel* table = frame.OpenList()->GetMemTable();
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);

    // Another station changed one document and deleted the other.
    const QString docs = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));
    // Plain SQL raises no event in this program, so the list stays out of date until the relay
    // below speaks.
    Broker()->Execute(QStringLiteral("UPDATE %1 SET Description = ? WHERE Id = ?").arg(docs),
                      {QStringLiteral("Changed there"), e1->Id()});
    const QString estimates = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboEstimate")));
    // An estimate has a row in its own table and one in the table shared by the documents; both
    // must go for it to be deleted.
    Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(estimates), {e2->Id()});
    Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(docs), {e2->Id()});

    // A clock driven by hand replaces waiting: the service sees the delay pass as soon as this
    // variable is raised.
    qint64 now = 0;
    DMMuServerService->SetClock([&] { return now; });
    const auto relay = [&](quint16 aCode, const QString& aId) {
        TkvServerEvent event;
        // The sender carries a name other than this station's, as an event from elsewhere would.
        event.SenderID = "OTHER-STATION";
        event.Code = aCode;
        event.InstantObjectInfo().InstantClassName = "TQLboEstimate";
        event.InstantObjectInfo().InstantID = aId.toUtf8();
        DMMuServerService->OnServerEvent(event);
    };
    // The changed document is announced as a commit and the deleted one as disposed; the code
    // tells the list whether to read the row or drop it.
    relay(kvecTransactionCommitted, e1->Id());
    relay(kvecObjectDisposed, e2->Id());
    // Events are held back for this delay, so the clock moves on by that much before the timer's
    // method is called by hand.
    now += TDMMuServerService::EventDelayMS;
    DMMuServerService->MUServerEventTimerTimer();
    // The clock refers to a local variable, so it must be taken away before this test returns.
    DMMuServerService->SetClock({});

    EXPECT_EQ(Cell(table, e1->Id(), QStringLiteral("Description")), QStringLiteral("Changed there"));
    EXPECT_LT(table->KeyRow(e2->Id()), 0);
    EXPECT_EQ(frame.RowCount(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// What another station did while the server was away never arrives: the
// list reads everything again once the server is back.
TEST_P(OpenLists, TheListReadsAgainWhenTheServerIsBack)
{
    // Makes the same changes as the relay test, but sends no event about either document.
    auto e1 = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto e2 = Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("Sign"));
    TFinDocOpenListFrame frame;
    frame.Initialize();
    TkvMemTableModel* table = frame.OpenList()->GetMemTable();
    const QString docs = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));
    Broker()->Execute(QStringLiteral("UPDATE %1 SET Description = ? WHERE Id = ?").arg(docs),
                      {QStringLiteral("Changed there"), e1->Id()});
    const QString estimates = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboEstimate")));
    Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(estimates), {e2->Id()});
    Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(docs), {e2->Id()});
    // The deleted document still has its row, which proves that the later change comes from the
    // event and from nothing earlier.
    ASSERT_EQ(frame.RowCount(), 2);

    // The one event names no document, so the list can get both changes right just by reading the
    // database again.
    kvEventDispatcher->SendEvent(kvecServerLinkRestored);
    EXPECT_EQ(Cell(table, e1->Id(), QStringLiteral("Description")), QStringLiteral("Changed there"));
    EXPECT_LT(table->KeyRow(e2->Id()), 0);
    EXPECT_EQ(frame.RowCount(), 1);
}

// Copies an archived estimate, an active job and an archived job, and then the estimate as a job,
// and checks date, status, class and description of the results.
TEST_P(OpenLists, CopiesFollowTheCopyRules)
{
    // Dated 3 February, forty days back, so a copy that kept the old date could not pass for one
    // dated today.
    auto estimate = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"), true,
                             Now.addDays(-40));
    auto job = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Letters"));
    auto oldJob = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Old letters"), true);
    TkvIntfPtr<IkvOpenList> list(new TkvFinDocOpenList);
    // Archived sources are copied too, so the list has to show all documents for the counts to
    // cover them.
    list->SetFilter(olfAll);
    const int before = list->GetItemCount();
    // The first copy of an archived document says it is dated today; the
    // list says so once.
    TkvDialogScript script;
    // One answer is scripted though three of the copies have an archived source; a second prompt
    // would find no answer and fail the test.
    script.Expect(QStringLiteral("When copying an archived estimate, the copy will have today's date."), mrOk);

    // Selects a document, copies it and finds the copy by comparing the ids before and after. A
    // null class name keeps the source's class; an empty result means that no row was added.
    const auto copyOf = [&](TQLboFinDoc* aSource, const char* aDestClass) -> TObjectRef<TQLboFinDoc> {
        const MemTable& t = list->GetMemTable()->Table();
        QStringList before;
        for (int r = 0; r < t.RowCount(); ++r)
            before << t.Value(r, QStringLiteral("Id")).toString();
        list->SelectItemByID(aSource->ClassName(), aSource->Id());
        list->UpdateSelection(oloCopy, aDestClass ? TPersistentModel::Live()->FindClass(QString::fromLatin1(aDestClass))
                                                  : nullptr);
        // The row that was not there before is the copy's (rows keep the
        // list's order, so it need not be the last).
        int row = 0;
        // Stops at the first id not known from before. This relies on each call adding a single
        // row.
        while (row < t.RowCount() && before.contains(t.Value(row, QStringLiteral("Id")).toString()))
            ++row;
        if (row == t.RowCount())
            return {};
        const QString id = t.Value(row, QStringLiteral("Id")).toString();
        // Fetches the document by class and id, so the checks look at the object itself and not at
        // the cells of the list.
        auto copy = TPersistentObject::Retrieve(t.Value(row, QStringLiteral("Class")).toString(), id);
        return TObjectRef<TQLboFinDoc>(dynamic_cast<TQLboFinDoc*>(copy.Get()));
    };

    auto c1 = copyOf(estimate.Get(), nullptr);
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->ClassName(), QStringLiteral("TQLboEstimate"));
    EXPECT_FALSE(c1->Archived());
    EXPECT_EQ(c1->Date(), Now);
    EXPECT_EQ(c1->Description(), QStringLiteral("[Copy of #%1] Banner").arg(estimate->Number()));
    // The copy of an archived estimate starts in process, not with the Waiting flag that the
    // settings name.
    EXPECT_EQ(c1->Status()->Id(), kvDefaultJobStatusFlagID);
    EXPECT_NE(c1->Number(), estimate->Number());

    // An active job follows another rule than an archived source: its copy takes the settings'
    // default status.
    auto c2 = copyOf(job.Get(), nullptr);
    EXPECT_EQ(c2->Status()->Id(), Waiting->Id()) << "the default job status";
    auto c3 = copyOf(oldJob.Get(), nullptr);
    // Today, 15 March, plus the five production days of the settings gives 20 March.
    EXPECT_EQ(dynamic_cast<TQLboJob*>(c3.Get())->DueDate(), Now.date().addDays(5));
    EXPECT_EQ(c3->Status()->Id(), kvDefaultJobStatusFlagID);
    auto c4 = copyOf(estimate.Get(), "TQLboJob");
    EXPECT_EQ(c4->ClassName(), QStringLiteral("TQLboJob"));
    // Compares pointers: the copy must refer to the very same customer object, not to one with
    // equal values.
    EXPECT_EQ(c4->Customer(), Acme.Get());
    // Three documents at the start and four copies make seven; the sources themselves stay in the
    // list.
    EXPECT_EQ(list->GetItemCount(), before + 4);
    EXPECT_EQ(script.Prompts().size(), 1);
}

// Ticks "don't show again" on the first copy and checks that a second list, made from scratch,
// keeps quiet.
TEST_P(OpenLists, TheNoteOnCopyingArchivesCanBeTurnedOff)
{
    // The choice is kept in the registry and would outlive the test, so the section is emptied
    // before and, through the guard, after it, even when an assertion returns early.
    RegGate->RegCU()->EraseSection(QStringLiteral("Messages"));
    const auto guard = qScopeGuard([] { RegGate->RegCU()->EraseSection(QStringLiteral("Messages")); });
    auto job = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Old letters"), true);
    const int jobs = Count(QStringLiteral("TQLboJob"));
    // Each call makes a new list, so what one list remembers about having shown the note cannot
    // explain the silence of the next.
    const auto copyArchivedJob = [&] {
        TkvIntfPtr<IkvOpenList> list(new TkvFinDocOpenList);
        list->SelectItemByID(job->ClassName(), job->Id());
        list->UpdateSelection(oloCopy, nullptr);
    };
    {
        TkvDialogScript script;
        TkvPromptAnswer ticked = TkvPromptAnswer::Result(mrOk);
        // The tick travels with the OK answer, as when a user ticks the box and then confirms.
        ticked.DontShowAgain = true;
        script.Expect(QStringLiteral("When copying an archived job, the copy will have today's date and be set to "
                                     "\"in process\" status."),
                      ticked);
        copyArchivedJob();
        EXPECT_EQ(script.Pending(), 0);
        ASSERT_EQ(script.Prompts().size(), 1);
        // The prompt has to be of the kind that offers the box, or there would be nothing to tick.
        EXPECT_EQ(script.Prompts().first().Window, TkvMessageWindow::DontShowCheck);
    }
    // The fallback is true, so false can come just from a value that was written.
    EXPECT_FALSE(RegGate->RegCU()->ReadBool(QStringLiteral("Messages"), QStringLiteral("WarnAboutCopyingArchives"), true));
    // A list opened later remembers the tick.
    TkvDialogScript script;
    // Nothing is scripted here, so a prompt would be unexpected.
    copyArchivedJob();
    EXPECT_TRUE(script.Prompts().isEmpty());
    // The tick must silence the note without stopping the copy: one job at the start, three at the
    // end.
    EXPECT_EQ(Count(QStringLiteral("TQLboJob")), jobs + 2) << "both copies were made";
}

// Tries each way of changing a selection while it is frozen, then repeats the last one after
// thawing.
TEST_P(OpenLists, AFrozenSelectionChangesNothing)
{
    TkvIntfPtr<IkvOpenList> list(new TkvFinDocOpenList);
    auto selection = list->GetSelection();
    // The id comes first here, whereas SelectItemByID below takes the class first; swapped strings
    // would still compile.
    selection->AddSelectionItem(QStringLiteral("A"), QStringLiteral("TQLboEstimate"));
    selection->SetFrozen(true);
    selection->Clear();
    selection->AddSelectionItem(QStringLiteral("B"), QStringLiteral("TQLboJob"));
    TkvIntfPtr<IkvOpenList> other(new TkvFinDocOpenList);
    other->SelectItemByID(QStringLiteral("TQLboJob"), QStringLiteral("C"));
    selection->Copy(other->GetSelection().Get());
    // Clear, add and copy have all been tried by now; a count of one with id A means that none of
    // them took effect.
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->GetItemRefs(0)->GetID(), QStringLiteral("A"));
    selection->SetFrozen(false);
    selection->Copy(other->GetSelection().Get());
    EXPECT_EQ(selection->GetItemRefs(0)->GetID(), QStringLiteral("C"));
    // A selection holds ids and fetches the document when asked, so an id without a document is
    // accepted and gives null.
    EXPECT_EQ(selection->GetItems(0).Get(), nullptr) << "a document that is not there";
}

// Which commands show, by permission level, checked-out copy and the kind
// of document selected.
// Each kind of document shows its own image in the class column: an
// estimate and the job made from it often share number and customer.
TEST_P(OpenLists, EachDocumentKindShowsItsOwnImage)
{
    // Estimate and job share customer and description, so the image is what tells the two rows
    // apart.
    auto estimate = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto job = Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("Banner"));
    auto order = Order(QStringLiteral("Vinyl"));
    TFinDocOpenListFrame docs;
    docs.Initialize();
    TPurchaseOrderOpenListFrame orders;
    orders.Initialize();
    // Gets the class image of a document as pixels. Each failure returns a null image, which the
    // assertions after the calls report.
    const auto image = [](TNewOpenListFrame& aFrame, const QString& aId) {
        // The document rows under the group rows.
        auto* view = dynamic_cast<TkvOpenListViewModel*>(aFrame.GroupRows()->sourceModel());
        if (!view)
            return QImage();
        // The row is found in the table, but the image is supplied by the view model above it, so
        // the index has to be carried over first.
        const int row = aFrame.OpenList()->GetMemTable()->KeyRow(aId);
        const QModelIndex source = aFrame.OpenList()->GetMemTable()->index(row, view->Column(QStringLiteral("Class")));
        QModelIndex shown = source;
        // Goes from the view down to the table and maps the index on the way; a model that is no
        // proxy ends the search.
        for (QAbstractItemModel* m = view; m != source.model();) {
            auto* proxy = qobject_cast<QAbstractProxyModel*>(m);
            if (!proxy)
                return QImage();
            shown = proxy->mapFromSource(shown);
            m = proxy->sourceModel();
        }
        // Icons cannot be compared with each other, so each is drawn at 16 by 16 and compared as
        // an image.
        return view->data(shown, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    const QImage e = image(docs, estimate->Id());
    const QImage j = image(docs, job->Id());
    const QImage o = image(orders, order->Id());
    ASSERT_FALSE(e.isNull());
    ASSERT_FALSE(j.isNull());
    ASSERT_FALSE(o.isNull()) << "a purchase order has an image of its own";
    EXPECT_NE(e, j);
    EXPECT_NE(o, e);
    EXPECT_NE(o, j);
    EXPECT_EQ(o, DM_Assets->QLboClassImages.Icon(15).pixmap(16, 16).toImage());
}

// Varies one influence at a time: first level and checked-out copy with a fixed selection, then
// the selection with a fixed level, then the archive filter.
TEST_P(OpenLists, CommandsShowByLevelCopyAndKind)
{
    auto estimate = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto job = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Letters"));
    TFinDocOpenListFrame frame;
    frame.Initialize();
    const auto visible = [&](const char* aName) { return frame.Command(QString::fromLatin1(aName))->isVisible(); };

    struct TCase
    {
        TkvUserPermissionLevel Level;
        bool CheckedOut;
        // Archiving is open to a general user while deleting is not, and a checked-out copy hides
        // both, even for the administrator.
        bool Delete, Archive;
    } levels[] = {{plGeneralUser, false, false, true},
                  {plManager, false, true, true},
                  {plAdmin, false, true, true},
                  {plAdmin, true, false, false},
                  {plGeneralUser, true, false, false}};
    for (const TCase& c : levels) {
        SetLevel(c.Level);
        SetCheckedOut(c.CheckedOut);
        // The selection is made after level and copy are set, so the commands are worked out from
        // the new state.
        frame.SelectIds({estimate->Id()});
        EXPECT_EQ(visible("acDelete"), c.Delete) << c.Level << c.CheckedOut;
        EXPECT_EQ(visible("acArchiveSelected"), c.Archive) << c.Level << c.CheckedOut;
    }
    // Back to full rights, so that what is hidden from here on is due to the selection alone.
    SetLevel(plAdmin);
    SetCheckedOut(false);

    struct TKind
    {
        QStringList Ids;
        // A single document offers "copy as", edit and reports; two documents offer plain copy and
        // none of these.
        bool Estimate, Job, Reports, CopyAs, Copy, Edit;
    } kinds[] = {{{estimate->Id()}, true, false, true, true, false, true},
                 {{job->Id()}, false, true, true, true, false, true},
                 {{estimate->Id(), job->Id()}, false, false, false, false, true, false}};
    for (const TKind& k : kinds) {
        frame.SelectIds(k.Ids);
        frame.UpdateTasks();
        EXPECT_EQ(visible("acPrintEstimate"), k.Estimate) << k.Ids.size();
        // These commands need one job: they are hidden for an estimate and also for a selection
        // that merely contains a job.
        for (const char* jobOnly : {"acPrintInvoice", "acPrintWorkOrder", "acPrintPackingSlip", "acStartWorkOnThisJob",
                                    "acViewTimesheetForThisJob"})
            EXPECT_EQ(visible(jobOnly), k.Job) << jobOnly;
        // A menu's place in its parent is its action, so visibility is read there; the menu itself
        // is hidden whenever it is not popped up.
        EXPECT_EQ(frame.findChild<QMenu*>(QStringLiteral("miReports"))->menuAction()->isVisible(), k.Reports);
        EXPECT_EQ(visible("acCopyAsNewEstimate"), k.CopyAs);
        EXPECT_EQ(visible("acCopyAsNewJob"), k.CopyAs);
        EXPECT_EQ(visible("acCopy"), k.Copy);
        EXPECT_EQ(visible("acEdit"), k.Edit);
        // Creating a document needs no selection, so this command shows for each of the three
        // selections.
        EXPECT_TRUE(visible("acNewEstimate"));
    }
    // "Archive Selected..." in "Show Archives Only" needs a selection without
    // archived rows, which that view never has.
    estimate->SetArchived(true);
    estimate->StoreMe();
    frame.SetArchiveFilter(olfArchivedOnly);
    frame.SelectIds({estimate->Id()});
    EXPECT_FALSE(visible("acArchiveSelected"));
    frame.SetArchiveFilter(olfAll);
    // In the view of all documents the command depends on the row selected: the job is still
    // active, so archiving is offered again.
    frame.SelectIds({job->Id()});
    EXPECT_TRUE(visible("acArchiveSelected"));

    TPurchaseOrderOpenListFrame orders;
    auto order = Order(QStringLiteral("Vinyl"));
    orders.Initialize();
    orders.SelectIds({order->Id()});
    EXPECT_TRUE(orders.Command(QStringLiteral("acPrintPurchaseOrder"))->isVisible());
    EXPECT_TRUE(orders.Command(QStringLiteral("acNewPurchaseOrder"))->isEnabled());
    SetLevel(plGeneralUser);
    // A change of level does not touch the selection, so the commands have to be worked out again
    // by this call.
    orders.UpdateTasks();
    // The two commands refuse differently: creating an order is greyed out but stays in view,
    // deleting disappears.
    EXPECT_FALSE(orders.Command(QStringLiteral("acNewPurchaseOrder"))->isEnabled());
    EXPECT_FALSE(orders.Command(QStringLiteral("acDelete"))->isVisible());
}

// Calls the methods behind hidden commands. The frame answers with a message and the list beneath
// it with an exception, so neither relies on the buttons being hidden.
TEST_P(OpenLists, RefusalsHoldWhenACommandIsCalledDirectly)
{
    auto estimate = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    TFinDocOpenListFrame frame;
    frame.Initialize();
    frame.SelectIds({estimate->Id()});
    {
        SetLevel(plGeneralUser);
        // Each block has its own script, so an answer left over from one refusal cannot serve the
        // next.
        TkvDialogScript script;
        script.Expect(QStringLiteral("You do not have permission to delete documents."), mrOk);
        frame.DeleteSelected();
        EXPECT_EQ(script.Pending(), 0);
        // Goes past the frame to the list, which must refuse on its own.
        EXPECT_THROW(frame.OpenList()->UpdateSelection(oloDelete, nullptr), EQLboInvalidOperation);
    }
    {
        // An administrator may delete, so the checked-out copy is the one reason left for the
        // refusals.
        SetLevel(plAdmin);
        SetCheckedOut(true);
        TkvDialogScript script;
        // The messages are expected in the order of the calls below, archive before delete.
        script.Expect(QStringLiteral("Documents cannot be archived in a checked-out copy of the database."), mrOk);
        script.Expect(QStringLiteral("Documents cannot be deleted in a checked-out copy of the database."), mrOk);
        frame.ArchiveSelected();
        frame.DeleteSelected();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_THROW(frame.OpenList()->UpdateSelection(oloArchive, nullptr), EQLboInvalidOperation);
    }
    {
        SetLevel(plGeneralUser);
        // The copy is no longer checked out, which leaves the level as the reason for refusing the
        // order.
        SetCheckedOut(false);
        TPurchaseOrderOpenListFrame orders;
        orders.Initialize();
        TkvDialogScript script;
        script.Expect(QStringLiteral("You do not have permission to create purchase orders."), mrOk);
        orders.NewPurchaseOrder();
        EXPECT_EQ(script.Pending(), 0);
    }
    // The messages alone would not prove that nothing happened: the estimate must still be stored
    // and active, and no order may exist.
    EXPECT_EQ(Count(QStringLiteral("TQLboFinDoc"), QStringLiteral("Archived = ?"), {Broker()->BindBoolean(false)}), 1);
    EXPECT_EQ(Count(QStringLiteral("TQLboPurchaseOrder")), 0);
}

// Works through the form as a user does, with commands, the Delete key and a menu, and compares
// the rows, the database and the label after each step.
TEST_P(OpenLists, DeleteCopyAndArchiveAskFirst)
{
    auto a = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("A"));
    auto b = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("B"));
    auto c = Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("C"));
    TNewFinDocOpenListForm form;
    form.show();
    TFinDocOpenListFrame* frame = form.FinDocOpenListFrame1;
    auto* count = form.findChild<QLabel*>(QStringLiteral("lblItemCount"));
    EXPECT_EQ(count->text(), QStringLiteral("3 Items"));

    // One copy asks nothing; three ask with their count.
    frame->SelectIds({a->Id()});
    // No script is active, so a question here would count as unexpected.
    frame->Command(QStringLiteral("acCopy"))->trigger();
    EXPECT_EQ(count->text(), QStringLiteral("4 Items"));
    frame->SelectIds({a->Id(), b->Id(), c->Id()});
    {
        TkvDialogScript script;
        // Cancel must leave the list as it was, which the row count of four after this block
        // confirms.
        script.Expect(QStringLiteral("Copy 3 items?"), mrCancel);
        frame->Command(QStringLiteral("acCopy"))->trigger();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(frame->RowCount(), 4);
    {
        TkvDialogScript script;
        // The same question comes twice: the key press gets Cancel and changes nothing, the
        // command gets OK.
        script.Expect(QStringLiteral("Do you really want to delete the selected item(s)?"), mrCancel);
        script.Expect(QStringLiteral("Do you really want to delete the selected item(s)?"), mrOk);
        frame->SelectIds({a->Id(), b->Id()});
        // Key presses go to the widget with the focus, so the grid needs it for Delete to arrive.
        frame->Grid()->setFocus();
        QTest::keyClick(frame->Grid(), Qt::Key_Delete);
        EXPECT_EQ(frame->RowCount(), 4);
        frame->Command(QStringLiteral("acDelete"))->trigger();
        EXPECT_EQ(script.Pending(), 0);
    }
    // Of the four rows A and B are gone; job C and the copy of A remain.
    EXPECT_EQ(frame->RowCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("TQLboFinDoc")), 2);
    EXPECT_EQ(count->text(), QStringLiteral("2 Items"));
    EXPECT_EQ(frame->OpenList()->GetSelection()->GetCount(), 1) << "the next row is selected";

    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to archive these item(s)?  Once archived, items can be "
                                     "copied to create a new item, but cannot be un-archived."),
                      mrOk);
        frame->SelectIds({c->Id()});
        frame->Command(QStringLiteral("acArchiveSelected"))->trigger();
    }
    // The archived job leaves the view of active documents, and the label has to switch to the
    // singular.
    EXPECT_EQ(frame->RowCount(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("1 Item"));
    frame->SetArchiveFilter(olfAll);
    EXPECT_EQ(frame->RowCount(), 2);
    // With both kinds in view the Archived column must be shown, or the user could not tell them
    // apart.
    EXPECT_FALSE(frame->Grid()->isColumnHidden(frame->OpenList()->GetMemTable()->ColumnIndex(QStringLiteral("Archived"))));

    // The status of the selection, from the "Tracking / Status" menu.
    frame->SelectIds({c->Id()});
    auto* status = frame->findChild<QMenu*>(QStringLiteral("miTrackingStatus"));
    // The menu is built from the stored flags, and SetUp stores three.
    ASSERT_EQ(status->actions().size(), 3);
    for (QAction* entry : status->actions())
        if (entry->text() == QStringLiteral("Done"))
            entry->trigger();
    // The status shows in the row after the menu entry is triggered, without the list being read
    // again by the test.
    EXPECT_EQ(Cell(frame->OpenList()->GetMemTable(), c->Id(), QStringLiteral("Status")), QStringLiteral("Done"));
    form.close();
}

// Every row of the list, reading page after page.
QStringList AllIds(TkvOpenList& aList)
{
    // Leaves the list fully read, so its row count is no longer that of one page afterwards.
    while (aList.CanFetchMore())
        aList.FetchMore();
    QStringList ids;
    TkvMemTableModel* table = aList.GetMemTable();
    for (int r = 0; r < table->rowCount(); ++r)
        ids << table->Value(r, table->KeyColumn()).toString();
    return ids;
}

// Reads eleven documents in pages of two and holds the result against direct counts and against a
// second list with the default page size.
TEST_P(OpenLists, PagesKeepTheDatabasesOrderFiltersAndCounts)
{
    auto created = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    auto* apex = dynamic_cast<TQLboCustomer*>(created.Get());
    apex->SetCompanyName(QStringLiteral("apex displays")); // lower case sorts among the A's
    apex->StoreMe();
    // The index runs through these four in turn. The fourth place is Acme for the store, and the
    // customer is then taken away by SQL.
    TQLboCustomer* customers[] = {Bright.Get(), apex, Acme.Get(), Acme.Get()};
    const QString docs = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));
    // Documents 0, 3, 6 and 9 are archived, which leaves seven active; documents 3 and 7 lose
    // their customer. Descriptions repeat after five, so equal customers still need sorting.
    for (int i = 0; i < 11; ++i) {
        auto doc = Document(i % 2 ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate"), customers[i % 4],
                            QStringLiteral("Sign %1").arg(10 - i % 5), i % 3 == 0);
        if (i % 4 == 3) // an older document without its customer
            Broker()->Execute(QStringLiteral("UPDATE %1 SET CustomerId = NULL WHERE Id = ?").arg(docs), {doc->Id()});
    }

    TkvFinDocOpenList list;
    list.SetPageSize(2);
    list.SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
    const QVariantList notArchived{Broker()->BindBoolean(false)};
    struct TCase
    {
        TkvOpenListFilter Filter;
        QString Where;
        QVariantList Params;
    } cases[] = {{olfAll, QString(), {}},
                 {olfNonArchivedOnly, QStringLiteral("Archived = ?"), notArchived},
                 {olfArchivedOnly, QStringLiteral("Archived = ?"), {Broker()->BindBoolean(true)}}};
    for (const TCase& c : cases) {
        list.SetFilter(c.Filter);
        // Two rows are read while the count below covers the whole filter, so the count cannot
        // come from the rows in memory.
        EXPECT_EQ(list.GetMemTable()->rowCount(), 2) << "one page read";
        EXPECT_EQ(list.GetItemCount(), Count(QStringLiteral("TQLboFinDoc"), c.Where, c.Params)) << c.Filter;
        // Reading on to the end must bring as many rows as were counted, neither fewer nor more.
        EXPECT_EQ(AllIds(list).size(), list.GetItemCount()) << c.Filter;
    }
    list.SetFilter(olfAll);
    list.SetFilterString(QStringLiteral("Customer=Acme"));
    // Documents 2, 6 and 10 are Acme's; 3 and 7 were too, until their customer was removed.
    EXPECT_EQ(list.GetItemCount(), Count(QStringLiteral("TQLboFinDoc"), QStringLiteral("CustomerId = ?"), {Acme->Id()}));
    list.SetFilterString(QString());

    // Page by page in the order of one read: no document, empty customer
    // first, then the customers without regard to case, then the
    // description, on both engines; descending turns the customers round.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        list.SetSort(QStringLiteral("Customer"), order);
        const QStringList paged = AllIds(list);
        // This list keeps its own page size, so the same order from both shows that the size of a
        // page does not matter.
        TkvFinDocOpenList whole;
            whole.SetSort(QStringLiteral("Customer"), order);
        whole.SetFilter(olfAll);
        EXPECT_EQ(paged, AllIds(whole)) << order;
        QStringList names;
        TkvMemTableModel* table = list.GetMemTable();
        for (int r = 0; r < table->rowCount(); ++r)
            names << table->Value(r, table->ColumnIndex(QStringLiteral("Customer"))).toString();
        // Keeps the first of each name, which leaves the customers in the order they appear.
        names.removeDuplicates();
        // By character code "apex displays" would come after "Bright Signs", since lower case
        // follows upper case; here it stands between the two capitals.
        const QStringList expected{QString(), QStringLiteral("Acme"), QStringLiteral("apex displays"),
                                   QStringLiteral("Bright Signs")};
        QStringList reversed = expected;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(names, order == Qt::AscendingOrder ? expected : reversed);
    }
}

// Changes documents while four of six are read. Where a document lands in the sort order decides
// whether its row stays, moves, leaves or joins.
TEST_P(OpenLists, AStoredDocumentBeyondTheFirstPageKeepsItsPlace)
{
    QList<TObjectRef<TQLboFinDoc>> docs;
    // Signs 0 to 2 belong to Acme and 3 to 5 to Bright, so by customer and description the
    // documents stand in the order of their numbers.
    for (int i = 0; i < 6; ++i)
        docs << Document(QStringLiteral("TQLboEstimate"), i < 3 ? Acme.Get() : Bright.Get(),
                         QStringLiteral("Sign %1").arg(i));
    TkvFinDocOpenList list;
    list.SetPageSize(2);
    list.SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
    list.RefreshList();
    list.FetchMore(); // four of six read
    TkvMemTableModel* table = list.GetMemTable();
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    QSignalSpy moves(table, &QAbstractItemModel::rowsMoved);
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->KeyRow(docs[3]->Id()), 3);
    // A persistent index follows its row, so it shows whether the row was changed in place or
    // taken out and put back.
    const QPersistentModelIndex third(table->index(3, 0));

    // A column outside the order: the row changes where it is.
    docs[3]->SetCustomerPO(QStringLiteral("PO-77"));
    docs[3]->StoreMe();
    // There is no frame around this list, so the test passes the change on itself.
    list.UpdateSingleItem(QStringLiteral("TQLboEstimate"), docs[3]->Id(), oloUpdate, nullptr);
    EXPECT_EQ(third.row(), 3);
    EXPECT_EQ(Cell(table, docs[3]->Id(), QStringLiteral("CustomerPO")), QStringLiteral("PO-77"));

    // One read moves after the rows read (a later page brings it), one not
    // read yet moves before them; the count stays that of the database.
    docs[0]->SetDescription(QStringLiteral("Sign 9"));
    // As Bright's Sign 9 it sorts behind Sign 3, the last row read, so it has to leave the table
    // until its page comes.
    docs[0]->SetCustomer(Bright.Get());
    docs[0]->StoreMe();
    list.UpdateSingleItem(QStringLiteral("TQLboEstimate"), docs[0]->Id(), oloUpdate, nullptr);
    EXPECT_LT(table->KeyRow(docs[0]->Id()), 0);
    docs[5]->SetCustomer(Acme.Get());
    docs[5]->StoreMe();
    list.UpdateSingleItem(QStringLiteral("TQLboEstimate"), docs[5]->Id(), oloUpdate, nullptr);
    // The rows are now Acme's 1, 2 and 5 and Bright's 3, which puts the new one at row 2.
    EXPECT_EQ(table->KeyRow(docs[5]->Id()), 2);
    // One read moves among the rows read.
    docs[2]->SetCustomer(Bright.Get());
    docs[2]->StoreMe();
    list.UpdateSingleItem(QStringLiteral("TQLboEstimate"), docs[2]->Id(), oloUpdate, nullptr);
    // The order becomes Acme 1, Acme 5, Bright 2, Bright 3: the row goes from 1 to 2.
    EXPECT_EQ(table->KeyRow(docs[2]->Id()), 2);
    // Just the last change is a move; the two before it took a row out and put one in.
    EXPECT_EQ(moves.count(), 1);
    // No document was deleted, so the count stays at six although the table holds four rows.
    EXPECT_EQ(list.GetItemCount(), 6);
    EXPECT_EQ(resets.count(), 0);

    TkvFinDocOpenList fresh;
    fresh.SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
    fresh.RefreshList();
    // Bright's Sign 4 and Sign 9 are still to be read, and they must follow without a gap or a
    // repeat.
    EXPECT_EQ(AllIds(list), AllIds(fresh)) << "the next pages continue the rows read";
    // The tester checks the model as soon as it is made, here the state after all of the changes.
    QAbstractItemModelTester tester(table, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

// Another station stores and deletes documents while the list is read page
// by page: each page continues after the last row read, so no document is
// read twice or left out.
TEST_P(OpenLists, StoresElsewhereBetweenPagesNeitherRepeatNorSkipARow)
{
    // The ids are kept in the order of the descriptions, Sign 1 to Sign 6, and turned round for
    // the descending pass.
    QStringList expected;
    for (int i = 1; i <= 6; ++i)
        expected << Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Sign %1").arg(i))->Id();
    const QString docs = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));
    const QString estimates = Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboEstimate")));
    // Deletes by SQL in both tables of an estimate, so this program's list hears nothing of it.
    const auto deleteThere = [&](const QString& aId) {
        Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(estimates), {aId});
        Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(docs), {aId});
    };
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        TkvFinDocOpenList list;
        list.SetPageSize(2);
        list.SetSort(QStringLiteral("Description"), order);
        list.SetFilter(olfAll); // Sign 1, Sign 2 read (Sign 6, Sign 5 descending)
        // Stored there before the rows read: counted by position, the next
        // page would read the second row again.
        const QString before = Document(QStringLiteral("TQLboEstimate"), Acme.Get(),
                                        order == Qt::AscendingOrder ? QStringLiteral("Sign 0") : QStringLiteral("Sign 7"))
                                   ->Id();
        list.FetchMore();
        // Two before the rows read deleted there: counted by position, the
        // next page would leave one out.
        deleteThere(before);
        // Row 0 is Sign 1 ascending and Sign 6 descending; its document goes from the database
        // while its row stays in the list.
        deleteThere(list.GetMemTable()->Value(0, list.GetMemTable()->KeyColumn()).toString());
        QStringList ids = AllIds(list);
        // All six are expected, including the one just deleted, because it was read before that.
        QStringList want = expected;
        if (order == Qt::DescendingOrder)
            std::reverse(want.begin(), want.end());
        EXPECT_EQ(ids, want) << order;
        // The row deleted there is still shown (nothing told this list);
        // stored again for the other order.
        if (order == Qt::AscendingOrder)
            expected.replace(0, Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Sign 1"))->Id());
    }
}

// Changes column order, a width and the sort in one frame, lets it go, and looks for the same in a
// second one.
TEST_P(OpenLists, TheNextFrameComesBackWithTheUsersOrderWidthsAndSort)
{
    const QString section = QStringLiteral("FinDocOpenListFrameState");
    // A layout kept from an earlier run would be loaded into the first frame, so the section is
    // emptied first.
    RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(section));
    Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("old"), false, Now.addDays(-9));
    // Stored between the two older ones, so that it heads the list through the sort by date and
    // not through the order of storing.
    auto latest = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("new"), false, Now.addDays(-1));
    Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("middle"), false, Now.addDays(-5));
    // The column numbers are kept outside the block, as the second frame is checked with them.
    int date = -1, salesperson = -1, id = -1;
    {
        TFinDocOpenListFrame frame;
        frame.Initialize();
        TkvMemTableModel* table = frame.OpenList()->GetMemTable();
        date = table->ColumnIndex(QStringLiteral("Date"));
        salesperson = table->ColumnIndex(QStringLiteral("Salesperson"));
        id = table->ColumnIndex(QStringLiteral("Id"));
        QHeaderView* header = frame.Grid()->horizontalHeader();
        // A header moves sections by where they are seen, not by column number, so the present
        // position has to be looked up first.
        header->moveSection(header->visualIndex(date), 2);
        header->resizeSection(salesperson, 140);
        frame.Grid()->sortByColumn(date, Qt::DescendingOrder);
        // The sort must reach the list itself: sorting just the rows read would be wrong for a
        // list that reads in pages.
        EXPECT_EQ(frame.OpenList()->SortColumn(), QStringLiteral("Date")) << "the database sorts";
        // Lets events still waiting after the header changes run before the frame is destroyed.
        QApplication::processEvents();
    }
    TFinDocOpenListFrame frame;
    frame.Initialize();
    QHeaderView* header = frame.Grid()->horizontalHeader();
    EXPECT_EQ(header->visualIndex(date), 2);
    EXPECT_EQ(header->sectionSize(salesperson), 140);
    EXPECT_EQ(header->sortIndicatorSection(), date);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow in the header could be right while the rows are not, so the list's own order and
    // its first row are checked too.
    EXPECT_EQ(frame.OpenList()->SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Cell(frame.OpenList()->GetMemTable(), latest->Id(), QStringLiteral("Description")), QStringLiteral("new"));
    EXPECT_EQ(frame.OpenList()->GetMemTable()->KeyRow(latest->Id()), 0);
    // The Id column is in the table for the code's use and stays hidden from the user, also after
    // a layout is loaded.
    EXPECT_TRUE(frame.Grid()->isColumnHidden(id));
    // Another archive filter reads the list again; the layout stays.
    frame.SetArchiveFilter(olfAll);
    EXPECT_EQ(header->visualIndex(date), 2);
    EXPECT_EQ(header->sectionSize(salesperson), 140);
}

// Group rows stand among the documents in the grid but must not be counted, selected or acted on
// as documents.
TEST_P(OpenLists, GroupRowsByCustomerAreNoDocumentsAndComeBackWithTheLayout)
{
    RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(QStringLiteral("FinDocOpenListFrameState")));
    Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    auto job = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Letters"));
    Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("Wrap"));
    {
        TFinDocOpenListFrame frame;
        frame.Initialize();
        QAbstractItemModel* grid = frame.Grid()->model();
        QAbstractItemModelTester tester(grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAction* group = frame.Command(QStringLiteral("acGroupByCustomer"));
        ASSERT_FALSE(group->isChecked());
        // Selected before the grouping, because the job's row in the grid shifts when the group
        // rows come in.
        frame.SelectIds({job->Id()});
        group->trigger();
        // Acme's heading is row 0 with two documents under it, Bright's heading is row 3 and the
        // job row 4.
        ASSERT_EQ(grid->rowCount(), 5) << "a group row for each of two customers";
        EXPECT_EQ(frame.RowCount(), 3) << "documents only";
        const auto groupText = [&](int aRow) {
            return grid->index(aRow, 0).data(TkvGroupRowsProxyModel::GroupTextRole).toString();
        };
        EXPECT_EQ(groupText(0), QStringLiteral("Acme"));
        EXPECT_EQ(groupText(3), QStringLiteral("Bright Signs"));
        const int id = frame.OpenList()->GetMemTable()->ColumnIndex(QStringLiteral("Id"));
        // Gives one index per selected row in the Id column, so the document can be recognised
        // without knowing its row.
        const QModelIndexList selected = frame.Grid()->selectionModel()->selectedRows(id);
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().data(TkvMemTableModel::RawValueRole).toString(), job->Id())
            << "the selection follows its document";

        // Selects Bright's heading through the selection model, since SelectIds takes document ids
        // and a heading has none.
        frame.Grid()->selectionModel()->select(grid->index(3, 0), QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
        EXPECT_TRUE(frame.SelectionHasGroupRows());
        EXPECT_EQ(frame.OpenList()->GetSelection()->GetCount(), 0) << "a group row is no document";
        // Commands that act on documents must vanish for a heading, while those that create one
        // remain, as the checks after the loops show.
        for (const char* hidden : {"acEdit", "acCopy", "acDelete", "acArchiveSelected"})
            EXPECT_FALSE(frame.Command(QString::fromLatin1(hidden))->isVisible()) << hidden;
        for (const char* menu : {"miTrackingStatus", "miReports"})
            EXPECT_FALSE(frame.findChild<QMenu*>(QString::fromLatin1(menu))->menuAction()->isVisible()) << menu;
        EXPECT_TRUE(frame.Command(QStringLiteral("acNewEstimate"))->isVisible());
        EXPECT_TRUE(frame.Command(QStringLiteral("acNewJob"))->isVisible());
    }
    TFinDocOpenListFrame frame;
    frame.Initialize();
    // Nothing was switched on in this second frame, so the check mark comes from the layout the
    // first one left.
    EXPECT_TRUE(frame.Command(QStringLiteral("acGroupByCustomer"))->isChecked()) << "the layout groups by customer";
    EXPECT_TRUE(frame.GroupRows()->IsGroupRow(0));
    // Row 0 is a heading now, so the selection a new frame starts with has to be a document
    // further down.
    EXPECT_FALSE(frame.SelectionHasGroupRows());
    EXPECT_EQ(frame.OpenList()->GetSelection()->GetCount(), 1);
    frame.Command(QStringLiteral("acGroupByCustomer"))->trigger();
    // Switching the grouping off takes out both headings and leaves the three documents.
    EXPECT_EQ(frame.Grid()->model()->rowCount(), 3);
}

INSTANTIATE_BOTH_ENGINES(OpenLists);

} // namespace
