// The open estimates to follow up: read at login, rows that follow stored
// and deleted estimates, and the period the "older than" days choose.
#include "DocumentListsTestSupport.h"

#include "kvEvents.h"
#include "kvUtils.h"
#include "kvuiMemTableModel.h"
#include "loDM_OpenEstimatesController.h"
#include "loFollowUpFrame.h"
#include "loOpenEstimatesFollowUpForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QSortFilterProxyModel>

namespace {

using OpenEstimates = DocumentListsTest;

// Reads through the filtered model, not the full table, so the result has the rows and the order a
// user sees; column 1 carries the id.
QStringList ShownIds(const TDMOpenEstimates& aList)
{
    QStringList ids;
    for (int r = 0; r < aList.Shown()->rowCount(); ++r)
        ids << aList.Shown()->index(r, 1).data(TkvMemTableModel::RawValueRole).toString();
    return ids;
}

// Follows one list from login to logout. Stores, deletes and session events are the sole triggers,
// so each expectation shows what the list does by itself.
TEST_P(OpenEstimates, FollowsTheSessionAndTheEstimates)
{
    Acme->SetValue(QStringLiteral("ContactName"), QStringLiteral("Ann Acme"));
    Acme->StoreMe();
    TDMOpenEstimates list;
    // The period is reckoned back from this clock, so the cut-off dates below stay fixed whatever
    // day the test runs.
    list.SetClock([this] { return Now; });
    auto first = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("one"), false,
                          QDateTime(QDate(2026, 3, 8), QTime(0, 0)));
    // Same day as the first estimate but later, which puts the two on either side of the seven-day
    // limit tested below.
    auto second = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("two"), false,
                           QDateTime(QDate(2026, 3, 8), QTime(9, 30)));
    // Neither this archived estimate nor the job after it may appear, which is why two rows are
    // expected after login.
    Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("archived"), true);
    Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("a job"));
    EXPECT_FALSE(list.IsOpen());

    kvEventDispatcher->SendEvent(kvecLoggedIn);
    ASSERT_TRUE(list.IsOpen());
    EXPECT_EQ(list.Table()->rowCount(), 2) << "two open estimates of one customer, two rows";
    EXPECT_EQ(ShownIds(list), (QStringList{first->Id(), second->Id()})) << "up to the end of the first day";
    const int row = list.Table()->KeyRow(first->Id());
    EXPECT_EQ(list.Table()->Value(row, list.Table()->ColumnIndex(QStringLiteral("ContactName"))).toString(),
              QStringLiteral("Ann Acme"));

    // Seven days before 15 March: 8 March 00:00 is in, 09:30 is not.
    list.SetOlderThanDays(7);
    EXPECT_EQ(ShownIds(list), QStringList{first->Id()});
    list.SetOlderThanDays(0);

    // The spy starts after the changes of period, so it covers just the stores and the delete that
    // follow.
    QSignalSpy resets(list.Table(), &QAbstractItemModel::modelReset);
    second->SetDescription(QStringLiteral("changed"));
    second->SetCustomer(Bright.Get());
    second->StoreMe();
    // Column 4 shows the customer's name; it has changed from Acme although nothing but StoreMe
    // was called.
    EXPECT_EQ(list.Table()->Value(list.Table()->KeyRow(second->Id()), 4).toString(), QStringLiteral("Bright Signs"));
    // Archived after login: the row stays as it was; a new one waits for the
    // next login; a deleted one goes at once.
    first->SetArchived(true);
    first->StoreMe();
    // KeyRow gives a negative number for an id that has no row, so zero or more means the row is
    // still there.
    EXPECT_GE(list.Table()->KeyRow(first->Id()), 0);
    Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("new"));
    EXPECT_EQ(list.Table()->rowCount(), 2);
    second->Dispose();
    EXPECT_LT(list.Table()->KeyRow(second->Id()), 0);
    EXPECT_EQ(resets.count(), 0);
    // Row 5 lies past the end and gives an empty reference; row 0 is the first estimate, since the
    // second was deleted.
    EXPECT_FALSE(list.CurrentEstimate(5));
    EXPECT_EQ(list.CurrentEstimate(0)->Id(), first->Id());

    // The server is back after a restart: the list reads again, so the new
    // one comes and the archived one goes.
    kvEventDispatcher->SendEvent(kvecServerLinkRestored);
    // The remaining row is the estimate stored after login: the first is archived by now and the
    // second deleted.
    EXPECT_EQ(list.Table()->rowCount(), 1);
    EXPECT_LT(list.Table()->KeyRow(first->Id()), 0);

    kvEventDispatcher->SendEvent(kvecLoggedOut);
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(list.Table()->rowCount(), 0);
}

