#pragma once

// A table model over a memory table, row by row: a row stored again (by its
// key) changes in place, a new one is appended, a removed one goes, each
// with the model's row signals, so that views and proxies keep their
// selection and scroll position. Rows appear in the table's stored order;
// sorting and filtering belong to a proxy (TkvSortFilterProxyModel).

#include "MemTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

class TkvMemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The stored value of a cell, for sorting and filtering.
    static constexpr int RawValueRole = Qt::UserRole + 1;
    // The field a column shows (the table's column name), asked of the
    // horizontal header: what the user's grid layouts know a column by,
    // since captions may repeat.
    static constexpr int FieldNameRole = Qt::UserRole + 2;

    explicit TkvMemTableModel(QObject* aParent = nullptr);

    // Takes the table (a reset); aKeyColumn names the rows' key.
    void SetTable(MemTable aTable, const QString& aKeyColumn = QStringLiteral("ID"));
    const MemTable& Table() const { return fTable; }
    int KeyColumn() const { return fKeyColumn; }
    int ColumnIndex(const QString& aName) const { return fTable.ColumnIndex(aName); }
    // The fields of the columns, in column order.
    QStringList ColumnNames() const;

    void SetColumnCaption(const QString& aColumn, const QString& aCaption);
    // A display format for the column's numbers and money (kvuiDisplayFormats).
    void SetColumnFormat(const QString& aColumn, const QString& aFormat);

    // The row of a key, -1 when none.
    int KeyRow(const QString& aKey) const;
    QVariant Value(int aRow, int aColumn) const { return fTable.Value(aRow, aColumn); }
    // Stores one row (values in column order) under its key.
    void StoreRow(const QVariantList& aValues);
    bool RemoveKey(const QString& aKey);
    // For a table kept in an order of its owner's (no active index, no
    // filter): a row put before the row at aRow, rows appended at the end,
    // and a row moved so that it ends up at aTo, each with its row signals.
    void InsertRowAt(int aRow, const QVariantList& aValues);
    void AppendRows(const QList<QVariantList>& aRows);
    void MoveRow(int aFrom, int aTo);

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

private:
    void IndexKeys(int aFromRow);
    QVariantList RowValues(int aRow) const;
    void PutRow(int aRow, const QVariantList& aValues);

    MemTable fTable;
    int fKeyColumn = -1;
    QHash<QString, int> fKeyRows;
    QHash<int, QString> fCaptions;
    QHash<int, QString> fFormats;
};
