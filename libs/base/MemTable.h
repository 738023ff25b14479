#pragma once

// The in-memory table: named columns, rows of QVariant values, named
// indexes that order the rows, and a filter that shows only active rows.
// A plain value type: copying a table copies its structure, indexes and
// data. The list caches, the plug-in contract and the grids (through a
// table model) share it.
//
// Row numbers are positions in the current view: the rows that pass the
// filter, in the order of the active index (insertion order without one).

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class MemTable
{
public:
    struct Column
    {
        QString Name;
        QMetaType Type; // invalid: any value
    };

    struct Index
    {
        QString Name;
        QStringList Fields;
        bool CaseInsensitive = false;
        bool Descending = false;
    };

    MemTable() = default;

    // --- structure
    // Adds a column; a name that exists already (any letter case) is a
    // programming error (EkvAssertionFailed). Existing rows get a null value.
    void AddColumn(const QString& aName, QMetaType aType = QMetaType());
    qint32 ColumnCount() const { return qint32(FColumns.size()); }
    const Column& ColumnAt(qint32 aColumn) const;
    QString ColumnName(qint32 aColumn) const { return ColumnAt(aColumn).Name; }
    // The column's position, -1 when there is none (names match in any case).
    qint32 ColumnIndex(const QString& aName) const;
    bool HasColumn(const QString& aName) const { return ColumnIndex(aName) >= 0; }

    // --- rows (positions in the view)
    qint32 RowCount() const;
    // Rows stored, whether the filter shows them or not.
    qint32 TotalRowCount() const { return qint32(FRows.size()); }
    // Appends a row; aValues fill the columns in order (missing ones stay null).
    // Returns the new row's position in the view, -1 when the filter hides it.
    qint32 AppendRow(const QVariantList& aValues = {});
    void RemoveRow(qint32 aRow);
    // Removes every row; keeps columns and indexes.
    void ClearRows();
    // Removes rows, indexes and columns.
    void Clear();

    QVariant Value(qint32 aRow, qint32 aColumn) const;
    QVariant Value(qint32 aRow, const QString& aColumnName) const;
    void SetValue(qint32 aRow, qint32 aColumn, const QVariant& aValue);
    void SetValue(qint32 aRow, const QString& aColumnName, const QVariant& aValue);
    QVariantList RowValues(qint32 aRow) const;

    // --- indexes
    // Adds (or replaces) a named index over the given columns.
    void AddIndex(const Index& aIndex);
    void AddIndex(const QString& aName, const QStringList& aFields, bool aCaseInsensitive = false,
                  bool aDescending = false);
    bool HasIndex(const QString& aName) const;
    QStringList IndexNames() const;
    // Orders the view by that index; an empty name restores insertion order.
    // An unknown name is a programming error.
    void SetActiveIndex(const QString& aName);
    QString ActiveIndex() const { return FActiveIndex; }
    // The first row of the view whose key columns of the active index equal
    // aKeys (compared as the index compares), -1 when none. Without an
    // active index the first column(s) are compared in order.
    qint32 Find(const QVariantList& aKeys) const;
    // The first row whose column equals aValue (exact comparison), -1 when none.
    qint32 Locate(const QString& aColumnName, const QVariant& aValue) const;

    // --- filter
    // Shows only rows whose column aColumnName (default "Active") holds true.
    void SetActiveOnly(bool aActiveOnly, const QString& aColumnName = QStringLiteral("Active"));
    bool ActiveOnly() const { return FActiveOnly; }

private:
    qint32 StoredRow(qint32 aRow) const;
    void Invalidate() { FViewValid = false; }
    void BuildView() const;
    bool RowPassesFilter(const QVariantList& aRow) const;
    std::vector<qint32> IndexColumns(const Index& aIndex) const;
    static bool RowLess(const QVariantList& a, const QVariantList& b, const Index& aIndex,
                        const std::vector<qint32>& aColumns);
    const Index* ActiveIndexDef() const;
    int CompareKeys(const QVariantList& aRow, const Index& aIndex, const QVariantList& aKeys) const;

    std::vector<Column> FColumns;
    // Column positions by case-folded name, so that adding or finding a
    // column costs the same however many there are.
    QHash<QString, qint32> FColumnPositions;
    std::vector<QVariantList> FRows;
    std::vector<Index> FIndexes;
    QString FActiveIndex;
    bool FActiveOnly = false;
    QString FActiveColumn = QStringLiteral("Active");

    mutable std::vector<qint32> FView;
    mutable bool FViewValid = false;
};
