#include "UiTestSupport.h"
#include "kvRegistry.h"
#include "kvuiGridLayoutState.h"
#include "kvuiMemTableModel.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString cSection = QStringLiteral("GridTestFormState");

// A grid of three captioned columns, sortable, in a window of its own.
struct TGrid
{
    // aFields, when given, names each column's field.
    explicit TGrid(const QStringList& aCaptions = {"Name", "Part Number", "Cost"}, const QStringList& aFields = {})
    {
        Model.setColumnCount(int(aCaptions.size()));
        Model.setHorizontalHeaderLabels(aCaptions);
        for (int c = 0; c < aFields.size(); ++c)
            Model.setHeaderData(c, Qt::Horizontal, aFields.at(c), TkvMemTableModel::FieldNameRole);
        for (const char* name : {"b", "a", "c"}) {
            QList<QStandardItem*> row;
            for (int c = 0; c < aCaptions.size(); ++c)
                row << new QStandardItem(QString::fromLatin1(name) + QString::number(c));
            Model.appendRow(row);
        }
        Proxy.setSourceModel(&Model);
        View.setObjectName(QStringLiteral("ItemsView"));
        View.setModel(&Proxy);
        View.setSortingEnabled(true);
        View.sortByColumn(0, Qt::AscendingOrder);
        View.resize(400, 200);
        View.show();
    }
    QString FirstCell() const { return View.model()->index(0, 0).data().toString(); }

    QStandardItemModel Model;
    QSortFilterProxyModel Proxy;
    QTableView View;
};

class GridLayoutStateTest : public ::testing::Test
{
protected:
    void SetUp() override { RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(cSection)); }
    void TearDown() override { RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(cSection)); }
};

TEST_F(GridLayoutStateTest, OrderWidthsAndSortComeBackInTheNextWindow)
{
    {
        TGrid grid;
        TkvGridLayoutState::Follow(&grid.View, cSection, {});
        QHeaderView* header = grid.View.horizontalHeader();
        header->moveSection(2, 0); // Cost first
        header->resizeSection(1, 177);
        header->setSortIndicator(1, Qt::DescendingOrder);
        QApplication::processEvents(); // saved once the event loop runs
    }
    TGrid next;
    QHeaderView* header = next.View.horizontalHeader();
    ASSERT_EQ(header->visualIndex(2), 2) << "nothing restored before Follow";
    TkvGridLayoutState::Follow(&next.View, cSection, {});
    EXPECT_EQ(header->visualIndex(2), 0);
    EXPECT_EQ(header->logicalIndex(1), 0);
    EXPECT_EQ(header->sectionSize(1), 177);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(next.FirstCell(), QStringLiteral("c0")) << "the view sorted by the restored column";

    // Another window's section keeps its own layout.
    TGrid other;
    TkvGridLayoutState::Follow(&other.View, QStringLiteral("OtherFormState"), {});
    EXPECT_EQ(other.View.horizontalHeader()->visualIndex(2), 2);
}

// A grid of parts with its key column, which the window hides.
const QStringList cPartCaptions = {"Name", "Part Number", "Cost", "Id"};
const QStringList cPartFields = {"Name", "PartNumber", "Cost", "Id"};
const QStringList cPartsOffered = {"Name", "PartNumber", "Cost"};

QStringList Entries(const QMenu* aMenu)
{
    QStringList entries;
    for (const QAction* action : aMenu->actions())
        entries << action->text();
    return entries;
}

const QAction* Entry(const QMenu* aMenu, const QString& aText)
{
    for (const QAction* action : aMenu->actions())
        if (action->text() == aText)
            return action;
    return nullptr;
}

