#include "kvuiListLookup.h"

#include "PersistentModel.h"
#include "kvError.h"
#include "kvLists.h"
#include "kvuiGuard.h"
#include "kvuiListObjectNotInListDialog.h"
#include "kvuiLookupCombo.h"
#include "kvuiModalResult.h"
#include "qlboListMember.h"

#include <QStandardItemModel>

bool TkvCachedListSource::HoldsClass(const QString& aClassName) const
{
    return TPersistentModel::Live()->IsA(aClassName, fList->InstantObjectClassName());
}

MemTable TkvCachedListSource::Members() const
{
    if (!fList->IsLoaded())
        fList->Refresh(true);
    return *fList->CreateDataSet();
}

QVariantList TkvCachedListSource::Member(const QString& aId) const
{
    if (fList->CachedValue(aId, QStringLiteral("ID")).isNull())
        return {};
    QVariantList values;
    for (const QString& column : fList->CacheColumns())
        values << fList->CachedValue(aId, column);
    return values;
}

TkvListLookup::TkvListLookup(QObject* aOwner, TkvLookupCombo* aCombo, const QString& aListName, bool aQuickAddOK)
    : QObject(aOwner)
    , fCombo(aCombo)
    , fList(kvgListRegistry ? kvgListRegistry->FindList(aListName) : nullptr)
    , fQuickAddOK(aQuickAddOK)
{
    if (!fList)
        throw EkvError(QStringLiteral("The list %1 is not registered.").arg(aListName));
    fSource = std::make_unique<TkvCachedListSource>(fList);
    fModel = new TkvListModel(fSource.get(), this);
    aCombo->SetList(fModel, fModel->ColumnIndex(QStringLiteral("UniqueListName")),
                    fModel->ColumnIndex(QStringLiteral("ID")), fModel->ColumnIndex(QStringLiteral("Class")));
    connect(aCombo, &TkvLookupCombo::NotInList, this, [this](const QString& aText) { NotInList(aText); });
}

TkvListLookup::~TkvListLookup()
{
    if (fCombo)
        fCombo->setModel(new QStandardItemModel(fCombo));
    delete fModel;
}

void TkvListLookup::Reload()
{
    if (!fCombo)
        return;
    const QString key = fCombo->Key();
    fList->Refresh(false, 45);
    fModel->Reload();
    fCombo->SetKey(key);
}

void TkvListLookup::NotInList(const QString& aText)
{
    if (!fCombo)
        return;
    TObjectRef<TQLboListMember> member;
    if (MakeTemplate)
        member = TObjectRef<TQLboListMember>::Adopt(MakeTemplate(aText));
    int result = mrCancel;
    {
        TListObjectNotInListDialog dialog;
        if (member)
            result = dialog.GoModal(member.Get(), fQuickAddOK);
        else
            result = dialog.GoModal(aText, fList->ListName(), fQuickAddOK);
    }
    if (result == mrOk) {
        Reload();
        const int row = fCombo->FindName(aText);
        if (row >= 0)
            fCombo->SetKey(fModel->index(row, fModel->ColumnIndex(QStringLiteral("ID"))).data(Qt::EditRole).toString());
        return;
    }
    fCombo->Revert();
    fCombo->setFocus(Qt::OtherFocusReason);
    throw EkvSilentAbort();
}