TEST_P(OpenEstimates, TheNavigatorCountsFromTheNewestAndTheWindowMovesWithIt)
{
    // Three estimates dated 5 January, 20 February and 14 March let the position, the buttons and
    // the period be told apart by which estimate is shown.
    TDMOpenEstimates list;
    list.SetClock([this] { return Now; });
    const auto on = [](int aMonth, int aDay) { return QDateTime(QDate(2026, aMonth, aDay), QTime(9, 0)); };
    auto oldest = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("a"), false, on(1, 5));
    auto middle = Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("b"), false, on(2, 20));
    auto newest = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("c"), false, on(3, 14));
    kvEventDispatcher->SendEvent(kvecLoggedIn);

    // The window is opened after login, so it has to take up a list that is already open instead
    // of waiting for the event.
    TOpenEstimatesFollowUpForm window(nullptr, &list);
    window.show();
    TFollowUpFrame& frame = *window.FollowUpFrame();
    const auto text = [&](const char* aName) { return frame.findChild<QLabel*>(QString::fromLatin1(aName))->text(); };
    const auto enabled = [&](const char* aName) {
        return frame.findChild<QToolButton*>(QString::fromLatin1(aName))->isEnabled();
    };
    EXPECT_EQ(frame.DaysEdit()->value(), 7);
    // With seven days applied the limit would be 8 March and the estimate of 14 March would be
    // missing, giving two.
    EXPECT_EQ(text("lblFUCount"), QStringLiteral("1/3 Estimates")) << "7 is shown, not applied yet";
    EXPECT_EQ(text("lblFUNumber"), QStringLiteral("Estimate #") + newest->Number());
    EXPECT_EQ(text("lblFUDate"), QStringLiteral("Dated ") + kvFormatDate(QDate(2026, 3, 14)));
    EXPECT_EQ(text("lblFUCustomer"), QStringLiteral("Acme"));
    // Position 1 is the newest estimate, so there is nothing before it to go to.
    EXPECT_FALSE(enabled("btnFUFirst"));
    EXPECT_FALSE(enabled("btnFUPrior"));
    EXPECT_TRUE(enabled("btnFUNext"));
    EXPECT_EQ(window.Grid()->currentIndex().row(), frame.CurrentRow());

    QTest::mouseClick(frame.findChild<QToolButton*>(QStringLiteral("btnFUNext")), Qt::LeftButton);
    EXPECT_EQ(text("lblFUCount"), QStringLiteral("2/3 Estimates"));
    EXPECT_EQ(text("lblFUCustomer"), QStringLiteral("Bright Signs"));
    EXPECT_EQ(window.Grid()->currentIndex().row(), frame.CurrentRow()) << "the list follows the navigator";
    QTest::mouseClick(frame.findChild<QToolButton*>(QStringLiteral("btnFULast")), Qt::LeftButton);
    EXPECT_EQ(text("lblFUCount"), QStringLiteral("3/3 Estimates"));
    EXPECT_FALSE(enabled("btnFUNext"));
    EXPECT_FALSE(enabled("btnFULast"));
    EXPECT_TRUE(enabled("btnFUPrior"));
    // Row 1 is the middle of three whichever way the dates run, so the expected position does not
    // depend on the grid's direction.
    window.Grid()->selectRow(1);
    EXPECT_EQ(text("lblFUCount"), QStringLiteral("2/3 Estimates")) << "the navigator follows the list";

    // Twenty days before 15 March leaves the two older; the newest of them
    // shows first. A deleted estimate leaves; no estimate, no panel.
    frame.DaysEdit()->setValue(20);
    // The limit is now 23 February: 5 January and 20 February pass, 14 March does not.
    EXPECT_EQ(list.OlderThanDays(), 20);
    EXPECT_EQ(text("lblFUCount"), QStringLiteral("1/2 Estimates"));
    EXPECT_EQ(text("lblFUNumber"), QStringLiteral("Estimate #") + middle->Number());
    // The estimate on display is the one deleted, so the navigator has to move to another and
    // lower its count as well.
    middle->Dispose();
    EXPECT_EQ(text("lblFUCount"), QStringLiteral("1/1 Estimates"));
    EXPECT_EQ(text("lblFUNumber"), QStringLiteral("Estimate #") + oldest->Number());
    // A year back is 15 March 2025, before all of the estimates, so the list shows none.
    frame.DaysEdit()->setValue(365);
    EXPECT_TRUE(frame.Panel()->isHidden());
    kvEventDispatcher->SendEvent(kvecLoggedOut);
    // After logout there is no row to stand on, which the frame reports as -1.
    EXPECT_EQ(frame.CurrentRow(), -1);
}

INSTANTIATE_BOTH_ENGINES(OpenEstimates);

} // namespace
