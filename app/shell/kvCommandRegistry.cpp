#include "kvCommandRegistry.h"

#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

TkvCommandRegistry::TkvCommandRegistry(QWidget* aOwner, TLevelSource aLevel, std::function<bool()> aCheckedOutCopy)
    : fOwner(aOwner)
    , fLevel(std::move(aLevel))
    , fCheckedOutCopy(std::move(aCheckedOutCopy))
{
}

QAction* TkvCommandRegistry::MakeCommand(const QString& aObjectName, const QString& aText, const QString& aHint)
{
    auto* action = new QAction(aText, fOwner);
    action->setObjectName(aObjectName);
    if (!aHint.isEmpty())
        action->setToolTip(aHint);
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, fOwner, [this, action] { Run(action); });
    fCommands.insert(aObjectName, action);
    fOrder << action;
    fRules.insert(action, TRule());
    return action;
}

QAction* TkvCommandRegistry::Command(const QString& aObjectName) const
{
    return fCommands.value(aObjectName);
}

TkvCommandRegistry::TRule* TkvCommandRegistry::RuleOf(const QString& aObjectName)
{
    QAction* action = Command(aObjectName);
    return action ? &fRules[action] : nullptr;
}

void TkvCommandRegistry::SetCommandHandler(const QString& aObjectName, std::function<void()> aHandler)
{
    QAction* action = Command(aObjectName);
    if (!action)
        return;
    action->setEnabled(bool(aHandler));
    if (aHandler && action->toolTip() == NotAvailableHint())
        action->setToolTip(QString());
    fRules[action].Handler = std::move(aHandler);
}

void TkvCommandRegistry::SetNotAvailable(const QString& aObjectName)
{
    QAction* action = Command(aObjectName);
    if (!action)
        return;
    fRules[action].Handler = {};
    action->setEnabled(false);
    action->setToolTip(NotAvailableHint());
}

void TkvCommandRegistry::SetCommandHint(const QString& aObjectName, const QString& aHint)
{
    if (QAction* action = Command(aObjectName))
        action->setToolTip(HintText(aHint));
}

void TkvCommandRegistry::SetLevel(const QString& aObjectName, TkvUserPermissionLevel aLevel)
{
    if (TRule* rule = RuleOf(aObjectName))
        rule->Level = aLevel;
}

void TkvCommandRegistry::SetGate(const QString& aObjectName, TGate aGate)
{
    if (TRule* rule = RuleOf(aObjectName))
        rule->Gate = std::move(aGate);
}

void TkvCommandRegistry::SetHiddenInCheckedOutCopy(const QString& aObjectName, bool aHidden)
{
    if (TRule* rule = RuleOf(aObjectName))
        rule->HiddenInCheckedOutCopy = aHidden;
}

void TkvCommandRegistry::SetStandardKey(const QString& aObjectName, QKeySequence::StandardKey aKey, QWidget* aWindow)
{
    QAction* action = Command(aObjectName);
    if (!action)
        return;
    action->setShortcuts(aKey);
    aWindow->addAction(action);
}

bool TkvCommandRegistry::CommandAllowed(const QString& aObjectName) const
{
    QAction* action = Command(aObjectName);
    if (!action)
        return false;
    const TRule rule = fRules.value(action);
    if (rule.Level > plGeneralUser) {
        const auto level = fLevel ? fLevel() : std::nullopt;
        if (!level || *level < rule.Level)
            return false;
    }
    return !(rule.HiddenInCheckedOutCopy && fCheckedOutCopy && fCheckedOutCopy());
}

void TkvCommandRegistry::ApplyLevel(TkvUserPermissionLevel aLevel)
{
    const bool checkedOut = fCheckedOutCopy && fCheckedOutCopy();
    for (auto it = fRules.cbegin(); it != fRules.cend(); ++it) {
        if (it->Level == plGeneralUser && !it->HiddenInCheckedOutCopy)
            continue;
        it.key()->setVisible(aLevel >= it->Level && !(checkedOut && it->HiddenInCheckedOutCopy));
    }
}

void TkvCommandRegistry::Run(QAction* aAction)
{
    kvRunGuarded([&] {
        // A copy: the handler may replace the rule while it runs.
        const TRule rule = fRules.value(aAction);
        if (!CommandAllowed(aAction->objectName())) {
            DialogService->ShowError(NoPermissionMessage());
            return;
        }
        if (rule.Gate && !rule.Gate())
            return;
        if (rule.Handler)
            rule.Handler();
    });
}

QString TkvCommandRegistry::HintText(const QString& aHint)
{
    QString caption;
    QString text = aHint;
    if (const qsizetype colon = aHint.indexOf(QLatin1Char(':')); colon >= 0) {
        caption = aHint.left(colon).trimmed();
        text = aHint.mid(colon + 1).trimmed().left(1000);
    }
    QString html = QStringLiteral("<table width=\"250\"><tr><td>");
    if (!caption.isEmpty())
        html += QStringLiteral("<b>") + caption.toHtmlEscaped() + QStringLiteral("</b><br/>");
    return html + text.toHtmlEscaped() + QStringLiteral("</td></tr></table>");
}

QString TkvCommandRegistry::NotAvailableHint()
{
    return QCoreApplication::translate("TMainForm", "Not available yet.");
}

QString TkvCommandRegistry::NoPermissionMessage()
{
    return QCoreApplication::translate("TMainForm", "You do not have permission to use this command.");
}
