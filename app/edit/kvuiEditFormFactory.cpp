#include "kvuiEditFormFactory.h"

#include "PersistentModel.h"
#include "kvAssert.h"
#include "kvuiBasicEditListObjectForm.h"
#include "qlboListMember.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

#include <memory>

qint32 TEditFormFactory::EditItem(TQLboObject* AObject, bool AModelessForm)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (TBasicEditForm* open = FindOpenEditForm(AObject)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            sub->showNormal();
        }
        open->raise();
        open->activateWindow();
        return 0;
    }
    if (AModelessForm) {
        TBasicEditForm* form = CreateEditForm(AObject);
        restore.dismiss();
        QApplication::restoreOverrideCursor();
        form->GoModeless(AObject);
        return 0;
    }
    std::unique_ptr<TBasicEditForm> form(CreateEditForm(AObject));
    restore.dismiss();
    QApplication::restoreOverrideCursor();
    return form->GoModal(AObject);
}

void TEditFormFactory::RegisterEditFormClass(const TQLEditFormClass& AFormClass, const QString& AObjectClass)
{
    FMapList.push_back({AFormClass, AObjectClass});
}

const TQLEditFormClass* TEditFormFactory::GetEditFormClass(TQLboObject* AObject) const
{
    if (!AObject)
        return nullptr;
    const QString className = AObject->ClassName();
    for (auto it = FMapList.rbegin(); it != FMapList.rend(); ++it)
        if (it->ObjectClass == className)
            return &it->FormClass;
    return nullptr;
}

TBasicEditForm* TEditFormFactory::FindOpenEditForm(TQLboObject* AObject) const
{
    const TQLEditFormClass* formClass = GetEditFormClass(AObject);
    if (!formClass)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<TBasicEditForm*> forms = top->findChildren<TBasicEditForm*>();
        if (auto* form = qobject_cast<TBasicEditForm*>(top))
            forms.prepend(form);
        for (TBasicEditForm* form : forms)
            if (form->metaObject() == formClass->MetaObject && form->eObject() == AObject && form->isVisible())
                return form;
    }
    return nullptr;
}

bool TEditFormFactory::ItemIsBeingEdited(TQLboObject* AObject) const
{
    return FindOpenEditForm(AObject) != nullptr;
}

TBasicEditForm* TEditFormFactory::CreateEditForm(TQLboObject* AObject) const
{
    kvAssert(AObject != nullptr, QStringLiteral("Attempted to get Edit Form for nothing"));
    const TQLEditFormClass* chosen = nullptr;
    for (const TEditFormFactoryMap& map : FMapList)
        if (AObject->IsA(map.ObjectClass))
            chosen = &map.FormClass;
    TBasicEditForm* form = nullptr;
    if (chosen && chosen->Create)
        form = dynamic_cast<TBasicEditForm*>(chosen->Create());
    else if (dynamic_cast<TQLboListMember*>(AObject))
        form = new TBasicEditListObjectForm;
    kvAssert(form != nullptr, QStringLiteral("Attempted to get Edit Form for ") + AObject->ClassName() + QStringLiteral("; ")
                                  + QStringLiteral("Edit form not registered!"));
    form->Created();
    return form;
}

void kvuiEditFormFactoryInitialize()
{
    if (!EditFormFactory)
        EditFormFactory = TkvIntfPtr<IQLEditFormFactory>(new TEditFormFactory);
}

void kvuiEditFormFactoryFinalize()
{
    EditFormFactory = nullptr;
}
