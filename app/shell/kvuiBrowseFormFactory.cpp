#include "kvuiBrowseFormFactory.h"

#include "kvuiBrowseListsForm.h"
#include "loBrowseJobStatusFlagsForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

#include <memory>

TkvBrowseFormFactory* kvgBrowseFormFactory = nullptr;

TkvBrowseFormFactory::TkvBrowseFormFactory()
{
    RegisterBrowseFormClass([] { return kvNewForm<TBrowseJobStatusFlagsForm>(); },
                            QStringLiteral("JobStatusFlags"));
}

TkvBrowseFormFactory::~TkvBrowseFormFactory() = default;

void TkvBrowseFormFactory::RegisterBrowseFormClass(std::function<TBasicBrowseListForm*()> aFormClass,
                                                   const QString& aListName)
{
    if (FindFormClass(aListName))
        return;
    fMapList.push_back({std::move(aFormClass), aListName});
}

std::function<TBasicBrowseListForm*()> TkvBrowseFormFactory::FindFormClass(const QString& aListName) const
{
    for (const TkvBrowseFormFactoryMap& map : fMapList)
        if (map.ListName == aListName)
            return map.FormClass;
    return {};
}

bool TkvBrowseFormFactory::BringOpenBrowserToFront(const QString& aListName) const
{
    QMdiArea* area = TBasicChildForm::MainMdiArea();
    if (!area)
        return false;
    bool found = false;
    const QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* sub : children) {
        auto* browser = qobject_cast<TBasicBrowseListForm*>(sub->widget());
        if (browser && browser->ListName() == aListName) {
            area->setActiveSubWindow(sub);
            sub->raise();
            found = true;
        }
    }
    return found;
}

int TkvBrowseFormFactory::BrowseList(const QString& aListName, bool AModal)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool cursorSet = true;
    const auto restore = qScopeGuard([&] {
        if (cursorSet)
            QGuiApplication::restoreOverrideCursor();
    });
    if (BringOpenBrowserToFront(aListName))
        return 0;
    const auto make = FindFormClass(aListName);
    TBasicBrowseListForm* form = make ? make() : kvNewForm<TBrowseListsForm>();
    if (AModal) {
        // The browser is the factory's to free once it is closed.
        std::unique_ptr<TBasicBrowseListForm> owned(form);
        QGuiApplication::restoreOverrideCursor();
        cursorSet = false;
        return owned->GoModal(aListName);
    }
    form->GoModeless(aListName);
    return 0;
}
