#pragma once

// Sorts and filters a table model (a list model, most often) for a grid:
// sorting compares the stored values (texts without regard to letter case,
// money exactly, numbers and dates by value), filtering keeps the rows whose
// chosen columns contain a text in any letter case and, when asked, only the
// active ones. Changes of the source arrive row by row: a changed row moves
// to its place, a new one appears in it, and the rest stays as it was.

#include <QSortFilterProxyModel>

#include <QList>

class TkvSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TkvSortFilterProxyModel(QObject* aParent = nullptr);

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
    QString fText;
    QList<int> fTextColumns;
    int fActiveColumn = -1;
};
