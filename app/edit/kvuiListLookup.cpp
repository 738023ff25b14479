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
    MemTable members = *fList->CreateDataSet();
    if (Accept)
        for (qint32 row = members.RowCount() - 1; row >= 0; --row)
            if (!Accept(members.Value(row, QStringLiteral("ID")).toString()))
                members.RemoveRow(row);
    return members;
}

QVariantList TkvCachedListSource::Member(const QString& aId) const
{
    if (fList->CachedValue(aId, QStringLiteral("ID")).isNull() || (Accept && !Accept(aId)))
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

void TkvListLookup::SetFilter(std::function<bool(const QString& aId)> aAccept)
{
    fSource->Accept = std::move(aAccept);
    if (!fCombo)
        return;
    const QString key = fCombo->Key();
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
