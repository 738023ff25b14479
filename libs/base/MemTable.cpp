#include "MemTable.h"

#include "kvAssert.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Orders two values: nulls first, numbers as numbers, date-times by time,
// everything else as text.
int CompareValues(const QVariant& a, const QVariant& b, bool aCaseInsensitive)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const auto numeric = [](const QVariant& v) {
        switch (v.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
            return true;
        default:
            return false;
        }
    };
    if (numeric(a) && numeric(b)) {
        if (a.metaType().id() != QMetaType::Double && a.metaType().id() != QMetaType::Float
            && b.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Float) {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDateTime && b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.toString(), b.toString(),
                                   aCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

void MemTable::AddColumn(const QString& aName, QMetaType aType)
{
    kvAssert(!aName.isEmpty(), QStringLiteral("A column needs a name"));
    kvAssert(ColumnIndex(aName) < 0, QStringLiteral("Duplicate column %1").arg(aName));
    FColumnPositions.insert(aName.toCaseFolded(), qint32(FColumns.size()));
    FColumns.push_back({aName, aType});
    for (QVariantList& row : FRows)
        row.append(QVariant());
}

const MemTable::Column& MemTable::ColumnAt(qint32 aColumn) const
{
    kvAssert(aColumn >= 0 && aColumn < ColumnCount(), QStringLiteral("Column %1 out of range").arg(aColumn));
    return FColumns[size_t(aColumn)];
}

qint32 MemTable::ColumnIndex(const QString& aName) const
{
    return FColumnPositions.value(aName.toCaseFolded(), -1);
}

qint32 MemTable::RowCount() const
{
    BuildView();
    return qint32(FView.size());
}

qint32 MemTable::AppendRow(const QVariantList& aValues)
{
    kvAssert(aValues.size() <= ColumnCount(), QStringLiteral("More values than columns"));
    QVariantList row = aValues;
    while (row.size() < ColumnCount())
        row.append(QVariant());
    // The view is kept up to date row by row, so filling a table stays
    // linear (ordered insertion under an active index).
    BuildView();
    FRows.push_back(std::move(row));
    const qint32 stored = qint32(FRows.size() - 1);
    if (!RowPassesFilter(FRows.back()))
        return -1;
    auto at = FView.end();
    if (const Index* index = ActiveIndexDef()) {
        const std::vector<qint32> columns = IndexColumns(*index);
        at = std::upper_bound(FView.begin(), FView.end(), stored, [&](qint32 a, qint32 b) {
            return RowLess(FRows[size_t(a)], FRows[size_t(b)], *index, columns);
        });
    }
    at = FView.insert(at, stored);
    return qint32(at - FView.begin());
}

void MemTable::RemoveRow(qint32 aRow)
{
    const qint32 stored = StoredRow(aRow);
    FRows.erase(FRows.begin() + stored);
    Invalidate();
}

void MemTable::ClearRows()
{
    FRows.clear();
    Invalidate();
}

void MemTable::Clear()
{
    FRows.clear();
    FColumns.clear();
    FColumnPositions.clear();
    FIndexes.clear();
    FActiveIndex.clear();
    Invalidate();
}

qint32 MemTable::StoredRow(qint32 aRow) const
{
    BuildView();
    kvAssert(aRow >= 0 && aRow < qint32(FView.size()), QStringLiteral("Row %1 out of range").arg(aRow));
    return FView[size_t(aRow)];
}

QVariant MemTable::Value(qint32 aRow, qint32 aColumn) const
{
    ColumnAt(aColumn);
    return FRows[size_t(StoredRow(aRow))].at(aColumn);
}

QVariant MemTable::Value(qint32 aRow, const QString& aColumnName) const
{
    const qint32 column = ColumnIndex(aColumnName);
    kvAssert(column >= 0, QStringLiteral("No column %1").arg(aColumnName));
    return Value(aRow, column);
}

void MemTable::SetValue(qint32 aRow, qint32 aColumn, const QVariant& aValue)
{
    const Column& column = ColumnAt(aColumn);
    QVariant value = aValue;
    if (column.Type.isValid() && !value.isNull() && value.metaType() != column.Type) {
        kvAssert(value.convert(column.Type),
                 QStringLiteral("Value does not fit column %1").arg(column.Name));
    }
    FRows[size_t(StoredRow(aRow))][aColumn] = value;
    // Only a value the view depends on (the filter column or a key of the
    // active index) can move or hide the row.
    const Index* index = ActiveIndexDef();
    if ((FActiveOnly && ColumnIndex(FActiveColumn) == aColumn)
        || (index && index->Fields.contains(column.Name, Qt::CaseInsensitive)))
        Invalidate();
}

void MemTable::SetValue(qint32 aRow, const QString& aColumnName, const QVariant& aValue)
{
    const qint32 column = ColumnIndex(aColumnName);
    kvAssert(column >= 0, QStringLiteral("No column %1").arg(aColumnName));
    SetValue(aRow, column, aValue);
}

QVariantList MemTable::RowValues(qint32 aRow) const
{
    return FRows[size_t(StoredRow(aRow))];
}

void MemTable::AddIndex(const Index& aIndex)
{
    kvAssert(!aIndex.Name.isEmpty() && !aIndex.Fields.isEmpty(), QStringLiteral("An index needs a name and fields"));
    for (const QString& field : aIndex.Fields)
        kvAssert(ColumnIndex(field) >= 0, QStringLiteral("No column %1 for index %2").arg(field, aIndex.Name));
    const auto it = std::find_if(FIndexes.begin(), FIndexes.end(),
                                 [&](const Index& i) { return i.Name.compare(aIndex.Name, Qt::CaseInsensitive) == 0; });
    if (it != FIndexes.end())
        *it = aIndex;
    else
        FIndexes.push_back(aIndex);
    Invalidate();
}

void MemTable::AddIndex(const QString& aName, const QStringList& aFields, bool aCaseInsensitive, bool aDescending)
{
    AddIndex(Index{aName, aFields, aCaseInsensitive, aDescending});
}

bool MemTable::HasIndex(const QString& aName) const
{
    return std::any_of(FIndexes.begin(), FIndexes.end(),
                       [&](const Index& i) { return i.Name.compare(aName, Qt::CaseInsensitive) == 0; });
}

QStringList MemTable::IndexNames() const
{
    QStringList names;
    for (const Index& i : FIndexes)
        names << i.Name;
    return names;
}

void MemTable::SetActiveIndex(const QString& aName)
{
    kvAssert(aName.isEmpty() || HasIndex(aName), QStringLiteral("No index %1").arg(aName));
    FActiveIndex = aName;
    Invalidate();
}

const MemTable::Index* MemTable::ActiveIndexDef() const
{
    if (FActiveIndex.isEmpty())
        return nullptr;
    for (const Index& i : FIndexes)
        if (i.Name.compare(FActiveIndex, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

int MemTable::CompareKeys(const QVariantList& aRow, const Index& aIndex, const QVariantList& aKeys) const
{
    for (qsizetype k = 0; k < aKeys.size() && k < aIndex.Fields.size(); ++k) {
        const int c = CompareValues(aRow.at(ColumnIndex(aIndex.Fields.at(k))), aKeys.at(k), aIndex.CaseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

std::vector<qint32> MemTable::IndexColumns(const Index& aIndex) const
{
    std::vector<qint32> columns;
    for (const QString& field : aIndex.Fields)
        columns.push_back(ColumnIndex(field));
    return columns;
}

bool MemTable::RowLess(const QVariantList& a, const QVariantList& b, const Index& aIndex,
                       const std::vector<qint32>& aColumns)
{
    for (qint32 c : aColumns) {
        int cmp = CompareValues(a.at(c), b.at(c), aIndex.CaseInsensitive);
        if (aIndex.Descending)
            cmp = -cmp;
        if (cmp != 0)
            return cmp < 0;
    }
    return false;
}

bool MemTable::RowPassesFilter(const QVariantList& aRow) const
{
    if (!FActiveOnly)
        return true;
    const qint32 activeColumn = ColumnIndex(FActiveColumn);
    return activeColumn >= 0 && aRow.at(activeColumn).toBool();
}

void MemTable::BuildView() const
{
    if (FViewValid)
        return;
    FView.clear();
    for (size_t r = 0; r < FRows.size(); ++r)
        if (RowPassesFilter(FRows[r]))
            FView.push_back(qint32(r));
    if (const Index* index = ActiveIndexDef()) {
        const std::vector<qint32> columns = IndexColumns(*index);
        std::stable_sort(FView.begin(), FView.end(), [&](qint32 a, qint32 b) {
            return RowLess(FRows[size_t(a)], FRows[size_t(b)], *index, columns);
        });
    }
    FViewValid = true;
}

qint32 MemTable::Find(const QVariantList& aKeys) const
{
    BuildView();
    if (const Index* index = ActiveIndexDef()) {
        // The view is ordered by the index: the first match by binary search.
        const auto order = [&](qint32 aStored) {
            const int c = CompareKeys(FRows[size_t(aStored)], *index, aKeys);
            return index->Descending ? -c : c;
        };
        const auto it = std::partition_point(FView.begin(), FView.end(),
                                             [&](qint32 stored) { return order(stored) < 0; });
        return (it != FView.end() && order(*it) == 0) ? qint32(it - FView.begin()) : -1;
    }
    Index fallback;
    for (qsizetype k = 0; k < aKeys.size() && k < ColumnCount(); ++k)
        fallback.Fields << FColumns[size_t(k)].Name;
    for (size_t v = 0; v < FView.size(); ++v)
        if (CompareKeys(FRows[size_t(FView[v])], fallback, aKeys) == 0)
            return qint32(v);
    return -1;
}

qint32 MemTable::Locate(const QString& aColumnName, const QVariant& aValue) const
{
    const qint32 column = ColumnIndex(aColumnName);
    kvAssert(column >= 0, QStringLiteral("No column %1").arg(aColumnName));
    BuildView();
    for (size_t v = 0; v < FView.size(); ++v)
        if (FRows[size_t(FView[v])].at(column) == aValue)
            return qint32(v);
    return -1;
}

void MemTable::SetActiveOnly(bool aActiveOnly, const QString& aColumnName)
{
    FActiveOnly = aActiveOnly;
    FActiveColumn = aColumnName;
    Invalidate();
}
