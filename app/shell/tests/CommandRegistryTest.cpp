// The command registry on its own: which level may run a command, the
// checked-out copy, the gates, and the commands that have no window yet.
#include "kvCommandRegistry.h"
#include "kvError.h"
#include "kvuiDialogScript.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

class CommandRegistryTest : public ::testing::Test
{
protected:
    CommandRegistryTest()
        : fCommands(&fWindow, [this] { return fLevel; }, [this] { return fCheckedOut; })
    {
    }

    QAction* Make(const char* aName, TkvUserPermissionLevel aLevel = plGeneralUser)
    {
        QAction* action = fCommands.MakeCommand(QString::fromLatin1(aName), QString::fromLatin1(aName));
        fCommands.SetLevel(action->objectName(), aLevel);
        fCommands.SetCommandHandler(action->objectName(), [this] { ++fRan; });
        return action;
    }

    QWidget fWindow;
    std::optional<TkvUserPermissionLevel> fLevel;
    bool fCheckedOut = false;
    int fRan = 0;
    TkvCommandRegistry fCommands;
};

TEST_F(CommandRegistryTest, TheLevelAndTheCheckedOutCopyDecideWhoMayRun)
{
    struct TCase
    {
        TkvUserPermissionLevel Rule;
        bool HiddenInCopy;
        std::optional<TkvUserPermissionLevel> User;
        bool CheckedOut;
        bool Allowed;
    };
    const TCase cases[] = {
        {plGeneralUser, false, std::nullopt, false, true}, // anybody, even before a login
        {plManager, false, std::nullopt, false, false},    // a level needs a login
        {plManager, false, plGeneralUser, false, false},
        {plManager, false, plManager, false, true},
        {plManager, false, plAdmin, false, true},
        {plAdmin, false, plManager, false, false},
        {plAdmin, true, plAdmin, false, true},
        {plAdmin, true, plAdmin, true, false}, // the copy hides it from administrators too
        {plGeneralUser, true, plGeneralUser, true, false},
        {plManager, false, plManager, true, true}, // the copy hides only what says so
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << int(c.Rule) << ", copy rule " << c.HiddenInCopy << ", user "
                                        << (c.User ? int(*c.User) : -1) << ", checked out " << c.CheckedOut);
        QWidget window;
        TkvCommandRegistry commands(&window, [&c] { return c.User; }, [&c] { return c.CheckedOut; });
        QAction* action = commands.MakeCommand(QStringLiteral("acRuled"), QStringLiteral("Ruled"));
        commands.SetLevel(action->objectName(), c.Rule);
        commands.SetHiddenInCheckedOutCopy(action->objectName(), c.HiddenInCopy);
        int ran = 0;
        commands.SetCommandHandler(action->objectName(), [&ran] { ++ran; });
        EXPECT_EQ(commands.CommandAllowed(QStringLiteral("acRuled")), c.Allowed);

        // What is allowed runs; what is not is refused out loud, whether the
        // command shows or not.
        TkvDialogScript script;
        if (!c.Allowed)
            script.Expect(TkvCommandRegistry::NoPermissionMessage(), mrOk);
        action->trigger();
        EXPECT_EQ(ran, c.Allowed ? 1 : 0);
        EXPECT_EQ(script.Pending(), 0);

        // A logged-in user sees what the same rules allow.
        if (c.User) {
            commands.ApplyLevel(*c.User);
            EXPECT_EQ(action->isVisible(), c.Allowed);
        }
    }
    EXPECT_FALSE(fCommands.CommandAllowed(QStringLiteral("acUnknown")));
}

TEST_F(CommandRegistryTest, ApplyingALevelLeavesTheCommandsForAnybodyAlone)
{
    QAction* anybody = Make("acAnybody");
    QAction* manager = Make("acManager", plManager);
    anybody->setVisible(false); // hidden by the window for a reason of its own
    fCommands.ApplyLevel(plGeneralUser);
    EXPECT_FALSE(anybody->isVisible());
    EXPECT_FALSE(manager->isVisible());
    fCommands.ApplyLevel(plAdmin);
    EXPECT_FALSE(anybody->isVisible());
    EXPECT_TRUE(manager->isVisible());
}

