#include "frLabelDefs.h"

#include "kvError.h"

#include <algorithm>

namespace {

constexpr double cLabelMMPerInch = 25.4;

double StockNumber(const QStringList& aFields, int aIndex, const QString& aRow)
{
    bool ok = false;
    const double value = aIndex < aFields.size() ? aFields.at(aIndex).toDouble(&ok) : 0;
    if (!ok)
        throw EkvError(QStringLiteral("The label stock \"%1\" cannot be read.").arg(aRow));
    return value;
}

} // namespace

TLabelDef TLabelDef::FromRow(const QString& aRow)
{
    // QString::toDouble reads "." decimals in every locale.
    const QStringList f = aRow.split(QLatin1Char(','));
    if (f.size() < 14)
        throw EkvError(QStringLiteral("The label stock \"%1\" cannot be read.").arg(aRow));
    TLabelDef def;
    def.LabelType = f.at(0);
    def.Name = f.at(1);
    def.Width = StockNumber(f, 2, aRow);
    def.Height = StockNumber(f, 3, aRow);
    def.PaperWidth = StockNumber(f, 4, aRow);
    def.PaperHeight = StockNumber(f, 5, aRow);
    def.MarginTop = StockNumber(f, 6, aRow);
    def.RowPitch = StockNumber(f, 7, aRow);
    def.MarginLeft = StockNumber(f, 8, aRow);
    def.RowCount = std::max(1, int(StockNumber(f, 9, aRow)));
    if (def.RowPitch <= 0)
        def.RowPitch = def.Height;
    const int columns = int(StockNumber(f, 13, aRow));
    if (columns < 0 || f.size() < 14 + columns)
        throw EkvError(QStringLiteral("The label stock \"%1\" cannot be read.").arg(aRow));
    def.ResizeColumnPositionsArray(columns);
    for (int i = 0; i < columns; ++i)
        def.ColumnPositions[size_t(i)] = StockNumber(f, 14 + i, aRow);
    return def;
}

std::vector<TLabelDef> kvLabelDefinitions()
{
    std::vector<TLabelDef> defs;
    for (const QString& row : kvLabelStockRows())
        defs.push_back(TLabelDef::FromRow(row));
    return defs;
}

TkvLabelGeometry kvLabelGeometry(const TLabelDef& aDef)
{
    TkvLabelGeometry g;
    g.PageSize = QPageSize(QSizeF(aDef.PaperWidth, aDef.PaperHeight), QPageSize::Inch, QString(),
                           QPageSize::ExactMatch);
    g.MarginLeft = aDef.MarginLeft * cLabelMMPerInch;
    g.MarginTop = aDef.MarginTop * cLabelMMPerInch;
    g.ColumnWidth = aDef.Width * cLabelMMPerInch;
    g.LabelHeight = aDef.Height * cLabelMMPerInch;
    g.RowPitch = aDef.RowPitch * cLabelMMPerInch;
    g.RowCount = aDef.RowCount;
    if (aDef.ColumnPositions.empty())
        g.ColumnLefts.push_back(g.MarginLeft);
    else
        for (double position : aDef.ColumnPositions)
            g.ColumnLefts.push_back(position * cLabelMMPerInch);
    return g;
}
