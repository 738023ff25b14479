#pragma once

// Sorts and filters a table model (a list model, most often) for a grid:
// sorting compares the stored values (texts by the user's locale, without
// regard to letter case and with the numbers in them in numeric order, so
// that "Item 9" comes before "Item 10" and "Émilie" among the E's; money
// exactly, numbers and dates by value), filtering keeps the rows whose
// chosen columns contain a text in any letter case and, when asked, only the
// active ones. Changes of the source arrive row by row: a changed row moves
// to its place, a new one appears in it, and the rest stays as it was.
//
// The sort column's values are kept as ready-made keys, one per source row,
// updated with the source's row changes, so that sorting a long list and
// placing one changed row compare keys rather than reading cells.

#include <QSortFilterProxyModel>

#include <QCollator>

#include <QList>

#include <optional>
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
    // How texts are compared under the current locale (the C locale sorts
    // as English does: by letters, not by character codes).
    static QCollator TextCollator();

protected:
    bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override;
    bool filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const override;

private:
    // A value as sorting sees it: nothing sorts first, then numbers (money,
    // integers, floating values, dates, Booleans) by value, then texts by
    // their collation keys (kept in one list for all rows); values of no
    // such kind by their text.
    struct TSortKey
    {
        enum TKind : quint8 { Null, Number, Real, Text } Kind = Null;
        qint64 Integer = 0;    // Number; Text: the index of its collation key
        double Floating = 0;   // Real
    };
    using TTextKeys = std::vector<QCollatorSortKey>;
    // aReuse: a text key's index to overwrite (-1: append).
    static TSortKey KeyOf(const QVariant& aValue, const QCollator& aCollator, TTextKeys& aTextKeys,
                          qint64 aReuse = -1);
    static int CompareKeys(const TSortKey& aLeft, const TSortKey& aRight, const TTextKeys& aTextKeys);
    TSortKey KeyOf(int aSourceRow, int aColumn, qint64 aReuse = -1) const;
    void BuildKeys(int aColumn) const;
    void SourceDataChanged(const QModelIndex& aTopLeft, const QModelIndex& aBottomRight);
    void SourceRowsInserted(const QModelIndex& aParent, int aFirst, int aLast);
    void SourceRowsRemoved(const QModelIndex& aParent, int aFirst, int aLast);
    void DropKeys();

    QString fText;
    QList<int> fTextColumns;
    int fActiveColumn = -1;
    mutable std::vector<TSortKey> fKeys;
    mutable TTextKeys fTextKeys;
    mutable std::optional<QCollator> fCollator;
    mutable int fKeyColumn = -1;
};
