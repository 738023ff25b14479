#pragma once

// Sorts and filters a table model (a list model, most often) for a grid:
// sorting compares the stored values (texts without regard to letter case,
// money exactly, numbers and dates by value), filtering keeps the rows whose
// chosen columns contain a text in any letter case and, when asked, only the
// active ones. Changes of the source arrive row by row: a changed row moves
// to its place, a new one appears in it, and the rest stays as it was.
//
// The sort column's values are kept as ready-made keys, one per source row,
// updated with the source's row changes, so that sorting a long list and
// placing one changed row compare keys rather than reading cells.

#include <QSortFilterProxyModel>

#include <QList>

#include <vector>

class TkvSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TkvSortFilterProxyModel(QObject* aParent = nullptr);

    void setSourceModel(QAbstractItemModel* aSource) override;

    // Rows whose text in one of aColumns (all columns when empty) contains
    // aText; an empty text keeps every row.
    void SetFilterText(const QString& aText, const QList<int>& aColumns = {});
    // Only rows whose column holds true.
    void SetActiveOnly(bool aActiveOnly, int aColumn);

    // The stored value of two cells, as sorting compares them: -1, 0, 1.
    static int Compare(const QVariant& aLeft, const QVariant& aRight);

protected:
    bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override;
    bool filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const override;

private:
    // A value as sorting sees it: nothing sorts first, then numbers (money,
    // integers, floating values, dates, Booleans) by value, then texts by
    // their case-folded form (kept in one buffer for all rows); values of no
    // such kind by their text.
    struct TSortKey
    {
        enum TKind : quint8 { Null, Number, Real, Text } Kind = Null;
        qint64 Integer = 0;    // Number; Text: where the folded text starts
        double Floating = 0;   // Real
        qsizetype Length = 0;  // Text
    };
    static TSortKey KeyOf(const QVariant& aValue, std::vector<char16_t>& aFolded);
    static int CompareKeys(const TSortKey& aLeft, const TSortKey& aRight, const std::vector<char16_t>& aFolded);
    TSortKey KeyOf(int aSourceRow, int aColumn) const;
    void BuildKeys(int aColumn) const;
    void SourceDataChanged(const QModelIndex& aTopLeft, const QModelIndex& aBottomRight);
    void SourceRowsInserted(const QModelIndex& aParent, int aFirst, int aLast);
    void SourceRowsRemoved(const QModelIndex& aParent, int aFirst, int aLast);
    void DropKeys();

    QString fText;
    QList<int> fTextColumns;
    int fActiveColumn = -1;
    mutable std::vector<TSortKey> fKeys;
    mutable std::vector<char16_t> fFolded;
    mutable int fKeyColumn = -1;
};