TEST_F(CommandRegistryTest, AGateRunsAfterThePermissionCheckAndBeforeTheHandler)
{
    QAction* action = Make("acGated", plManager);
    int asked = 0;
    bool open = false;
    fCommands.SetGate(action->objectName(), [&] {
        ++asked;
        EXPECT_EQ(fRan, 0);
        return open;
    });
    fLevel = plGeneralUser;
    {
        TkvDialogScript script;
        script.Expect(TkvCommandRegistry::NoPermissionMessage(), mrOk);
        action->trigger();
    }
    EXPECT_EQ(asked, 0) << "a refused user is not asked the window's questions";
    fLevel = plManager;
    action->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fRan, 0) << "a closed gate stops the command";
    open = true;
    fCommands.SetGate(action->objectName(), [&] {
        ++asked;
        return open;
    });
    action->trigger();
    EXPECT_EQ(fRan, 1);
}

TEST_F(CommandRegistryTest, AnErrorOfTheHandlerIsShownAndTheCommandStaysUsable)
{
    QAction* action = fCommands.MakeCommand(QStringLiteral("acFails"), QStringLiteral("Fails"));
    int calls = 0;
    fCommands.SetCommandHandler(action->objectName(), [&] {
        if (++calls == 1)
            throw EkvError(QStringLiteral("The printer is out of paper."));
    });
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("The printer is out of paper."), mrOk);
        action->trigger();
        EXPECT_EQ(script.Pending(), 0);
    }
    action->trigger();
    EXPECT_EQ(calls, 2);
}

TEST_F(CommandRegistryTest, ACommandWithoutItsWindowSaysSoUntilItGetsOne)
{
    QAction* action = fCommands.MakeCommand(QStringLiteral("acLater"), QStringLiteral("Later"));
    EXPECT_FALSE(action->isEnabled()) << "made disabled";
    fCommands.SetCommandHandler(action->objectName(), [this] { ++fRan; });
    EXPECT_TRUE(action->isEnabled());
    fCommands.SetNotAvailable(action->objectName());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->toolTip(), TkvCommandRegistry::NotAvailableHint());
    fCommands.Run(action); // reached anyway: the old handler is gone
    EXPECT_EQ(fRan, 0);

    fCommands.SetCommandHandler(action->objectName(), [this] { ++fRan; });
    EXPECT_TRUE(action->isEnabled());
    EXPECT_NE(action->toolTip(), TkvCommandRegistry::NotAvailableHint()) << "no longer said to be missing";
    fCommands.Run(action);
    EXPECT_EQ(fRan, 1);

    // A hint of its own survives a new handler; an empty handler disables.
    fCommands.SetCommandHint(action->objectName(), QStringLiteral("Later: Comes later."));
    fCommands.SetCommandHandler(action->objectName(), [this] { ++fRan; });
    EXPECT_EQ(action->toolTip(), TkvCommandRegistry::HintText(QStringLiteral("Later: Comes later.")));
    fCommands.SetCommandHandler(action->objectName(), {});
    EXPECT_FALSE(action->isEnabled());
    // Unknown names are ignored.
    fCommands.SetCommandHandler(QStringLiteral("acUnknown"), [] {});
    fCommands.SetNotAvailable(QStringLiteral("acUnknown"));
    EXPECT_EQ(fCommands.Command(QStringLiteral("acUnknown")), nullptr);
}

TEST_F(CommandRegistryTest, AStandardKeyWorksWhereverTheFocusIsInTheWindow)
{
    QAction* action = Make("acOpen");
    fCommands.SetStandardKey(action->objectName(), QKeySequence::Open, &fWindow);
    EXPECT_EQ(action->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
    EXPECT_TRUE(fWindow.actions().contains(action));
}

} // namespace
