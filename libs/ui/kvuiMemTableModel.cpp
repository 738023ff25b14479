/*
 * Presents a memory table to Qt views cell by cell and keeps a hash from key text to row number,
 * so that a row can be found, overwritten or removed by its key. SetTable brings in the table;
 * after that, each insertion, removal or move of rows runs between Qt's matching begin and end
 * calls and finishes with IndexKeys, started at the first row whose number changed. Reads go
 * straight to the table, and data() chooses alignment, check mark or text by the type of the value
 * in the cell, not by the column.
 */
#include "kvuiMemTableModel.h"

#include "kvCurrency.h"
#include "kvUtils.h"
#include "kvuiDisplayFormats.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

TkvMemTableModel::TkvMemTableModel(QObject* aParent)
    : QAbstractTableModel(aParent)
{
}

void TkvMemTableModel::SetTable(MemTable aTable, const QString& aKeyColumn)
{
    beginResetModel();
    fTable = std::move(aTable);
    // Rows in stored order: the proxy sorts and filters.
    fTable.SetActiveOnly(false);
    fTable.SetActiveIndex(QString());
    // Without such a column this is below 0: nothing is indexed, KeyRow finds no row and StoreRow
    // stores nothing, while the rows still show.
    fKeyColumn = fTable.ColumnIndex(aKeyColumn);
    fKeyRows.clear();
    fKeyRows.reserve(fTable.RowCount());
    IndexKeys(0);
    endResetModel();
}

// Enters the keys from aFromRow to the last row. An insert replaces the key's earlier entry, so
// shifted rows get their new numbers, and of several rows with the same key the one entered last
// is found. A key whose row is gone is not dropped here; RemoveKey does that itself.
void TkvMemTableModel::IndexKeys(int aFromRow)
{
    if (fKeyColumn < 0)
        return;
    for (int r = aFromRow; r < fTable.RowCount(); ++r)
        fKeyRows.insert(fTable.Value(r, fKeyColumn).toString(), r);
}

QStringList TkvMemTableModel::ColumnNames() const
{
    QStringList names;
    for (qint32 c = 0; c < fTable.ColumnCount(); ++c)
        names << fTable.ColumnName(c);
    return names;
}