TEST_F(GridLayoutStateTest, ColumnsTheUserDragsHidesAndShowsComeBackInTheNextWindow)
{
    {
        TGrid grid(cPartCaptions, cPartFields);
        grid.View.setColumnHidden(3, true);
        TkvGridLayoutState::Follow(&grid.View, cSection, {cPartsOffered});
        QHeaderView* header = grid.View.horizontalHeader();
        kvDragHeaderSection(header, 2, 0);
        ASSERT_EQ(header->visualIndex(2), 0) << "Cost dragged first";
        EXPECT_EQ(header->sortIndicatorSection(), 0) << "a drag is no click: the sort stays";
        QMenu* menu = kvOpenHeaderMenu(header, 0);
        ASSERT_NE(menu, nullptr) << "the header has a menu";
        EXPECT_EQ(Entries(menu), QStringList({"Cost", "Name", "Part Number"}))
            << "the offered columns in the grid's order, not the key";
        kvClickMenuEntry(menu, QStringLiteral("Part Number"));
        EXPECT_TRUE(header->isSectionHidden(1));
        QApplication::processEvents(); // saved once the event loop runs
    }
    TGrid next(cPartCaptions, cPartFields);
    next.View.setColumnHidden(3, true);
    TkvGridLayoutState::Follow(&next.View, cSection, {cPartsOffered});
    QHeaderView* header = next.View.horizontalHeader();
    EXPECT_EQ(header->logicalIndex(0), 2);
    EXPECT_TRUE(header->isSectionHidden(1));
    EXPECT_TRUE(header->isSectionHidden(3));
    QMenu* menu = kvOpenHeaderMenu(header, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Entry(menu, QStringLiteral("Part Number"))->isChecked());
    kvClickMenuEntry(menu, QStringLiteral("Part Number"));
    EXPECT_FALSE(header->isSectionHidden(1));
    EXPECT_GT(header->sectionSize(1), 0);

    // Only the offered columns are shown or hidden as saved (the window
    // shows or hides the rest); a layout that hides all of them leaves the
    // first shown.
    TGrid saved(cPartCaptions, cPartFields);
    saved.View.setColumnHidden(2, true);
    saved.View.setColumnHidden(3, true);
    TkvGridLayoutState::Decode(saved.View.horizontalHeader(), QStringLiteral("Name|0|0;PartNumber|1|0;Cost|2|90;Id|3|70"),
                               {"Name", "PartNumber"});
    header = saved.View.horizontalHeader();
    EXPECT_FALSE(header->isSectionHidden(0));
    EXPECT_TRUE(header->isSectionHidden(1));
    EXPECT_TRUE(header->isSectionHidden(2));
    EXPECT_TRUE(header->isSectionHidden(3));
}

// The menu never lets the user hide the last offered column in sight (a
// shown column the window governs does not count: the window may hide
// it), and a grid whose columns keep their places ignores a drag.
TEST_F(GridLayoutStateTest, TheLastColumnStaysAndFixedColumnsStayInPlace)
{
    TGrid grid(cPartCaptions, cPartFields);
    TkvGridLayoutState::Follow(&grid.View, cSection, {{"Name", "Cost"}, false});
    QHeaderView* header = grid.View.horizontalHeader();
    kvDragHeaderSection(header, 2, 0);
    EXPECT_EQ(header->visualIndex(2), 2);
    kvClickMenuEntry(kvOpenHeaderMenu(header, 0), QStringLiteral("Name"));
    ASSERT_TRUE(header->isSectionHidden(0));
    QMenu* menu = kvOpenHeaderMenu(header, 2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), QStringList({"Name", "Cost"}));
    EXPECT_FALSE(Entry(menu, QStringLiteral("Cost"))->isEnabled());
    kvClickMenuEntry(menu, QStringLiteral("Cost"));
    EXPECT_FALSE(header->isSectionHidden(2));
    EXPECT_TRUE(Entry(menu, QStringLiteral("Name"))->isEnabled());
    menu->hide();
}

// A picture column has no caption: the menu names it as its header's hint
// does, never by its field. A grid that offers one column has nothing to
// choose in a menu and opens none.
TEST_F(GridLayoutStateTest, TheMenuNamesPictureColumnsByTheirHintAndOffersAChoiceOnly)
{
    TGrid grid({"", "Name", "Cost"}, {"Class", "Name", "Cost"});
    grid.Model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Type"), Qt::ToolTipRole);
    TkvGridLayoutState::Follow(&grid.View, cSection, {{"Class", "Name"}});
    QMenu* menu = kvOpenHeaderMenu(grid.View.horizontalHeader(), 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), QStringList({"Type", "Name"}));
    menu->hide();

    TGrid single(cPartCaptions, cPartFields);
    TkvGridLayoutState::Follow(&single.View, QStringLiteral("SingleFormState"), {{"Name"}});
    EXPECT_EQ(kvOpenHeaderMenu(single.View.horizontalHeader(), 0), nullptr) << "one greyed entry is no choice";
    // The one column offered, hidden (by a layout written by hand), can be
    // shown again.
    single.View.setColumnHidden(0, true);
    menu = kvOpenHeaderMenu(single.View.horizontalHeader(), 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), QStringList({"Name"}));
    menu->hide();
}

