#include "kvuiListModel.h"

#include "kvEvents.h"

TkvListModel::TkvListModel(const IkvListSource* aSource, QObject* aParent)
    : TkvMemTableModel(aParent)
    , fSource(aSource)
    , fObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& e) { ObserveEvent(e); }))
{
    Reload();
}

TkvListModel::~TkvListModel() = default;

void TkvListModel::Reload()
{
    SetTable(fSource->Members());
}

void TkvListModel::MemberChanged(const QString& aId)
{
    const QVariantList values = fSource->Member(aId);
    if (values.isEmpty())
        RemoveKey(aId);
    else
        StoreRow(values);
}

void TkvListModel::ObserveEvent(const TkvEvent& aEvent)
{
    const TkvInstantObjectInfo& info = aEvent.InstantObjectInfo();
    switch (aEvent.Code()) {
    case kvecObjectStored:
        if (fSource->HoldsClass(info.InstantClassName))
            MemberChanged(info.InstantID);
        break;
    case kvecObjectDisposed:
        if (fSource->HoldsClass(info.InstantClassName))
            RemoveKey(info.InstantID);
        break;
    default:
        break;
    }
}

TkvMemTableListSource::TkvMemTableListSource(const MemTable* aTable, const QString& aClassName,
                                             const QString& aKeyColumn)
    : fTable(aTable)
    , fClassName(aClassName)
    , fKeyColumn(aKeyColumn)
{
}

QVariantList TkvMemTableListSource::Member(const QString& aId) const
{
    const qint32 row = fTable->Locate(fKeyColumn, aId);
    return row < 0 ? QVariantList() : fTable->RowValues(row);
}
