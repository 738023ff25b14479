// The connection module's questions in the program: each through the
// dialog service with its own buttons, and the answer passed back.
#include "UiTestSupport.h"
#include "kvShellDatabaseHost.h"
#include "kvuiDialogScript.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ShellDatabaseHostTest, AsksThroughTheDialogServiceAndPassesTheAnswerBack)
{
    TkvShellDatabaseHost host;
    TkvDialogScript script;
    script.Expect(QStringLiteral("Build it?"), mrOk).Expect(QStringLiteral("Build it?"), mrCancel);
    EXPECT_TRUE(host.Confirm(QStringLiteral("Build it?")));
    EXPECT_FALSE(host.Confirm(QStringLiteral("Build it?")));
    script.Expect(QStringLiteral("Upgrade?"), mrYes).Expect(QStringLiteral("Upgrade?"), mrNo);
    EXPECT_TRUE(host.AskYesNo(QStringLiteral("Upgrade?")));
    EXPECT_FALSE(host.AskYesNo(QStringLiteral("Upgrade?")));
    script.Expect(QStringLiteral("The folder cannot be written."), mrOk);
    host.ShowError(QStringLiteral("The folder cannot be written."));
    ASSERT_EQ(script.Prompts().size(), 5);
    EXPECT_EQ(script.Prompts().at(0).Buttons, TMsgDlgButtons(mbOK | mbCancel));
    EXPECT_EQ(script.Prompts().at(2).Buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(script.Prompts().at(4).Type, mtError);
}

TEST(ShellDatabaseHostTest, TerminatingQuitsTheEventLoopOnceItRuns)
{
    TkvShellDatabaseHost host;
    host.TerminateApplication();
    bool timedOut = false;
    QTimer guard; // gone with the test, so it cannot end a later loop
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

} // namespace
