#pragma once

// The commands of a window and the rules that guard them. Every command is
// a QAction with a stable object name, made disabled; giving it a handler
// enables it. Running a command checks, in this order, the lowest
// permission level that may run it, whether a checked-out copy hides it,
// and the window's own gate (single-user mode, closing every child window);
// only then the handler runs, inside the error guard. Hiding a command by
// level is for the eye only: the check at run time is the right.

#include "kvTypes.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QWidget;

class TkvCommandRegistry
{
public:
    // The logged-in user's level; none while nobody is logged in.
    using TLevelSource = std::function<std::optional<TkvUserPermissionLevel>()>;
    using TGate = std::function<bool()>;

    // The commands are children of aOwner. aCheckedOutCopy says whether the
    // database logged in to is a checked-out copy.
    TkvCommandRegistry(QWidget* aOwner, TLevelSource aLevel, std::function<bool()> aCheckedOutCopy);
    // The commands' triggers hold the registry.
    TkvCommandRegistry(const TkvCommandRegistry&) = delete;
    TkvCommandRegistry& operator=(const TkvCommandRegistry&) = delete;

    // A new command, disabled until it has a handler.
    QAction* MakeCommand(const QString& aObjectName, const QString& aText, const QString& aHint = QString());
    // Null when there is none.
    QAction* Command(const QString& aObjectName) const;
    // In the order they were made.
    const QList<QAction*>& Commands() const { return fOrder; }

    // Gives a command its work and enables it; an empty handler disables it.
    void SetCommandHandler(const QString& aObjectName, std::function<void()> aHandler);
    // A command whose window the program does not have yet: present,
    // disabled, and saying so.
    void SetNotAvailable(const QString& aObjectName);
    void SetCommandHint(const QString& aObjectName, const QString& aHint);
    // The lowest level that may run the command (default: anybody).
    void SetLevel(const QString& aObjectName, TkvUserPermissionLevel aLevel);
    // The window's rule, run before the handler; false stops the command.
    void SetGate(const QString& aObjectName, TGate aGate);
    void SetHiddenInCheckedOutCopy(const QString& aObjectName, bool aHidden = true);
    // The platform's standard key of a command, answered wherever the focus
    // is in aWindow.
    void SetStandardKey(const QString& aObjectName, QKeySequence::StandardKey aKey, QWidget* aWindow);

    // Whether the logged-in user may run the command now.
    bool CommandAllowed(const QString& aObjectName) const;
    // Shows the commands that carry a level or the checked-out rule to a
    // user of aLevel, hides the others.
    void ApplyLevel(TkvUserPermissionLevel aLevel);
    // What a trigger of the command does.
    void Run(QAction* aAction);

    // The rich text of a hint: "caption: text" shows the caption in bold
    // above the text (at most 1000 characters), in at most 250 pixels.
    static QString HintText(const QString& aHint);
    static QString NotAvailableHint();
    // The message a command gives when the user may not run it.
    static QString NoPermissionMessage();

private:
    struct TRule
    {
        TkvUserPermissionLevel Level = plGeneralUser;
        TGate Gate;
        std::function<void()> Handler;
        bool HiddenInCheckedOutCopy = false;
    };
    TRule* RuleOf(const QString& aObjectName);

    QWidget* fOwner;
    TLevelSource fLevel;
    std::function<bool()> fCheckedOutCopy;
    QHash<QString, QAction*> fCommands;
    QHash<QAction*, TRule> fRules;
    QList<QAction*> fOrder;
};
