#include "kvuiSortFilterProxyModel.h"

#include "kvCurrency.h"
#include "kvuiMemTableModel.h"

#include <QDateTime>

#include <string_view>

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

TkvSortFilterProxyModel::TSortKey TkvSortFilterProxyModel::KeyOf(const QVariant& aValue,
                                                                  std::vector<char16_t>& aFolded)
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
    const QString text = aValue.toString();
    key.Kind = TSortKey::Text;
    key.Integer = qint64(aFolded.size());
    key.Length = text.size();
    for (const QChar c : text)
        aFolded.push_back(char16_t(QChar::toCaseFolded(c.unicode())));
    return key;
}

TkvSortFilterProxyModel::TSortKey TkvSortFilterProxyModel::KeyOf(int aSourceRow, int aColumn) const
{
    return KeyOf(sourceModel()->index(aSourceRow, aColumn).data(sortRole()), fFolded);
}

int TkvSortFilterProxyModel::CompareKeys(const TSortKey& aLeft, const TSortKey& aRight,
                                         const std::vector<char16_t>& aFolded)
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
        const std::u16string_view l(aFolded.data() + aLeft.Integer, size_t(aLeft.Length));
        const std::u16string_view r(aFolded.data() + aRight.Integer, size_t(aRight.Length));
        const int c = l.compare(r);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

int TkvSortFilterProxyModel::Compare(const QVariant& aLeft, const QVariant& aRight)
{
    std::vector<char16_t> folded;
    const TSortKey left = KeyOf(aLeft, folded);
    const TSortKey right = KeyOf(aRight, folded);
    return CompareKeys(left, right, folded);
}

void TkvSortFilterProxyModel::DropKeys()
{
    fKeys.clear();
    fFolded.clear();
    fKeyColumn = -1;
}

void TkvSortFilterProxyModel::BuildKeys(int aColumn) const
{
    const int rows = sourceModel()->rowCount();
    fKeys.clear();
    fFolded.clear();
    fKeys.reserve(size_t(rows));
    fFolded.reserve(size_t(rows) * 24);
    for (int r = 0; r < rows; ++r)
        fKeys.push_back(KeyOf(r, aColumn));
    fKeyColumn = aColumn;
}

void TkvSortFilterProxyModel::SourceDataChanged(const QModelIndex& aTopLeft, const QModelIndex& aBottomRight)
{
    if (fKeyColumn < aTopLeft.column() || fKeyColumn > aBottomRight.column())
        return;
    // A changed text goes to the end of the buffer; when the buffer holds
    // more old texts than current ones, the keys are made anew.
    if (fFolded.size() > 2 * fKeys.size() * 16 + 4096)
        return DropKeys();
    for (int r = aTopLeft.row(); r <= aBottomRight.row() && r < int(fKeys.size()); ++r)
        fKeys[size_t(r)] = KeyOf(r, fKeyColumn);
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
    return CompareKeys(fKeys[left], fKeys[right], fFolded) < 0;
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
