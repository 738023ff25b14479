// The ribbon's groups: a command added to a group after the others (a
// plug-in's) takes its place in the tab order beside the group's buttons.
#include "kvuiRibbon.h"

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(Ribbon, ALateCommandFollowsItsGroupInTheTabOrder)
{
    TkvRibbon ribbon;
    const int tab = ribbon.AddTab(QStringLiteral("tabManage"), QStringLiteral("Configure And Manage"));
    TkvRibbonGroup* admin = ribbon.AddGroup(tab, QStringLiteral("grpAdmin"), QStringLiteral("Admin Tools"));
    TkvRibbonGroup* user = ribbon.AddGroup(tab, QStringLiteral("grpUser"), QStringLiteral("User Tools"));
    QAction settings(QStringLiteral("System Settings"));
    QAction backup(QStringLiteral("Backup"));
    QAction wizard(QStringLiteral("Hourly Rate Wizard"));
    QToolButton* first = admin->AddAction(&settings);
    QToolButton* other = user->AddAction(&backup);
    QToolButton* late = admin->AddAction(&wizard);
    EXPECT_EQ(first->nextInFocusChain(), late);
    EXPECT_EQ(late->nextInFocusChain(), other);
}
