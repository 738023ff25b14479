#pragma once

// Group rows over a grid's rows: while a grouping column is set, the rows
// of its source are gathered by that column's text (groups in text order,
// the rows of a group in the source's own order) and each group starts
// with a group row that spans the grid and names the value. Without a
// grouping column the rows pass through one to one, changes included.
//
// Changes of the source while grouped arrive as layout changes, so that
// the selection and the current row follow their members; a selected
// group row stays selected while its group exists. A group row is not a
// member: it has no source row, and MemberRowCount() leaves it out.
//
// kvShowGroupRows() gives a table view the delegate that draws a group row
// across the whole width, in bold white on blue.

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <vector>

class QTableView;

class TkvGroupRowsProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    // True on every cell of a group row.
    static constexpr int GroupRowRole = Qt::UserRole + 40;
    // The text a group row shows (on every cell of a group row).
    static constexpr int GroupTextRole = Qt::UserRole + 41;

    explicit TkvGroupRowsProxyModel(QObject* aParent = nullptr);

    void setSourceModel(QAbstractItemModel* aSource) override;

    // Groups by the source's column (-1: no grouping); aCaption names the
    // column in the text of an empty value's group.
    void SetGroupColumn(int aColumn, const QString& aCaption = QString());
    int GroupColumn() const { return fGroupColumn; }
    bool IsGroupRow(int aRow) const;
    // The rows that are members (the source's rows).
    int MemberRowCount() const;

    // The text of a group row: the value, or for an empty one
    // "<caption> : [No Category Specified]"; at most 300 characters of the
    // value.
    static QString GroupText(const QString& aCaption, const QString& aValue);

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = {}) const override;
    int columnCount(const QModelIndex& aParent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& aProxy) const override;
    QModelIndex mapFromSource(const QModelIndex& aSource) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

private:
    struct TRow
    {
        int Source = -1;   // -1: a group row
        QString Value;     // the group's value (group rows)
    };
    // A persistent index kept across a change: its member's source cell, or
    // the group it named.
    struct TKept
    {
        QPersistentModelIndex Source;
        bool Group = false;
        QString Value;
        int Column = 0;
    };

    bool Grouped() const { return fGroupColumn >= 0; }
    QString ValueOf(int aSourceRow) const;
    void Rebuild();
    int GroupRowOf(const QString& aValue) const;
    void BeginChange();
    void EndChange();
    void ConnectSource();

    QAbstractItemModel* fConnected = nullptr;
    int fGroupColumn = -1;
    QString fCaption;
    std::vector<TRow> fRows;
    std::vector<int> fRowOfSource;
    int fDepth = 0;
    QModelIndexList fKeptFrom;
    std::vector<TKept> fKept;
};

// Draws a group row across the grid's width, the other rows as usual.
class TkvGroupRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
};

void kvShowGroupRows(QTableView* aView);
