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

void TkvSortFilterProxyModel::setSourceModel(QAbstractItemModel* aSource)
{
    if (sourceModel())
        sourceModel()->disconnect(this);
    DropKeys();
    // Connected before the base class connects its own handlers, so that
    // the keys are current when it places a changed or new row.
    if (aSource) {
        connect(aSource, &QAbstractItemModel::dataChanged, this, &TkvSortFilterProxyModel::SourceDataChanged);
        connect(aSource, &QAbstractItemModel::rowsInserted, this, &TkvSortFilterProxyModel::SourceRowsInserted);
        connect(aSource, &QAbstractItemModel::rowsRemoved, this, &TkvSortFilterProxyModel::SourceRowsRemoved);
        connect(aSource, &QAbstractItemModel::modelAboutToBeReset, this, &TkvSortFilterProxyModel::DropKeys);
        connect(aSource, &QAbstractItemModel::layoutAboutToBeChanged, this, &TkvSortFilterProxyModel::DropKeys);
        connect(aSource, &QAbstractItemModel::rowsMoved, this, &TkvSortFilterProxyModel::DropKeys);
    }
    QSortFilterProxyModel::setSourceModel(aSource);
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

QCollator TkvSortFilterProxyModel::TextCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

TkvSortFilterProxyModel::TSortKey TkvSortFilterProxyModel::KeyOf(const QVariant& aValue, const QCollator& aCollator,
                                                                  TTextKeys& aTextKeys, qint64 aReuse)
{
    TSortKey key;
    if (aValue.isNull())
        return key;
    switch (aValue.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        key.Kind = TSortKey::Number;
        key.Integer = aValue.toLongLong();
        return key;
    case QMetaType::Double:
    case QMetaType::Float:
        key.Kind = TSortKey::Real;
        key.Floating = aValue.toDouble();
        return key;
    case QMetaType::QDateTime:
        key.Kind = TSortKey::Number;
        key.Integer = aValue.toDateTime().toMSecsSinceEpoch();
        return key;
    case QMetaType::QDate:
        key.Kind = TSortKey::Number;
        key.Integer = aValue.toDate().toJulianDay();
        return key;
    default:
        if (aValue.userType() == qMetaTypeId<Currency>()) {
            key.Kind = TSortKey::Number;
            key.Integer = aValue.value<Currency>().Raw();
            return key;
        }
        break;
    }
    key.Kind = TSortKey::Text;
    QCollatorSortKey text = aCollator.sortKey(aValue.toString());
    if (aReuse >= 0 && size_t(aReuse) < aTextKeys.size()) {
        aTextKeys[size_t(aReuse)] = std::move(text);
        key.Integer = aReuse;
    } else {
        key.Integer = qint64(aTextKeys.size());
        aTextKeys.push_back(std::move(text));
    }
    return key;
}

TkvSortFilterProxyModel::TSortKey TkvSortFilterProxyModel::KeyOf(int aSourceRow, int aColumn, qint64 aReuse) const
{
    if (!fCollator)
        fCollator = TextCollator();
    return KeyOf(sourceModel()->index(aSourceRow, aColumn).data(sortRole()), *fCollator, fTextKeys, aReuse);
}

int TkvSortFilterProxyModel::CompareKeys(const TSortKey& aLeft, const TSortKey& aRight, const TTextKeys& aTextKeys)
{
    if (aLeft.Kind != aRight.Kind) {
        // A whole number and a floating one compare by value.
        const auto number = [](const TSortKey& k) { return k.Kind == TSortKey::Number || k.Kind == TSortKey::Real; };
        if (number(aLeft) && number(aRight)) {
            const double l = aLeft.Kind == TSortKey::Real ? aLeft.Floating : double(aLeft.Integer);
            const double r = aRight.Kind == TSortKey::Real ? aRight.Floating : double(aRight.Integer);
            return l < r ? -1 : (l > r ? 1 : 0);
        }
        return aLeft.Kind < aRight.Kind ? -1 : 1;
    }
    switch (aLeft.Kind) {
    case TSortKey::Null: return 0;
    case TSortKey::Number:
        return aLeft.Integer < aRight.Integer ? -1 : (aLeft.Integer > aRight.Integer ? 1 : 0);
    case TSortKey::Real: return aLeft.Floating < aRight.Floating ? -1 : (aLeft.Floating > aRight.Floating ? 1 : 0);
    case TSortKey::Text: {
        const int c = aTextKeys[size_t(aLeft.Integer)].compare(aTextKeys[size_t(aRight.Integer)]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

int TkvSortFilterProxyModel::Compare(const QVariant& aLeft, const QVariant& aRight)
{
    const QCollator collator = TextCollator();
    TTextKeys texts;
    const TSortKey left = KeyOf(aLeft, collator, texts);
    const TSortKey right = KeyOf(aRight, collator, texts);
    return CompareKeys(left, right, texts);
}

void TkvSortFilterProxyModel::DropKeys()
{
    fKeys.clear();
    fTextKeys.clear();
    fKeyColumn = -1;
}

void TkvSortFilterProxyModel::BuildKeys(int aColumn) const
{
    const int rows = sourceModel()->rowCount();
    fKeys.clear();
    fTextKeys.clear();
    // The locale may have changed since the last sort.
    fCollator = TextCollator();
    fKeys.reserve(size_t(rows));
    fTextKeys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        fKeys.push_back(KeyOf(r, aColumn));
    fKeyColumn = aColumn;
}

void TkvSortFilterProxyModel::SourceDataChanged(const QModelIndex& aTopLeft, const QModelIndex& aBottomRight)
{
    if (fKeyColumn < aTopLeft.column() || fKeyColumn > aBottomRight.column())
        return;
    // A changed text takes the place of the row's old one; keys left behind
    // by removed rows are dropped once they outnumber the rows.
    if (fTextKeys.size() > 2 * fKeys.size() + 4096)
        return DropKeys();
    for (int r = aTopLeft.row(); r <= aBottomRight.row() && r < int(fKeys.size()); ++r) {
        const TSortKey& old = fKeys[size_t(r)];
        fKeys[size_t(r)] = KeyOf(r, fKeyColumn, old.Kind == TSortKey::Text ? old.Integer : -1);
    }
}

void TkvSortFilterProxyModel::SourceRowsInserted(const QModelIndex& aParent, int aFirst, int aLast)
{
    if (fKeyColumn < 0 || aParent.isValid() || aFirst > int(fKeys.size()))
        return DropKeys();
    std::vector<TSortKey> added;
    for (int r = aFirst; r <= aLast; ++r)
        added.push_back(KeyOf(r, fKeyColumn));
    fKeys.insert(fKeys.begin() + aFirst, added.begin(), added.end());
}

void TkvSortFilterProxyModel::SourceRowsRemoved(const QModelIndex& aParent, int aFirst, int aLast)
{
    if (fKeyColumn < 0 || aParent.isValid() || aLast >= int(fKeys.size()))
        return DropKeys();
    fKeys.erase(fKeys.begin() + aFirst, fKeys.begin() + aLast + 1);
}

bool TkvSortFilterProxyModel::lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const
{
    // The keys serve a flat table's sort column; anything else reads cells.
    const int column = aLeft.column();
    if (column != aRight.column() || aLeft.model() != sourceModel())
        return Compare(aLeft.data(sortRole()), aRight.data(sortRole())) < 0;
    const size_t left = size_t(aLeft.row()), right = size_t(aRight.row());
    if (column != fKeyColumn || left >= fKeys.size() || right >= fKeys.size())
        BuildKeys(column);
    return CompareKeys(fKeys[left], fKeys[right], fTextKeys) < 0;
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
