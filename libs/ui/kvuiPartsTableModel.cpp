#include "kvuiPartsTableModel.h"

#include "Attribute.h"
#include "kvuiAttributeText.h"
#include "kvuiGuard.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

TkvPartsTableModel::TkvPartsTableModel(QObject* aParent)
    : QAbstractTableModel(aParent)
{
}

TkvPartsTableModel::~TkvPartsTableModel() = default;

void TkvPartsTableModel::SetContainer(TPersistentObject* aOwner, const QString& aAttributeName)
{
    beginResetModel();
    fOwner = aOwner;
    fContainer = aOwner ? aOwner->Attribute(aAttributeName) : nullptr;
    endResetModel();
    SetCurrentRow(rowCount() > 0 ? 0 : -1);
}

void TkvPartsTableModel::SetColumns(const QList<TkvColumn>& aColumns)
{
    beginResetModel();
    fColumns = aColumns;
    endResetModel();
}

TPersistentObject* TkvPartsTableModel::Item(int aRow) const
{
    return fContainer && aRow >= 0 && aRow < fContainer->Count() ? fContainer->Item(aRow) : nullptr;
}

int TkvPartsTableModel::RowOf(const TPersistentObject* aItem) const
{
    return fContainer ? fContainer->IndexOf(aItem) : -1;
}

int TkvPartsTableModel::Add(TPersistentObject* aItem)
{
    Insert(rowCount(), aItem);
    return rowCount() - 1;
}

void TkvPartsTableModel::Insert(int aRow, TPersistentObject* aItem)
{
    aRow = qBound(0, aRow, rowCount());
    beginInsertRows(QModelIndex(), aRow, aRow);
    fContainer->Insert(aRow, aItem);
    endInsertRows();
    fCurrentRow = -1;
    SetCurrentRow(aRow);
}

void TkvPartsTableModel::Remove(int aRow)
{
    if (aRow < 0 || aRow >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), aRow, aRow);
    fContainer->RemoveAt(aRow);
    endRemoveRows();
    const int current = fCurrentRow;
    fCurrentRow = -1;
    SetCurrentRow(current > aRow ? current - 1 : qMin(current, rowCount() - 1));
}

void TkvPartsTableModel::Exchange(int aRow1, int aRow2)
{
    if (aRow1 == aRow2 || aRow1 < 0 || aRow2 < 0 || aRow1 >= rowCount() || aRow2 >= rowCount())
        return;
    const int low = qMin(aRow1, aRow2), high = qMax(aRow1, aRow2);
    const TPersistentObjectRef lowItem(Item(low)), highItem(Item(high));
    fContainer->RemoveAt(high);
    fContainer->RemoveAt(low);
    fContainer->Insert(low, highItem.Get());
    fContainer->Insert(high, lowItem.Get());
    emit dataChanged(index(low, 0), index(low, columnCount() - 1));
    emit dataChanged(index(high, 0), index(high, columnCount() - 1));
    if (fCurrentRow == low || fCurrentRow == high)
        SetCurrentRow(fCurrentRow == low ? high : low);
}

void TkvPartsTableModel::SetCurrentRow(int aRow)
{
    if (aRow < -1 || aRow >= rowCount() || aRow == fCurrentRow)
        return;
    fCurrentRow = aRow;
    emit CurrentRowChanged(aRow);
}

void TkvPartsTableModel::AttachView(QAbstractItemView* aView)
{
    aView->setModel(this);
    connect(aView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kvGuarded([this](const QModelIndex& aCurrent) { SetCurrentRow(aCurrent.row()); }));
    connect(this, &TkvPartsTableModel::CurrentRowChanged, aView, [aView, this](int aRow) {
        if (aView->currentIndex().row() != aRow)
            aView->setCurrentIndex(index(aRow, qMax(0, aView->currentIndex().column())));
    });
    if (fCurrentRow >= 0)
        aView->setCurrentIndex(index(fCurrentRow, 0));
}

void TkvPartsTableModel::RefreshRow(int aRow)
{
    if (aRow >= 0 && aRow < rowCount())
        emit dataChanged(index(aRow, 0), index(aRow, columnCount() - 1));
}

void TkvPartsTableModel::Refresh()
{
    const int current = fCurrentRow;
    beginResetModel();
    endResetModel();
    fCurrentRow = -1;
    SetCurrentRow(qMin(current, rowCount() - 1));
}

int TkvPartsTableModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() || !fContainer ? 0 : fContainer->Count();
}

int TkvPartsTableModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : int(fColumns.size());
}

TAttribute* TkvPartsTableModel::CellAttribute(const QModelIndex& aIndex) const
{
    TPersistentObject* item = aIndex.isValid() ? Item(aIndex.row()) : nullptr;
    return item ? kvResolveAttribute(item, fColumns.at(aIndex.column()).Path) : nullptr;
}

QVariant TkvPartsTableModel::data(const QModelIndex& aIndex, int aRole) const
{
    const TAttribute* attribute = CellAttribute(aIndex);
    if (!attribute)
        return QVariant();
    const bool boolean = attribute->Kind() == TAttributeKind::Boolean;
    switch (aRole) {
    case Qt::DisplayRole:
        return boolean ? QVariant() : QVariant(kvAttributeText(attribute, fColumns.at(aIndex.column()).Format));
    case Qt::EditRole:
        return boolean ? QVariant(attribute->AsBoolean()) : QVariant(kvAttributeText(attribute));
    case Qt::CheckStateRole:
        return boolean ? QVariant(attribute->AsBoolean() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        switch (attribute->Kind()) {
        case TAttributeKind::Integer:
        case TAttributeKind::Float:
        case TAttributeKind::Currency: return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default: return QVariant();
        }
    default:
        return QVariant();
    }
}

bool TkvPartsTableModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    if (!(flags(aIndex) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    TAttribute* attribute = CellAttribute(aIndex);
    const bool written = kvRunGuarded([&] {
        if (attribute->Kind() == TAttributeKind::Boolean)
            attribute->SetAsBoolean(aRole == Qt::CheckStateRole ? aValue.toInt() == Qt::Checked : aValue.toBool());
        else
            kvSetAttributeText(attribute, aValue.toString());
    });
    // A change of one value may change others of the item (a total).
    RefreshRow(aIndex.row());
    return written;
}

Qt::ItemFlags TkvPartsTableModel::flags(const QModelIndex& aIndex) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(aIndex);
    const TAttribute* attribute = CellAttribute(aIndex);
    if (!attribute || fReadOnly || !fColumns.at(aIndex.column()).Editable)
        return result;
    return result | (attribute->Kind() == TAttributeKind::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant TkvPartsTableModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole && aSection >= 0 && aSection < fColumns.size())
        return fColumns.at(aSection).Caption;
    return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
}
