#include "kvContactTable.h"

QString TkvContactTable::ColumnName(qint32 aColumn) const
{
    return aColumn == 0 ? ImportColumnName() : fNames.at(aColumn - 1);
}

QVariant TkvContactTable::Value(qint32 aRow, qint32 aColumn) const
{
    return aColumn == 0 ? QVariant(Checked(aRow)) : QVariant(Cell(aRow, aColumn));
}

QString TkvContactTable::Cell(qint32 aRow, qint32 aColumn) const
{
    if (aRow < 0 || aRow >= RowCount() || aColumn < 1 || aColumn >= ColumnCount())
        return QString();
    const qint32 cell = fRowFirstCell[size_t(aRow)] + aColumn - 1;
    if (cell >= fRowFirstCell[size_t(aRow) + 1])
        return QString();
    const qint32 start = CellStart(cell);
    return fText.mid(start, fCellEnds[size_t(cell)] - start);
}

void TkvContactTable::Clear()
{
    *this = TkvContactTable();
}

void TkvContactTable::EndRow(TkvLineSpan aLines)
{
    fRowFirstCell.push_back(qint32(fCellEnds.size()));
    fChecked.push_back(0);
    fRowLines.push_back(aLines);
}

void TkvContactTable::DropPendingCells()
{
    const qint32 first = fRowFirstCell.back();
    fText.truncate(CellStart(first));
    fCellEnds.resize(size_t(first));
}

QString TkvContactTable::PendingCell(qint32 aCell) const
{
    const qint32 cell = fRowFirstCell.back() + aCell;
    const qint32 start = CellStart(cell);
    return fText.mid(start, fCellEnds[size_t(cell)] - start);
}

void TkvContactTable::Squeeze()
{
    fText.squeeze();
    fCellEnds.shrink_to_fit();
    fRowFirstCell.shrink_to_fit();
    fChecked.shrink_to_fit();
    fRowLines.shrink_to_fit();
}
