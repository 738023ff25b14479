#include "kvuiBasicBrowseListForm.h"

#include "kvLists.h"

TBasicBrowseListForm::TBasicBrowseListForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
}

int TBasicBrowseListForm::GoModal(const QString& aListName)
{
    fListName = aListName;
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TBasicBrowseListForm::GoModeless(const QString& aListName)
{
    fListName = aListName;
    TBasicChildForm::GoModeless(poDefaultPosOnly, true);
}

void TBasicBrowseListForm::InitializeDefaults()
{
    fSharedList = kvgListRegistry ? kvgListRegistry->ShareList(fListName) : nullptr;
    fCachedList = fSharedList.get();
    TBasicChildForm::InitializeDefaults();
}
