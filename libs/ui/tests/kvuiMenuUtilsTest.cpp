#include "kvuiMenuUtils.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

TEST(MenuHelpers, PlacesItemsUnderTheirParentCaption)
{
    QMenu menu;
    int clicks = 0;
    QAction* top = kvAddItemToMenu(QStringLiteral("Top"), QString(), [&clicks] { ++clicks; }, &menu);
    kvAddItemToMenu(QStringLiteral("One"), QStringLiteral("Tools"), {}, &menu);
    QAction* two = kvAddItemToMenu(QStringLiteral("Two"), QStringLiteral("Tools"), {}, &menu, 4, false);
    kvAddSeparatorToMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 3); // Top, the Tools submenu, the separator
    QMenu* tools = menu.actions().at(1)->menu();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->actions().size(), 2);
    EXPECT_EQ(two->parent(), tools);
    EXPECT_FALSE(two->isEnabled());
    EXPECT_EQ(two->property("ImageIndex").toInt(), 4);
    EXPECT_TRUE(menu.actions().at(2)->isSeparator());
    top->trigger();
    EXPECT_EQ(clicks, 1);

    // A plain top-level item of the parent caption takes the children: no
    // second item of the same caption appears.
    QAction* three = kvAddItemToMenu(QStringLiteral("Three"), QStringLiteral("Top"), {}, &menu);
    ASSERT_EQ(menu.actions().size(), 3);
    ASSERT_NE(top->menu(), nullptr);
    EXPECT_EQ(top->menu()->actions(), QList<QAction*>{three});
}