// Where several windows kept one layout of a grid, each window starts from
// it until it has kept its own; what one window changes then stays with
// that window, and the shared layout stays for the windows that have not
// kept their own yet. The grouping follows the same way.
TEST_F(GridLayoutStateTest, EachWindowStartsFromTheLayoutTheWindowsSharedBefore)
{
    const QString shared = QStringLiteral("SharedFormState");
    const QString first = QStringLiteral("FirstFormState");
    const QString second = QStringLiteral("SecondFormState");
    for (const QString& section : {shared, first, second})
        RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(section));
    const auto cleanup = qScopeGuard([&] {
        for (const QString& section : {shared, first, second})
            RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(section));
    });
    // As the shared layout was written before: Cost first, Part Number hidden.
    RegGate->RegCU()->WriteString(TkvGridLayoutState::Section(shared), QStringLiteral("ItemsViewColumns"),
                                  QStringLiteral("Name|1|120;PartNumber|2|0;Cost|0|90;Id|3|0"));
    RegGate->RegCU()->WriteString(TkvGridLayoutState::Section(shared), QStringLiteral("ItemsViewGroupBy"),
                                  QStringLiteral("Name"));
    const TkvGridArrangement arrangement{cPartsOffered, true, shared};
    {
        TGrid grid(cPartCaptions, cPartFields);
        TkvGridLayoutState::Follow(&grid.View, first, arrangement);
        QHeaderView* header = grid.View.horizontalHeader();
        EXPECT_EQ(header->logicalIndex(0), 2) << "the shared layout";
        EXPECT_TRUE(header->isSectionHidden(1));
        kvClickMenuEntry(kvOpenHeaderMenu(header, 0), QStringLiteral("Name"));
        ASSERT_TRUE(header->isSectionHidden(0));
        TkvGridLayoutState::SaveGroupColumn(grid.View.objectName(), first, QString());
        QApplication::processEvents();
    }
    TGrid again(cPartCaptions, cPartFields);
    TkvGridLayoutState::Follow(&again.View, first, arrangement);
    EXPECT_TRUE(again.View.horizontalHeader()->isSectionHidden(0)) << "the first window's own";
    EXPECT_EQ(again.View.horizontalHeader()->logicalIndex(0), 2);
    EXPECT_EQ(TkvGridLayoutState::RestoreGroupColumn(again.View.objectName(), first, shared), QString());

    TGrid other(cPartCaptions, cPartFields);
    TkvGridLayoutState::Follow(&other.View, second, arrangement);
    QHeaderView* header = other.View.horizontalHeader();
    EXPECT_FALSE(header->isSectionHidden(0)) << "hidden in the first window only";
    EXPECT_TRUE(header->isSectionHidden(1)) << "still the shared layout";
    EXPECT_EQ(header->logicalIndex(0), 2);
    EXPECT_EQ(TkvGridLayoutState::RestoreGroupColumn(other.View.objectName(), second, shared), QStringLiteral("Name"));
}

TEST_F(GridLayoutStateTest, ColumnsAreKnownByCaptionSoNewAndDroppedOnesAreHarmless)
{
    {
        TGrid grid({"Name", "Old Column", "Cost"});
        grid.View.horizontalHeader()->moveSection(2, 0);
        grid.View.horizontalHeader()->resizeSection(0, 150);
        TkvGridLayoutState::Save(grid.View.horizontalHeader(), grid.View.objectName(), cSection);
    }
    TGrid next({"Name", "Cost", "New|Column;\\"});
    TkvGridLayoutState::Follow(&next.View, cSection, {});
    QHeaderView* header = next.View.horizontalHeader();
    EXPECT_EQ(header->logicalIndex(0), 1) << "Cost still first";
    EXPECT_EQ(header->sectionSize(0), 150);

    // Separators in a caption survive the round trip.
    header->moveSection(header->visualIndex(2), 0);
    const QString text = TkvGridLayoutState::Encode(header);
    TGrid again({"Name", "Cost", "New|Column;\\"});
    TkvGridLayoutState::Decode(again.View.horizontalHeader(), text);
    EXPECT_EQ(again.View.horizontalHeader()->logicalIndex(0), 2);

    // Garbage restores nothing and breaks nothing.
    TGrid garbage;
    TkvGridLayoutState::Decode(garbage.View.horizontalHeader(), QStringLiteral("x|y|z;Cost|99|-5;;|"));
    EXPECT_EQ(garbage.View.horizontalHeader()->visualIndex(2), 2);
}

