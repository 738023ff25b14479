// The grid that the document's line items and the purchase order's lines
// share, over a model of plain texts: the context menu shows the frame's
// commands in its order with separators, and the grid tells its frame when
// a menu is asked for and when rows or the selection change; a grid whose
// lines may not change is neither edited nor dragged.
#include "loLineGridView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class LineGridViewTest : public ::testing::Test
{
protected:
    LineGridViewTest()
    {
        for (const char* text : {"A", "B", "C"})
            fModel.appendRow(new QStandardItem(QString::fromLatin1(text)));
        fGrid = TLineGridView::NewGrid(&fFrame, "Grid", QStringLiteral("Lines"));
        fGrid->setModel(&fModel);
        TLineGridView::Connect(
            fGrid, &fFrame, [this](const QPoint&) { ++fMenus; }, [this] { ++fUpdates; });
    }

    QStandardItemModel fModel;
    QWidget fFrame;
    QTableView* fGrid;
    int fMenus = 0;
    int fUpdates = 0;
};

TEST_F(LineGridViewTest, TheMenuShowsTheCommandsInOrderWithSeparators)
{
    QAction up(QStringLiteral("Up")), copy(QStringLiteral("Copy")), remove(QStringLiteral("Delete"));
    QStringList shown;
    QString name;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        name = menu->objectName();
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
    });
    TLineGridView::PopupMenu(&fFrame, fGrid, QPoint(5, 5), {&up, nullptr, &copy, &remove});
    EXPECT_EQ(name, QStringLiteral("GridPopupMenu"));
    EXPECT_EQ(shown, QStringList({"Up", "-", "Copy", "Delete"}));
}

TEST_F(LineGridViewTest, TheFrameHearsOfMenuRequestsRowsAndTheSelection)
{
    EXPECT_EQ(fGrid->objectName(), QStringLiteral("Grid"));
    EXPECT_EQ(fGrid->accessibleName(), QStringLiteral("Lines"));
    EXPECT_EQ(fGrid->contextMenuPolicy(), Qt::CustomContextMenu);
    emit fGrid->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(fMenus, 1);

    const struct
    {
        const char* Name;
        std::function<void()> Change;
    } changes[] = {
        {"another row", [this] { fGrid->setCurrentIndex(fModel.index(1, 0)); }},
        {"a row added", [this] { fModel.appendRow(new QStandardItem(QStringLiteral("D"))); }},
        {"a row removed", [this] { fModel.removeRow(0); }},
        {"the rows reset", [this] { fModel.clear(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Name);
        const int before = fUpdates;
        c.Change();
        EXPECT_GT(fUpdates, before);
    }
}

TEST_F(LineGridViewTest, LinesThatMayNotChangeAreNeitherEditedNorDragged)
{
    EXPECT_NE(fGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(fGrid->dragDropMode(), QAbstractItemView::DragDrop);
    EXPECT_EQ(fGrid->defaultDropAction(), Qt::CopyAction);
    TLineGridView::SetEditable(fGrid, false);
    EXPECT_EQ(fGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(fGrid->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_FALSE(fGrid->dragEnabled());
    TLineGridView::SetEditable(fGrid, true);
    EXPECT_EQ(fGrid->dragDropMode(), QAbstractItemView::DragDrop);
}

} // namespace
