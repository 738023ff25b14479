/*
 * Builds menu buttons from a table model or from a list of members and compares the resulting
 * two-level menu as one line of text. Outline finds the popup menu by object name below the owner
 * widget and writes out each category with its submenu's entries, so a single comparison covers
 * grouping, order and captions.
 */
#include "loRzMenuButtonBuilder.h"

#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// "Category: member, member | Category: ..." of the button's menu.
QString Outline(QWidget* aOwner)
{
    // A missing menu gets a text of its own, to tell it from a menu without entries.
    auto* popup = aOwner->findChild<QMenu*>(QStringLiteral("PopupMenu"));
    if (!popup)
        return QStringLiteral("<no menu>");
    QStringList parts;
    for (QAction* category : popup->actions()) {
        QStringList members;
        if (category->menu())
            for (QAction* member : category->menu()->actions())
                members << member->text();
        parts << category->text() + QStringLiteral(": ") + members.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

TEST(kvBuildRzMenuButton, GroupsSortedMembersUnderCategoriesInTheOrderMet)
{
    QStandardItemModel table(0, 3);
    table.setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Category"),
                                     QStringLiteral("UniqueListName")});
    // Sorted without regard to case, the members run Alu 040, avery 900, Banner 13oz, Misc part,
    // Zinc sheet. Categories appear as this sorted list first meets them, not as the rows do:
    // Aluminium, Vinyl, then Uncategorized for the row with no category.
    const char* rows[][2] = {{"Vinyl", "Zinc sheet"}, {"", "Misc part"}, {"Vinyl", "Banner 13oz"},
                             {"Aluminium", "Alu 040"}, {"Vinyl", "avery 900"}};
    for (const auto& row : rows)
        table.appendRow({new QStandardItem(QStringLiteral("id")), new QStandardItem(QString::fromLatin1(row[0])),
                         new QStandardItem(QString::fromLatin1(row[1]))});

    QWidget owner;
    QToolButton* button = kvBuildRzMenuButton(&table, &owner);
    ASSERT_EQ(owner.findChild<QToolButton*>(QStringLiteral("MenuButton")), button);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_EQ(Outline(&owner),
              QStringLiteral("Aluminium: Alu 040 | Vinyl: avery 900, Banner 13oz, Zinc sheet | Uncategorized: Misc part"));
}

TEST(kvBuildRzMenuButton, MembersWithoutCategoryShareOneUncategorizedItem)
{
    QWidget owner;
    kvBuildRzMenuButton(QList<TkvMemberCategory>{{QStringLiteral("b"), QString()}, {QStringLiteral("a"), QString()}},
                        &owner);
    EXPECT_EQ(Outline(&owner), QStringLiteral("Uncategorized: a, b"));

    // An empty list still has to produce a popup menu, or Outline would answer "<no menu>".
    QWidget empty;
    kvBuildRzMenuButton(QList<TkvMemberCategory>{}, &empty);
    EXPECT_EQ(Outline(&empty), QString());
}
