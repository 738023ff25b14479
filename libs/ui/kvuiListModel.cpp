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

qint32 TkvMemTableListSource::RowOf(const QString& aId) const
{
    const qint32 column = fTable->ColumnIndex(fKeyColumn);
    if (column < 0)
        return -1;
    const auto holds = [&](qint32 aRow) {
        return aRow >= 0 && aRow < fTable->RowCount() && fTable->Value(aRow, column).toString() == aId;
    };
    const qint32 known = fRows.value(aId, -1);
    if (holds(known))
        return known;
    fRows.clear();
    for (qint32 r = 0; r < fTable->RowCount(); ++r)
        fRows.insert(fTable->Value(r, column).toString(), r);
    return fRows.value(aId, -1);
}

QVariantList TkvMemTableListSource::Member(const QString& aId) const
{
    const qint32 row = RowOf(aId);
    return row < 0 ? QVariantList() : fTable->RowValues(row);
}
