#pragma once

// The contact import's table: the check column "Import", then one text
// column per cell of the file's first line. Held compactly, since a file
// may hold a hundred thousand rows of many short cells: the cells' texts
// one after the other in one string, the end of each cell, and where each
// row's cells begin. A row keeps only the cells its line had; the missing
// ones read as empty.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The lines of the file a row was read from, 1-based: a row of one line
// has First == Last.
struct TkvLineSpan
{
    qint32 First = 0;
    qint32 Last = 0;
    bool operator==(const TkvLineSpan&) const = default;
};

class TkvContactTable
{
public:
    static QString ImportColumnName() { return QStringLiteral("Import"); }

    // 0 without columns, else "Import" and the data columns.
    qint32 ColumnCount() const { return fNames.isEmpty() ? 0 : qint32(fNames.size()) + 1; }
    QString ColumnName(qint32 aColumn) const;
    qint32 RowCount() const { return qint32(fRowFirstCell.size()) - 1; }

    // Column 0 the check, the others the cell's text.
    QVariant Value(qint32 aRow, qint32 aColumn) const;
    // The text of data column aColumn (1 to N); empty outside the table.
    QString Cell(qint32 aRow, qint32 aColumn) const;
    bool Checked(qint32 aRow) const { return fChecked.at(size_t(aRow)) != 0; }
    // The lines of the file row aRow was read from.
    TkvLineSpan RowLines(qint32 aRow) const { return fRowLines.at(size_t(aRow)); }
    void SetChecked(qint32 aRow, bool aChecked) { fChecked.at(size_t(aRow)) = aChecked ? 1 : 0; }

    // --- building
    // Empties the table, columns too.
    void Clear();
    // The data columns' names.
    void SetColumns(const QStringList& aNames) { fNames = aNames; }
    // The pending cells, those added since the last row, become a row read
    // from the lines aLines.
    void EndRow(TkvLineSpan aLines);
    // A cell of the row being read: its text is appended through Text()
    // and ended here.
    void EndCell() { fCellEnds.push_back(qint32(fText.size())); }
    // The cells added since the last row, dropped.
    void DropPendingCells();
    qint32 PendingCellCount() const { return qint32(fCellEnds.size()) - fRowFirstCell.back(); }
    // Where the texts of cells go, one after the other.
    QString& Text() { return fText; }
    // The text of pending cell aCell (0 is the first).
    QString PendingCell(qint32 aCell) const;
    // Frees what building reserved and did not use.
    void Squeeze();

private:
    qint32 CellStart(qint32 aCell) const { return aCell == 0 ? 0 : fCellEnds[size_t(aCell) - 1]; }

    QStringList fNames;
    QString fText;
    std::vector<qint32> fCellEnds;
    // Row r's cells are fCellEnds[fRowFirstCell[r]] up to the next row's
    // first; the last entry is where the next row's cells will begin.
    std::vector<qint32> fRowFirstCell{0};
    std::vector<char> fChecked;
    std::vector<TkvLineSpan> fRowLines;
};
