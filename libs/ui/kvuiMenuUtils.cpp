/*
 * Builds menus one entry at a time, in two kinds. kvAddItemToMenu makes an item with an optional
 * click handler, placed in the menu itself or in a submenu that is found or made by its caption.
 * kvAddNameEntry makes an entry without a handler, whose name travels in the action's data:
 * kvSetEntryName writes it and kvEntryName reads it back.
 */
#include "kvuiMenuUtils.h"

#include "kvAssert.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"

#include <QAction>
#include <QMenu>

void kvAddSeparatorToMenu(QMenu* aMenu)
{
    kvAssert(aMenu != nullptr, "kvAddSeparatorToMenu needs a menu.");
    aMenu->addSeparator();
}

QAction* kvAddItemToMenu(const QString& aCaption, const QString& aParentCaption, std::function<void()> aOnClick,
                         QMenu* aMenu, int aImageIndex, bool aEnabled, bool aBarBreak)
{
    kvAssert(aMenu != nullptr, "kvAddItemToMenu needs a menu.");
    QMenu* target = aMenu;
    if (!aParentCaption.isEmpty()) {
        target = nullptr;
        for (QAction* action : aMenu->actions()) {
            // Texts are compared exactly, mnemonic marks included: "&File" does not match "File".
            if (action->isSeparator() || action->text() != aParentCaption)
                continue;
            // The first item of that caption holds the new one, even when
            // it was added as a plain item: it then opens a submenu.
            target = action->menu<QMenu*>();
            if (!target) {
                target = new QMenu(aParentCaption, aMenu);
                action->setMenu(target);
            }
            break;
        }
        if (!target)
            target = aMenu->addMenu(aParentCaption);
    }
    // An empty menu gets no separator above its first item.
    if (aBarBreak && !target->actions().isEmpty())
        target->addSeparator();
    QAction* item = target->addAction(aCaption);
    item->setEnabled(aEnabled);
    item->setProperty("ImageIndex", aImageIndex);
    // The item is also the connection's context, so the handler lives no longer than the item.
    if (aOnClick)
        QObject::connect(item, &QAction::triggered, item, kvGuarded([onClick = std::move(aOnClick)] { onClick(); }));
    return item;
}

QAction* kvAddNameEntry(QMenu* aMenu, const QString& aName)
{
    kvAssert(aMenu != nullptr, "kvAddNameEntry needs a menu.");
    auto* entry = new QAction(aMenu);
    kvSetEntryName(entry, aName);
    aMenu->addAction(entry);
    return entry;
}

QString kvEntryName(const QAction* aEntry)
{
    return aEntry ? aEntry->data().toString() : QString();
}

void kvSetEntryName(QAction* aEntry, const QString& aName)
{
    // Text and data are set together, so that the name shown and the name carried stay the same.
    aEntry->setText(kvMenuText(aName));
    aEntry->setData(aName);
}
