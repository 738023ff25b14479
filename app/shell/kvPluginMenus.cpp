#include "kvPluginMenus.h"

#include "kvError.h"
#include "kvLists.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiMenuUtils.h"
#include "kvuiRibbon.h"
#include "qlboSystemSettings.h"

#include <QAction>
#include <QBitmap>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

// The hourly-rate wizard, which a checked-out copy hides.
const QLatin1String kHourlyRateWizardID("F6ECC4AA226249CBBDA35AB30C88B9A8");

// The category a plug-in category's entry stands for.
const char* const cCategoryProperty = "kvPluginCategory";

QMenu* NewRunTimeMenu(const char* aText, const QString& aObjectName, QWidget* aOwner)
{
    auto* menu = new QMenu(QCoreApplication::translate("TMainForm", aText), aOwner);
    menu->setObjectName(aObjectName);
    return menu;
}

} // namespace

TkvPluginMenus::TkvPluginMenus(QWidget* aOwner, TkvCommandRegistry& aCommands, TkvRibbon* aRibbon,
                               TkvCommandRegistry::TLevelSource aLevel, std::function<bool()> aCheckedOutCopy)
    : fOwner(aOwner)
    , fCommands(aCommands)
    , fRibbon(aRibbon)
    , fLevel(std::move(aLevel))
    , fCheckedOutCopy(std::move(aCheckedOutCopy))
    , fQuickQuoteMenu(NewRunTimeMenu("QuickQuote", QStringLiteral("QuickQuoteMenu"), aOwner))
    , fPluginItemsMenu(NewRunTimeMenu("Plugin items", QStringLiteral("PluginItemsMenu"), aOwner))
    , fReportsMenu(NewRunTimeMenu("Reports", QStringLiteral("ReportsMenu"), aOwner))
{
}

QMenu* TkvPluginMenus::CategoryIn(const QList<QAction*>& aActions, const QString& aCategory)
{
    QMenu* found = nullptr;
    for (QAction* action : aActions)
        if (action && action->menu() && action->property(cCategoryProperty).toString() == aCategory)
            found = action->menu();
    return found;
}

void TkvPluginMenus::MergePluginMenus()
{
    if (fMerged || !fSource)
        return;
    fMerged = true;
    const std::vector<TkvPluginMenuEntry> entries = fSource();
    TkvRibbonGroup* admin = fRibbon->Group(QStringLiteral("grpAdminTools"));
    for (int index = 0; index < int(entries.size()); ++index) {
        const TkvPluginMenuEntry& entry = entries.at(size_t(index));
        if (!entry.Shown)
            continue;
        // The menu the entry goes to; none: the Admin Tools group.
        QMenu* menu = nullptr;
        TkvUserPermissionLevel level = plGeneralUser;
        switch (entry.RootMenu) {
        case kvrmQuickQuote:
            menu = fQuickQuoteMenu;
            break;
        case kvrmManagement:
            level = plAdmin;
            break;
        case kvrmDebug:
            if (!fDebugMenu)
                continue;
            menu = fDebugMenu;
            level = plAdmin;
            break;
        default:
            continue;
        }
        if (!entry.Category.isEmpty()) {
            QList<QAction*> existing;
            if (menu)
                existing = menu->actions();
            else
                for (QToolButton* button : admin->Buttons())
                    existing << button->defaultAction();
            QMenu* category = CategoryIn(existing, entry.Category);
            if (!category) {
                category = new QMenu(entry.Category, fOwner);
                category->setObjectName(QStringLiteral("PluginCategory%1Menu").arg(index));
                auto* item = new QAction(entry.CategoryIcon, entry.Category, fOwner);
                item->setObjectName(QStringLiteral("PluginCategory%1").arg(index));
                item->setProperty(cCategoryProperty, entry.Category);
                item->setMenu(category);
                if (menu)
                    menu->addAction(item);
                else
                    admin->AddAction(item);
                if (entry.Category == QLatin1String("QuickBooks Link"))
                    fQBItem = item;
            }
            menu = category;
        }
        const QString name = QStringLiteral("acPlugin%1").arg(index);
        QAction* action = fCommands.MakeCommand(name, entry.Caption);
        action->setData(index);
        action->setIcon(entry.Icon);
        fCommands.SetLevel(name, level);
        if (entry.ID == kHourlyRateWizardID) {
            fHRWItem = action;
            fCommands.SetHiddenInCheckedOutCopy(name);
        }
        fCommands.SetCommandHandler(name, entry.Handler);
        if (menu)
            menu->addAction(action);
        else
            admin->AddAction(action);
    }
    SortMenuLinks(fQuickQuoteMenu);
    if (fDebugMenu)
        SortMenuLinks(fDebugMenu);
    fRibbon->FitPagesHeight();
}

