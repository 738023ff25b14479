// Group rows over a sorted grid: the groups and their texts, rows that move
// between groups with the selection following them, and a model that
// passes its source through unchanged while nothing is grouped.
#include "kvuiGroupRowsProxyModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class GroupRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // name, category: in the source's (the grid's sort) order.
        for (const auto& [name, category] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Acme", "Walk-in"}, {"Bright", ""}, {"Corner Cafe", "Account"}, {"Delta", "Walk-in"}})
            fSource.appendRow({new QStandardItem(QString::fromLatin1(name)),
                               new QStandardItem(QString::fromLatin1(category))});
        fGroups.setSourceModel(&fSource);
        fTester = std::make_unique<QAbstractItemModelTester>(&fGroups,
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < fGroups.rowCount(); ++r)
            rows << (fGroups.IsGroupRow(r)
                         ? QLatin1Char('[') + fGroups.index(r, 0).data(TkvGroupRowsProxyModel::GroupTextRole).toString() +
                               QLatin1Char(']')
                         : fGroups.index(r, 0).data().toString());
        return rows;
    }

    QStandardItemModel fSource;
    TkvGroupRowsProxyModel fGroups;
    std::unique_ptr<QAbstractItemModelTester> fTester;
};

TEST_F(GroupRowsTest, GroupsFollowTheValuesAndMembersKeepTheSourceOrder)
{
    const QStringList plain = {"Acme", "Bright", "Corner Cafe", "Delta"};
    EXPECT_EQ(Rows(), plain);
    fGroups.SetGroupColumn(1, QStringLiteral("Category"));
    EXPECT_EQ(Rows(), (QStringList{"[Category : [No Category Specified]]", "Bright", "[Account]", "Corner Cafe",
                                   "[Walk-in]", "Acme", "Delta"}));
    EXPECT_EQ(fGroups.MemberRowCount(), 4);
    EXPECT_FALSE(fGroups.mapToSource(fGroups.index(2, 0)).isValid()) << "a group row has no member";
    EXPECT_EQ(fGroups.mapFromSource(fSource.index(3, 0)).row(), 6);
    EXPECT_EQ(fGroups.mapToSource(fGroups.index(5, 1)), fSource.index(0, 1));
    EXPECT_EQ(fGroups.index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 192));
    fGroups.SetGroupColumn(-1);
    EXPECT_EQ(Rows(), plain);
}

TEST_F(GroupRowsTest, TheSelectionFollowsItsMembersThroughChangesOfTheSource)
{
    fGroups.SetGroupColumn(1, QStringLiteral("Category"));
    QItemSelectionModel selection(&fGroups);
    const auto select = [&](int aRow) {
        selection.select(fGroups.index(aRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(6); // Delta
    select(2); // the group row of Account
    const auto selected = [&] {
        QStringList names;
        for (const QModelIndex& i : selection.selectedRows())
            names << (fGroups.IsGroupRow(i.row()) ? QLatin1Char('[') + fGroups.index(i.row(), 0)
                                                                           .data(TkvGroupRowsProxyModel::GroupTextRole)
                                                                           .toString() +
                                                        QLatin1Char(']')
                                                  : i.data().toString());
        names.sort();
        return names;
    };
    ASSERT_EQ(selected(), (QStringList{"Delta", "[Account]"}));

    fSource.item(3, 1)->setText(QStringLiteral("Account")); // Delta changes its group
    fSource.insertRow(0, {new QStandardItem(QStringLiteral("Aardvark")), new QStandardItem(QStringLiteral("Zoo"))});
    fSource.removeRow(2); // Bright: its group goes with it
    EXPECT_EQ(Rows(), (QStringList{"[Account]", "Corner Cafe", "Delta", "[Walk-in]", "Acme", "[Zoo]", "Aardvark"}));
    EXPECT_EQ(selected(), (QStringList{"Delta", "[Account]"}));

    // Ungrouped, changes pass through as the source's own.
    fGroups.SetGroupColumn(-1);
    QSignalSpy inserted(&fGroups, &QAbstractItemModel::rowsInserted);
    QSignalSpy layouts(&fGroups, &QAbstractItemModel::layoutChanged);
    fSource.appendRow({new QStandardItem(QStringLiteral("Echo")), new QStandardItem()});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(selected(), QStringList{"Delta"}) << "a group row's selection goes with the groups";
}

TEST(GroupRowsText, AValueIsShownAloneAndAtMost300CharactersOfIt)
{
    EXPECT_EQ(TkvGroupRowsProxyModel::GroupText(QStringLiteral("Customer"), QStringLiteral("Acme")),
              QStringLiteral("Acme"));
    EXPECT_EQ(TkvGroupRowsProxyModel::GroupText(QStringLiteral("Customer"), QString()),
              QStringLiteral("Customer : [No Category Specified]"));
    EXPECT_EQ(TkvGroupRowsProxyModel::GroupText(QString(), QString(400, QLatin1Char('x'))).size(), 300);
}

} // namespace