// Two columns captioned alike (a number shown and the hidden one it is
// read from) each keep their own place and width.
TEST_F(GridLayoutStateTest, ColumnsCaptionedAlikeKeepTheirOwnPlaces)
{
    const QStringList captions = {"Customer", "Number", "Date", "Number"};
    const QStringList fields = {"Customer", "NumericNumber", "Date", "Number"};
    {
        TGrid grid(captions, fields);
        grid.View.setColumnHidden(3, true);
        TkvGridLayoutState::Follow(&grid.View, cSection, {});
        QHeaderView* header = grid.View.horizontalHeader();
        header->moveSection(header->visualIndex(1), 0); // the shown number first
        header->resizeSection(1, 133);
        header->resizeSection(2, 91);
        header->setSortIndicator(1, Qt::DescendingOrder);
        QApplication::processEvents();
    }
    TGrid next(captions, fields);
    next.View.setColumnHidden(3, true);
    TkvGridLayoutState::Follow(&next.View, cSection, {});
    QHeaderView* header = next.View.horizontalHeader();
    EXPECT_EQ(header->visualIndex(1), 0);
    EXPECT_EQ(header->visualIndex(3), 3);
    EXPECT_EQ(header->sectionSize(1), 133);
    EXPECT_EQ(header->sectionSize(2), 91);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_TRUE(header->isSectionHidden(3));
}

// A layout saved by caption, before columns were known by field, is read:
// captions that repeat go to their columns in the order they were saved
// (the grid's own order), unless the grid has more or fewer of them than
// the layout, when nobody knows which is which. The next save replaces it.
TEST_F(GridLayoutStateTest, ALayoutSavedByCaptionIsStillRead)
{
    const QString section = TkvGridLayoutState::Section(cSection);
    const QStringList captions = {"Customer", "Number", "Date", "Number"};
    const QStringList fields = {"Customer", "NumericNumber", "Date", "Number"};
    RegGate->RegCU()->WriteString(section, QStringLiteral("ItemsViewLayout"),
                                  QStringLiteral("Customer|1|120;Number|0|133;Date|2|91;Number|3|0;Number|D|"));
    {
        TGrid grid(captions, fields);
        grid.View.setColumnHidden(3, true);
        TkvGridLayoutState::Follow(&grid.View, cSection, {});
        QHeaderView* header = grid.View.horizontalHeader();
        EXPECT_EQ(header->logicalIndex(0), 1);
        EXPECT_EQ(header->logicalIndex(1), 0);
        EXPECT_EQ(header->visualIndex(3), 3);
        EXPECT_EQ(header->sectionSize(1), 133);
        EXPECT_EQ(header->sectionSize(0), 120);
        EXPECT_EQ(header->sortIndicatorSection(), 1) << "the repeated caption sorts by its column in sight";
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        header->resizeSection(2, 95);
        QApplication::processEvents();
    }
    EXPECT_FALSE(RegGate->RegCU()->ValueExists(section, QStringLiteral("ItemsViewLayout")));
    TGrid next(captions, fields);
    TkvGridLayoutState::Follow(&next.View, cSection, {});
    EXPECT_EQ(next.View.horizontalHeader()->logicalIndex(0), 1);
    EXPECT_EQ(next.View.horizontalHeader()->sectionSize(2), 95);

    // Three columns captioned "Number" and two saved: those three keep the
    // window's layout, the rest comes back.
    TGrid more({"Customer", "Number", "Date", "Number", "Number"});
    TkvGridLayoutState::DecodeByCaption(more.View.horizontalHeader(),
                                        QStringLiteral("Customer|2|120;Number|0|133;Date|1|91;Number|3|0"));
    QHeaderView* header = more.View.horizontalHeader();
    EXPECT_EQ(header->visualIndex(0), 2);
    EXPECT_EQ(header->sectionSize(0), 120);
    EXPECT_NE(header->sectionSize(1), 133);
}

} // namespace
