#include "kvuiFitToText.h"

#include "UiTestSupport.h"
#include "kvuiDisplayFormats.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

// A unit combo beside a value that takes all the room it can: pressed into
// a narrow row it still shows its longest unit whole, whichever is chosen.
TEST(FitToText, AComboKeepsItsLongestItemWholeInANarrowRow)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* value = new QLineEdit(&row);
    auto* units = new QComboBox(&row);
    layout->addWidget(value, 1);
    layout->addWidget(units);
    kvFitComboToItems(units);
    units->addItems({QStringLiteral("in"), QStringLiteral("Square Feet Per Gallon")});
    row.resize(120, 40);
    row.show();
    layout->activate();
    const int longest = units->fontMetrics().horizontalAdvance(QStringLiteral("Square Feet Per Gallon"));
    EXPECT_GT(units->width(), longest);
    EXPECT_EQ(units->currentText(), QStringLiteral("in"));
}

// An amount column shows an eight-digit amount with its cents whole, and
// takes little more room than that; a larger amount is cut at its left and
// still ends with its cents.
TEST(FitToText, AnAmountColumnHoldsEightDigitsWithTheirCents)
{
    struct TAmountDelegate : QStyledItemDelegate
    {
        using QStyledItemDelegate::QStyledItemDelegate;
        void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
        {
            QStyledItemDelegate::initStyleOption(aOption, aIndex);
            kvAmountCellOption(aOption);
        }
    };
    const QString format = QString::fromLatin1(kvMoneyDisplayFormat);
    const QString eight = kvFormatFloat(format, -12345678.90);
    const QString larger = kvFormatFloat(format, 123456789012.34);
    QStandardItemModel model(2, 2);
    model.setItem(0, 0, new QStandardItem(eight));
    model.setItem(1, 0, new QStandardItem(larger));
    QTableView grid;
    grid.setModel(&model);
    grid.setWordWrap(true);
    grid.setItemDelegate(new TAmountDelegate(&grid));
    grid.setColumnWidth(0, 20);
    grid.resize(600, 200);
    grid.show();
    kvFitAmountColumn(&grid, 0);
    EXPECT_EQ(kvShownCellText(&grid, model.index(0, 0)), eight);
    EXPECT_LT(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(eight) + 30) << grid.columnWidth(0);
    const QString shown = kvShownCellText(&grid, model.index(1, 0));
    EXPECT_TRUE(shown.startsWith(QChar(0x2026)) && shown.endsWith(QStringLiteral(".34"))) << shown.toStdString();
}

// Sections narrower than their caption are widened to it; wider ones and
// the sort mark's room are kept.
TEST(FitToText, ColumnsAreWidenedToTheirCaptionsOnly)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Part Number"), QStringLiteral("Qty")});
    QTableView grid;
    grid.setModel(&model);
    grid.setSortingEnabled(true);
    QHeaderView* header = grid.horizontalHeader();
    header->resizeSection(0, 10);
    header->resizeSection(1, 300);
    kvFitColumnsToCaptions(header);
    EXPECT_GE(header->sectionSize(0), header->fontMetrics().horizontalAdvance(QStringLiteral("Part Number")));
    EXPECT_EQ(header->sectionSize(0), kvHeaderCaptionWidth(header, 0));
    EXPECT_EQ(header->sectionSize(1), 300);
    EXPECT_GT(kvHeaderCaptionWidth(header, 0), kvHeaderCaptionWidth(header, 1));

    // A stretching caption takes what the grid has left: the grid keeps
    // room for it beside the others.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    kvFitColumnsToCaptions(header);
    EXPECT_EQ(grid.minimumWidth(), 0);
    kvFitGridToCaptions(header);
    EXPECT_GE(grid.minimumWidth(), kvHeaderCaptionWidth(header, 0) + 300);
    grid.resize(grid.minimumWidth(), 200);
    grid.show();
    EXPECT_GE(header->sectionSize(0), kvHeaderCaptionWidth(header, 0));
}

// A grid draws the captions of the sections its selection covers in bold
// (a whole selected row: every caption): a caption fitted to its plain face
// lost its ends then.
TEST(FitToText, ACaptionKeepsRoomForItsBoldFaceOnceItsRowIsSelected)
{
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("Extended Amounts")});
    QTableView grid;
    grid.setModel(&model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* header = grid.horizontalHeader();
    header->resizeSection(0, 10);
    kvFitColumnsToCaptions(header);
    grid.selectRow(0);
    QFont bold = header->font();
    bold.setBold(true);
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    EXPECT_GE(header->sectionSize(0), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Extended Amounts")) + margin);
}

// A window cannot be made narrower than its tab bar: every caption stays
// whole instead of elided or scrolled away.
TEST(FitToText, ATabWidgetKeepsEveryCaptionWhole)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    for (const char* caption : {"General Information", "Billing And Shipping", "Notes And Attachments"})
        tabs->addTab(new QWidget, QString::fromLatin1(caption));
    kvFitTabsToCaptions(tabs);
    window.resize(100, 100);
    window.show();
    layout->activate();
    const QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), tabs->width());
}
