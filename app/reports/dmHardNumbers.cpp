/*
 * Turns a price breakdown into two columns, expenses at the left and profits at the right, with
 * totals and percentages beneath. FillData copies the figures from the breakdown in the report
 * settings into fRow, and BuildBody draws from fRow alone, so the fill has to come first. No
 * figure is added up from the printed rows: the column totals come from the breakdown itself.
 */
#include "dmHardNumbers.h"

#include "kvIntf.h"
#include "kvReportFormat.h"

void THardNumbersReportDM::FillData()
{
    // Starts from a zero row, so figures of an earlier run cannot stay behind. Without settings of
    // the right type, or without a breakdown in them, the row stays zero and the page prints
    // zeros.
    fRow = TkvHardNumbersRow();
    auto* settings = dynamic_cast<TQLHardNumbersReportSettings*>(ReportSettings());
    IkvHardNumbers* h = settings ? settings->HardNumbers : nullptr;
    if (!h)
        return;
    // Each figure is rounded to cents once, from its exact value.
    auto cents = [](Currency aValue) { return kvReportRoundToCents(aValue); };
    fRow.MatCost = cents(h->GetMaterialCost());
    fRow.MatMarkup = cents(h->GetMaterialMarkup());
    fRow.OverheadLaborProduction = cents(h->OverheadProductionLabor());
    fRow.OverheadLaborDesign = cents(h->OverheadDesignLabor());
    fRow.ProfitLaborProduction = cents(h->ProfitProductionLabor());
    fRow.ProfitLaborDesign = cents(h->ProfitDesignLabor());
    fRow.MiscAdjustments = cents(h->GetMiscAdjustments());
    // The two discounts are added before rounding: 0.004 and 0.004 give 0.01, where rounding each
    // first would give 0.00.
    fRow.Discounting = cents(h->GetJobDiscount() + h->GetQuantityDiscount());
    fRow.MarketLevel = cents(h->GetMarketLevelAdjustment());
    fRow.ShopWorkload = cents(h->GetShopWorkloadAdjustment());
    fRow.Margin = cents(h->GetMarginAdjustment());
    fRow.Overrides = cents(h->GetOverriddenPriceAdjustment());
    fRow.ExpensesTotal = cents(h->ExpenseAmount());
    fRow.ProfitsTotal = cents(h->ProfitAmount());
    // Rounded from the exact sum, so it can differ by a cent from the two printed totals: 10.004
    // and 5.004 print as 10.00 and 5.00, but their total as 15.01.
    fRow.Total = cents(h->ExpenseAmount() + h->ProfitAmount());
    fRow.ProfitsPercent = h->ProfitPercentage();
    fRow.ExpensesPercent = h->ExpensePercentage();
}

void THardNumbersReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const double half = width / 2;
    const double labelWidth = 53;
    // The 4 keeps the expense amounts clear of the profit captions, which start at half.
    const double amountWidth = half - labelWidth - 4;
    // The totals' captions are short: their amounts take the room of the
    // rows' captions as well.
    const double totalLeft = 20;
    // Makes the totals end at the same right edge as the row amounts. With a width of 190,
    // amountWidth is 95 - 53 - 4 = 38 and totalWidth is 53 + 38 - 20 = 71; both end at 91.
    const double totalWidth = labelWidth + amountWidth - totalLeft;
    const QFont font = kvReportFont(10);
    const QFont bold = kvReportFont(10, true);

    TkvBand heading(TkvBandKind::ColumnHeader, 9);
    heading.AddText(QRectF(0, 1, half - 6, 6), QStringLiteral("Expenses"), kvReportFont(12, true));
    heading.AddText(QRectF(half, 1, half, 6), QStringLiteral("Profits"), kvReportFont(12, true));
    heading.AddLine(0, 8, width);
    heading.KeepWithNext = true;
    aReport.AddBand(std::move(heading));

    const QList<QPair<QString, Currency>> expenses{
        {QStringLiteral("Material Cost:"), fRow.MatCost},
        {QStringLiteral("Overhead Labor (Design):"), fRow.OverheadLaborDesign},
        {QStringLiteral("Overhead Labor (Production):"), fRow.OverheadLaborProduction},
    };
    const QList<QPair<QString, Currency>> profits{
        {QStringLiteral("Material Markups:"), fRow.MatMarkup},
        {QStringLiteral("Profit Labor (Design):"), fRow.ProfitLaborDesign},
        {QStringLiteral("Profit Labor (Production):"), fRow.ProfitLaborProduction},
        {QStringLiteral("Misc. Adjustments:"), fRow.MiscAdjustments},
        {QStringLiteral("Discounts:"), fRow.Discounting},
        {QStringLiteral("Market Level Adjustment:"), fRow.MarketLevel},
        {QStringLiteral("Shop Workload Adjustments:"), fRow.ShopWorkload},
        {QStringLiteral("Overriden Price Adjustment:"), fRow.Overrides},
        {QStringLiteral("\"Margin\" Adjustment:"), fRow.Margin},
    };
    // Both lists share one band, because row i of each side must stand at the same height.
    TkvBand rows(TkvBandKind::MasterData);
    const double rowHeight = 6;
    auto addRow = [&](double aX, int aIndex, const QString& aLabel, Currency aAmount) {
        rows.AddText(QRectF(aX, aIndex * rowHeight, labelWidth, rowHeight), aLabel, font);
        rows.AddAmount(QRectF(aX + labelWidth, aIndex * rowHeight, amountWidth, rowHeight), aAmount, font);
    };
    for (int i = 0; i < expenses.size(); ++i)
        addRow(0, i, expenses[i].first, expenses[i].second);
    for (int i = 0; i < profits.size(); ++i)
        addRow(half, i, profits[i].first, profits[i].second);
    // Nine profit rows against three expense rows, so the profits set the height: 9 * 6 + 2 = 56.
    // A longer expense list would need the larger of the two counts.
    rows.Height = profits.size() * rowHeight + 2;
    aReport.AddBand(std::move(rows));

    // The height of 22 is the bottom of the percentage row, 16 + 6.
    TkvBand totals(TkvBandKind::Summary, 22);
    totals.AddLine(0, 1, width, 0.3);
    totals.AddText(QRectF(0, 3, totalLeft, 6), QStringLiteral("Totals"), bold);
    totals.AddAmount(QRectF(totalLeft, 3, totalWidth, 6), fRow.ExpensesTotal, bold);
    totals.AddAmount(QRectF(half + totalLeft, 3, totalWidth, 6), fRow.ProfitsTotal, bold);
    totals.AddText(QRectF(0, 10, totalLeft, 6), QStringLiteral("Total:"), bold);
    totals.AddAmount(QRectF(totalLeft, 10, totalWidth, 6), fRow.Total, bold);
    totals.AddValue(QRectF(totalLeft, 16, totalWidth, 6), TkvTextKind::Percentage,
                    QStringLiteral("%1%").arg(fRow.ExpensesPercent), font, Qt::AlignRight | Qt::AlignTop);
    totals.AddValue(QRectF(half + totalLeft, 16, totalWidth, 6), TkvTextKind::Percentage,
                    QStringLiteral("%1%").arg(fRow.ProfitsPercent), font, Qt::AlignRight | Qt::AlignTop);
    aReport.AddBand(std::move(totals));
}
