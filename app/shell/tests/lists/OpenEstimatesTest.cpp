// The open estimates to follow up: read at login, rows that follow stored
// and deleted estimates, and the period the "older than" days choose.
#include "DocumentListsTestSupport.h"

#include "kvEvents.h"
#include "kvuiMemTableModel.h"
#include "loDM_OpenEstimatesController.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>

namespace {

using OpenEstimates = DocumentListsTest;

QStringList ShownIds(const TDMOpenEstimates& aList)
{
    QStringList ids;
    for (int r = 0; r < aList.Shown()->rowCount(); ++r)
        ids << aList.Shown()->index(r, 1).data(TkvMemTableModel::RawValueRole).toString();
    return ids;
}

TEST_P(OpenEstimates, FollowsTheSessionAndTheEstimates)
{
    Acme->SetValue(QStringLiteral("ContactName"), QStringLiteral("Ann Acme"));
    Acme->StoreMe();
    TDMOpenEstimates list;
    list.SetClock([this] { return Now; });
    auto first = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("one"), false,
                          QDateTime(QDate(2026, 3, 8), QTime(0, 0)));
    auto second = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("two"), false,
                           QDateTime(QDate(2026, 3, 8), QTime(9, 30)));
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

    QSignalSpy resets(list.Table(), &QAbstractItemModel::modelReset);
    second->SetDescription(QStringLiteral("changed"));
    second->SetCustomer(Bright.Get());
    second->StoreMe();
    EXPECT_EQ(list.Table()->Value(list.Table()->KeyRow(second->Id()), 4).toString(), QStringLiteral("Bright Signs"));
    // Archived after login: the row stays as it was; a new one waits for the
    // next login; a deleted one goes at once.
    first->SetArchived(true);
    first->StoreMe();
    EXPECT_GE(list.Table()->KeyRow(first->Id()), 0);
    Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("new"));
    EXPECT_EQ(list.Table()->rowCount(), 2);
    second->Dispose();
    EXPECT_LT(list.Table()->KeyRow(second->Id()), 0);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_FALSE(list.CurrentEstimate(5));
    EXPECT_EQ(list.CurrentEstimate(0)->Id(), first->Id());

    kvEventDispatcher->SendEvent(kvecLoggedOut);
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(list.Table()->rowCount(), 0);
}

INSTANTIATE_BOTH_ENGINES(OpenEstimates);

} // namespace
