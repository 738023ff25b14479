#include "kvContactPreviewModel.h"

TContactPreviewModel::TContactPreviewModel(TkvContactConduit2* aConduit, QObject* aParent)
    : QAbstractTableModel(aParent)
    , fConduit(aConduit)
{
}

void TContactPreviewModel::BeginRebuild()
{
    if (fRebuilding)
        return;
    fRebuilding = true;
    beginResetModel();
}

void TContactPreviewModel::EndRebuild()
{
    if (!fRebuilding)
        return;
    fRebuilding = false;
    endResetModel();
}

void TContactPreviewModel::ChecksChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

int TContactPreviewModel::rowCount(const QModelIndex& aParent) const
{
    if (aParent.isValid() || fRebuilding)
        return 0;
    return fConduit->GetMemTable().RowCount();
}

int TContactPreviewModel::columnCount(const QModelIndex& aParent) const
{
    if (aParent.isValid() || fRebuilding)
        return 0;
    return fConduit->GetMemTable().ColumnCount();
}

QVariant TContactPreviewModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!checkIndex(aIndex, CheckIndexOption::IndexIsValid))
        return {};
    if (aIndex.column() == 0)
        return aRole == Qt::CheckStateRole ? QVariant(fConduit->Checked(aIndex.row()) ? Qt::Checked : Qt::Unchecked)
                                           : QVariant();
    if (aRole == Qt::DisplayRole || aRole == Qt::ToolTipRole)
        return fConduit->GetMemTable().Value(aIndex.row(), aIndex.column());
    return {};
}

bool TContactPreviewModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    if (!checkIndex(aIndex, CheckIndexOption::IndexIsValid) || aIndex.column() != 0 || aRole != Qt::CheckStateRole)
        return false;
    const bool checked = aValue.value<Qt::CheckState>() == Qt::Checked;
    if (checked == fConduit->Checked(aIndex.row()))
        return true;
    fConduit->SetChecked(aIndex.row(), checked);
    emit dataChanged(aIndex, aIndex, {Qt::CheckStateRole});
    emit CheckChanged(checked);
    return true;
}

Qt::ItemFlags TContactPreviewModel::flags(const QModelIndex& aIndex) const
{
    if (!aIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (aIndex.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TContactPreviewModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aRole != Qt::DisplayRole)
        return {};
    if (aOrientation == Qt::Vertical)
        return aSection + 1;
    if (aSection < 0 || aSection >= columnCount())
        return {};
    return fConduit->GetMemTable().ColumnName(aSection);
}
