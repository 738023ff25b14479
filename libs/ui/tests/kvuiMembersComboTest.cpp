#include "kvuiMembersCombo.h"

#include <gtest/gtest.h>

namespace {

using TMembers = QList<TkvMembersCombo::TMember>;

QStringList Names(const QComboBox& aCombo)
{
    QStringList names;
    for (int row = 0; row < aCombo.count(); ++row)
        names << aCombo.itemText(row);
    return names;
}

} // namespace

// What is stored changes while the box is shown; opening its drop-down
// offers what is stored then, the chosen member still chosen (under its new
// name), and without it the box shows its first member.
TEST(MembersCombo, OpensOnWhatIsStoredKeepingTheChoice)
{
    TMembers stored{{QStringLiteral("Banners"), QStringLiteral("B1")}, {QStringLiteral("Signs"), QStringLiteral("S1")}};
    TkvMembersCombo combo;
    combo.SetMembers([&] { return stored; });
    combo.setCurrentIndex(1);
    stored = {{QStringLiteral("Banners"), QStringLiteral("B1")},
              {QStringLiteral("Flags"), QStringLiteral("F1")},
              {QStringLiteral("Yard Signs"), QStringLiteral("S1")}};
    combo.showPopup();
    combo.hidePopup();
    EXPECT_EQ(Names(combo), QStringList({QStringLiteral("Banners"), QStringLiteral("Flags"), QStringLiteral("Yard Signs")}));
    EXPECT_EQ(combo.Key(), QStringLiteral("S1"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Yard Signs"));

    stored.removeLast();
    combo.showPopup();
    combo.hidePopup();
    EXPECT_EQ(combo.Key(), QStringLiteral("B1"));
}

// An editable box keeps the text typed in it; with its member gone, the
// chosen one shows nothing chosen.
TEST(MembersCombo, AnEditableBoxKeepsWhatWasTyped)
{
    TMembers stored{{QStringLiteral("Banners"), QStringLiteral("B1")}};
    TkvMembersCombo combo;
    combo.setEditable(true);
    combo.SetMembers([&] { return stored; });
    combo.setEditText(QStringLiteral("Ban"));
    stored.append({QStringLiteral("Flags"), QStringLiteral("F1")});
    combo.Refill();
    EXPECT_EQ(combo.currentText(), QStringLiteral("Ban"));
    EXPECT_EQ(combo.count(), 2);

    combo.setCurrentIndex(1);
    stored.removeLast();
    combo.Refill();
    EXPECT_TRUE(combo.Key().isEmpty());
    EXPECT_TRUE(combo.currentText().isEmpty());
}