void TkvPluginMenus::SortMenuLinks(QMenu* aMenu)
{
    QList<QAction*> taken;
    for (QAction* action : aMenu->actions())
        if (!(action->data().isValid() && action->data().toInt() == cFixedEntryTag))
            taken << action;
    for (QAction* action : taken)
        aMenu->removeAction(action);
    std::stable_sort(taken.begin(), taken.end(), [](const QAction* aLeft, const QAction* aRight) {
        return QString::compare(kvWithoutMnemonics(aLeft->text()), kvWithoutMnemonics(aRight->text()),
                                Qt::CaseInsensitive) < 0;
    });
    aMenu->addActions(taken);
}

void TkvPluginMenus::ApplyCheckedOutPluginItems()
{
    if (!SystemSettings)
        return;
    const bool checkedOut = fCheckedOutCopy && fCheckedOutCopy();
    for (QAction* item : {fQBItem.data(), fHRWItem.data()})
        if (item)
            item->setVisible(!checkedOut && (item != fHRWItem || fCommands.CommandAllowed(item->objectName())));
}

bool TkvPluginMenus::BuildItemsMenu()
{
    if (fItemsBuilt || !kvgListRegistry)
        return false;
    fItemsBuilt = true;
    const QString root = QStringLiteral("!Root");
    QStringList categories;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
        const QString category = kvgListRegistry->Lists(i)->Category();
        categories << (category.isEmpty() ? root : category);
    }
    categories.removeDuplicates();
    categories.sort(Qt::CaseInsensitive);
    QList<QMenu*> subMenus;
    for (const QString& category : categories) {
        QMenu* target = fPluginItemsMenu;
        if (category != root) {
            target = new QMenu(kvMenuText(category), fOwner);
            target->setObjectName(QStringLiteral("PluginItems_") + category);
            subMenus << target;
        }
        QStringList names;
        for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
            const TkvCachedList* list = kvgListRegistry->Lists(i);
            if (list->ShowInItemsMenu() && list->Category() == (category == root ? QString() : category))
                names << list->DisplayNamePlural();
        }
        names.removeDuplicates();
        names.sort(Qt::CaseInsensitive);
        for (const QString& plural : names) {
            const TkvCachedList* list = kvgListRegistry->FindListByDisplayName(plural);
            if (!list)
                continue;
            const QString listName = list->ListName();
            const QString command = QStringLiteral("acItemsList_") + listName;
            if (fCommands.Command(command))
                continue;
            QAction* action = fCommands.MakeCommand(command, kvMenuText(plural));
            fCommands.SetLevel(command, plManager);
            if (!list->MenuBitmap().isNull()) {
                QPixmap glyph = QPixmap::fromImage(list->MenuBitmap());
                const QImage image = list->MenuBitmap();
                glyph.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
                action->setIcon(QIcon(glyph));
            }
            fCommands.SetCommandHandler(command, [listName] {
                if (kvgBrowseFormFactory)
                    kvgBrowseFormFactory->BrowseList(listName, false);
            });
            target->addAction(action);
        }
    }
    for (QMenu* subMenu : subMenus) {
        if (subMenu->isEmpty())
            continue;
        fPluginItemsMenu->addMenu(subMenu)->setObjectName(subMenu->objectName() + QStringLiteral("Item"));
    }
    fCommands.Command(QStringLiteral("acPluginItems"))->setEnabled(!fPluginItemsMenu->isEmpty());
    return true;
}

void TkvPluginMenus::SetReportSource(TReportCaptions aCaptions, std::function<void(const QString&)> aShow)
{
    fReportCaptions = std::move(aCaptions);
    fShowReport = std::move(aShow);
    BuildReportsMenu();
}

void TkvPluginMenus::BuildReportsMenu()
{
    fReportsMenu->clear();
    QStringList captions;
    if (const auto level = fLevel(); level && fReportCaptions)
        captions = fReportCaptions(*level);
    captions.sort();
    for (const QString& caption : captions) {
        QAction* entry = kvAddNameEntry(fReportsMenu, caption);
        entry->setObjectName(QStringLiteral("Report: ") + caption);
        QObject::connect(entry, &QAction::triggered, fOwner, kvGuarded([this, entry] {
                             const QString report = kvEntryName(entry);
                             // The user may have changed since the menu was built.
                             const auto level = fLevel();
                             if (!level || !fReportCaptions || !fReportCaptions(*level).contains(report))
                                 throw EkvError(TkvCommandRegistry::NoPermissionMessage());
                             if (fShowReport)
                                 fShowReport(report);
                         }));
    }
    QAction* reports = fCommands.Command(QStringLiteral("acReports"));
    reports->setEnabled(!captions.isEmpty());
    reports->setToolTip(captions.isEmpty() ? TkvCommandRegistry::NotAvailableHint() : QString());
}
