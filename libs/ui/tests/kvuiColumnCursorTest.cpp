#include "kvuiColumnCursor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// Over the tax column of a focused grid the mouse is the check mark; over
// another column, without the focus, or once it left, the default cursor.
TEST(ColumnCursor, ShowsItsCursorOverItsColumnWhileTheGridHasTheFocus)
{
    QStandardItemModel model(3, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(400, 200);
    new TkvColumnCursor(&grid, 2, kvCheckMarkCursor());
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QWidget* cells = grid.viewport();
    const auto moveTo = [&](int aColumn) {
        const QPoint at = grid.visualRect(model.index(1, aColumn)).center();
        QMouseEvent move(QEvent::MouseMove, at, cells->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(cells, &move);
        return cells->cursor().shape();
    };

    grid.setFocus();
    ASSERT_TRUE(grid.hasFocus());
    EXPECT_EQ(moveTo(2), Qt::BitmapCursor);
    EXPECT_EQ(moveTo(0), Qt::ArrowCursor);
    EXPECT_EQ(moveTo(2), Qt::BitmapCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cells, &leave);
    EXPECT_EQ(cells->cursor().shape(), Qt::ArrowCursor);
    grid.clearFocus();
    EXPECT_EQ(moveTo(2), Qt::ArrowCursor);
    EXPECT_FALSE(kvCheckMarkCursor().pixmap().isNull());
}