// The caption is kept under the column's number, so the table has to be set first: a name it does
// not have is ignored.
void TkvMemTableModel::SetColumnCaption(const QString& aColumn, const QString& aCaption)
{
    const int column = fTable.ColumnIndex(aColumn);
    if (column < 0)
        return;
    fCaptions.insert(column, aCaption);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TkvMemTableModel::SetColumnFormat(const QString& aColumn, const QString& aFormat)
{
    const int column = fTable.ColumnIndex(aColumn);
    if (column < 0)
        return;
    fFormats.insert(column, aFormat);
    // Without rows there is no valid index to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int TkvMemTableModel::KeyRow(const QString& aKey) const
{
    return fKeyRows.value(aKey, -1);
}

void TkvMemTableModel::StoreRow(const QVariantList& aValues)
{
    if (fKeyColumn < 0)
        return;
    const int row = KeyRow(aValues.value(fKeyColumn).toString());
    if (row >= 0) {
        // Only the cells that came are written: three values for five columns leave the last two
        // cells as they were, and surplus values are dropped.
        for (int c = 0; c < aValues.size() && c < fTable.ColumnCount(); ++c)
            fTable.SetValue(row, c, aValues.at(c));
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return;
    }
    // The row count before the append is the new row's number: with 4 rows (0 to 3) the new one is
    // row 4.
    const int last = fTable.RowCount();
    beginInsertRows(QModelIndex(), last, last);
    fTable.AppendRow(aValues.mid(0, fTable.ColumnCount()));
    IndexKeys(last);
    endInsertRows();
}

bool TkvMemTableModel::RemoveKey(const QString& aKey)
{
    const int row = KeyRow(aKey);
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    fTable.RemoveRow(row);
    // The removed key has to go by hand, since IndexKeys only adds. The rows behind it have moved
    // up: with row 2 of 0 to 4 gone, the old rows 3 and 4 are entered again as 2 and 3.
    fKeyRows.remove(aKey);
    IndexKeys(row);
    endRemoveRows();
    return true;
}

QVariantList TkvMemTableModel::RowValues(int aRow) const
{
    QVariantList values;
    values.reserve(fTable.ColumnCount());
    for (int c = 0; c < fTable.ColumnCount(); ++c)
        values << fTable.Value(aRow, c);
    return values;
}

// Writes the whole row, unlike StoreRow: a value missing from aValues makes its cell an empty
// QVariant. It sends no signal, which is left to the caller.
void TkvMemTableModel::PutRow(int aRow, const QVariantList& aValues)
{
    for (int c = 0; c < fTable.ColumnCount(); ++c)
        fTable.SetValue(aRow, c, aValues.value(c));
}

void TkvMemTableModel::InsertRowAt(int aRow, const QVariantList& aValues)
{
    beginInsertRows(QModelIndex(), aRow, aRow);
    // Appended, then the rows after aRow move down one place.
    const int last = fTable.AppendRow(aValues.mid(0, fTable.ColumnCount()));
    // From the end backwards, so that each row is copied before it is overwritten: with aRow 1 and
    // last 3, row 3 takes row 2, then row 2 takes row 1, and row 1 is free for the new values.
    for (int r = last; r > aRow; --r)
        PutRow(r, RowValues(r - 1));
    PutRow(aRow, aValues);
    IndexKeys(aRow);
    endInsertRows();
}

void TkvMemTableModel::AppendRows(const QList<QVariantList>& aRows)
{
    // An empty list would announce a last row before the first.
    if (aRows.isEmpty())
        return;
    const int first = fTable.RowCount();
    beginInsertRows(QModelIndex(), first, first + int(aRows.size()) - 1);
    for (const QVariantList& row : aRows)
        fTable.AppendRow(row.mid(0, fTable.ColumnCount()));
    IndexKeys(first);
    endInsertRows();
}

void TkvMemTableModel::MoveRow(int aFrom, int aTo)
{
    // Qt does not accept a move of a row onto itself.
    if (aFrom == aTo)
        return;
    // The destination counts rows before the move.
    beginMoveRows(QModelIndex(), aFrom, aFrom, QModelIndex(), aTo > aFrom ? aTo + 1 : aTo);
    // The moved row is held aside while those between close the gap: from 1 to 3, row 1 takes row
    // 2, row 2 takes row 3, and row 3 takes the held values.
    const QVariantList moved = RowValues(aFrom);
    const int step = aTo > aFrom ? 1 : -1;
    for (int r = aFrom; r != aTo; r += step)
        PutRow(r, RowValues(r + step));
    PutRow(aTo, moved);
    IndexKeys(std::min(aFrom, aTo));
    endMoveRows();
}

QModelIndex TkvMemTableModel::index(int aRow, int aColumn, const QModelIndex& aParent) const
{
    // Without the virtual row and column counts of the general check: a
    // sorting proxy asks for indexes in every comparison.
    if (aParent.isValid() || aRow < 0 || aColumn < 0 || aRow >= fTable.RowCount() || aColumn >= fTable.ColumnCount())
        return QModelIndex();
    return createIndex(aRow, aColumn);
}

int TkvMemTableModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : fTable.RowCount();
}

int TkvMemTableModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : fTable.ColumnCount();
}

QVariant TkvMemTableModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!aIndex.isValid())
        return QVariant();
    const QVariant value = fTable.Value(aIndex.row(), aIndex.column());
    const int type = value.userType();
    switch (aRole) {
    case RawValueRole:
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        return type == QMetaType::Bool ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        if (type == qMetaTypeId<Currency>() || type == QMetaType::Double || type == QMetaType::Int
            || type == QMetaType::LongLong)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }
    const QString format = fFormats.value(aIndex.column());
    // A yes/no cell shows its check mark only, with no text beside it.
    if (type == QMetaType::Bool)
        return QVariant();
    if (type == qMetaTypeId<Currency>())
        return kvFormatCurrency(format.isEmpty() ? QString::fromLatin1(kvMoneyDisplayFormat) : format,
                                value.value<Currency>());
    if (type == QMetaType::Double && !format.isEmpty())
        return kvFormatFloat(format, value.toDouble());
    if (type == QMetaType::QDateTime)
        return kvFormatDateTime(value.toDateTime());
    if (type == QMetaType::QDate)
        return kvFormatDate(value.toDate());
    // Other types, and a Double in a column without a format, go to the view unchanged.
    return value;
}

QVariant TkvMemTableModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal && aSection >= 0 && aSection < columnCount()) {
        if (aRole == Qt::DisplayRole)
            return fCaptions.value(aSection, fTable.ColumnName(aSection));
        if (aRole == FieldNameRole)
            return fTable.ColumnName(aSection);
    }
    return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
}
