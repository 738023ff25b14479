#include "kvuiSortFilterProxyModel.h"

#include "kvCurrency.h"
#include "kvuiMemTableModel.h"

#include <QDateTime>

TkvSortFilterProxyModel::TkvSortFilterProxyModel(QObject* aParent)
    : QSortFilterProxyModel(aParent)
{
    setDynamicSortFilter(true);
    setSortRole(TkvMemTableModel::RawValueRole);
    setFilterRole(TkvMemTableModel::RawValueRole);
}

void TkvSortFilterProxyModel::SetFilterText(const QString& aText, const QList<int>& aColumns)
{
    fText = aText;
    fTextColumns = aColumns;
    invalidateRowsFilter();
}

void TkvSortFilterProxyModel::SetActiveOnly(bool aActiveOnly, int aColumn)
{
    fActiveColumn = aActiveOnly ? aColumn : -1;
    invalidateRowsFilter();
}

int TkvSortFilterProxyModel::Compare(const QVariant& aLeft, const QVariant& aRight)
{
    const int type = aLeft.userType();
    if (aLeft.isNull() || aRight.isNull())
        return aLeft.isNull() == aRight.isNull() ? 0 : (aLeft.isNull() ? -1 : 1);
    if (type == aRight.userType()) {
        if (type == QMetaType::QString)
            return QString::compare(aLeft.toString(), aRight.toString(), Qt::CaseInsensitive);
        if (type == qMetaTypeId<Currency>()) {
            const qint64 l = aLeft.value<Currency>().Raw(), r = aRight.value<Currency>().Raw();
            return l < r ? -1 : (l > r ? 1 : 0);
        }
    }
    const QPartialOrdering order = QVariant::compare(aLeft, aRight);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return QString::compare(aLeft.toString(), aRight.toString(), Qt::CaseInsensitive);
}

bool TkvSortFilterProxyModel::lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const
{
    return Compare(aLeft.data(sortRole()), aRight.data(sortRole())) < 0;
}

bool TkvSortFilterProxyModel::filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (fActiveColumn >= 0 && !source->index(aSourceRow, fActiveColumn, aSourceParent).data(filterRole()).toBool())
        return false;
    if (fText.isEmpty())
        return true;
    const auto contains = [&](int aColumn) {
        return source->index(aSourceRow, aColumn, aSourceParent)
            .data(filterRole())
            .toString()
            .contains(fText, Qt::CaseInsensitive);
    };
    if (fTextColumns.isEmpty()) {
        for (int c = 0; c < source->columnCount(aSourceParent); ++c)
            if (contains(c))
                return true;
        return false;
    }
    for (int c : fTextColumns)
        if (contains(c))
            return true;
    return false;
}
