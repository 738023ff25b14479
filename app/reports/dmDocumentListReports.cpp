/*
 * Builds the reports that list estimates and jobs, one band for each row of a query. Each report
 * gives its SQL, the values for it in the same order, and a RowBand that draws a row; the shared
 * BuildBody sums the grand total, adds the column header, then queues the row bands and the
 * summary. Row bands are drawn later, as the layout asks for them, and read the rows and settings
 * again at that moment. Their heights follow the text: each line is placed below whatever has
 * wrapped above it.
 */
#include "dmDocumentListReports.h"

#include "Broker.h"

#include <algorithm>
#include <array>

// The class names are compared with FinDocs.Class and the flag id with StatusId, so they must
// match the stored text exactly.
const QString cEstimateClass = QStringLiteral("TQLboEstimate");
const QString cJobClass = QStringLiteral("TQLboJob");
const QString cCompletedFlagId = QStringLiteral("qSystem - CompletedFlag");

// A subtotal of 100.00 with a discount of 10.00 and a tax of 7.20 gives 97.20. The query that uses
// it must call FinDocs "f".
const QString cDocumentTotalSql = QStringLiteral("(f.Subtotal - f.DiscountAmt + f.SalesTaxAmount)");

// Drops the first five characters, so "TQLboEstimate" gives "Estimate" and "TQLboJob" gives "Job".
// A name of five characters or fewer gives an empty string.
QString kvDocumentKind(const QString& aClassName)
{
    return aClassName.mid(5);
}

// ---------------------------------------------------------------------------

QString TBaseDocumentListReportDM::Text(int aRow, const char* aColumn) const
{
    return ReportRows().Value(aRow, QString::fromLatin1(aColumn)).toString();
}

Currency TBaseDocumentListReportDM::Money(int aRow, const char* aColumn) const
{
    return TBroker::ReadMoney(ReportRows().Value(aRow, QString::fromLatin1(aColumn)));
}

// ReadDateTime takes both native and text values; a null column gives an invalid date.
QDate TBaseDocumentListReportDM::Date(int aRow, const char* aColumn) const
{
    return ReadDateTime(ReportRows().Value(aRow, QString::fromLatin1(aColumn))).date();
}

namespace {

constexpr double kFieldLabelWidth = 26;
// A row's total: its label, and the amount's field.
constexpr double kTotalLabelWidth = 16;
// Together with its label the total takes the right 56 mm of a row. DescriptionWidth relies on the
// same two widths, so a change here moves both.
constexpr double kTotalWidth = 40;

} // namespace

void TBaseDocumentListReportDM::AddField(TkvBand& aBand, double aX, double aY, double aWidth, const QString& aLabel,
                                         const QString& aValue)
{
    aBand.AddText(QRectF(aX, aY, kFieldLabelWidth, 5), aLabel, kvReportFont(9, true));
    aBand.AddText(QRectF(aX + kFieldLabelWidth, aY, aWidth - kFieldLabelWidth, 5), aValue, kvReportFont(9));
}

// The overload for dates. AddFields picks between the two by the type a field's value holds, so a
// date reaches the band as a date and not as ready text.
void TBaseDocumentListReportDM::AddField(TkvBand& aBand, double aX, double aY, double aWidth, const QString& aLabel,
                                         const QDate& aValue)
{
    aBand.AddText(QRectF(aX, aY, kFieldLabelWidth, 5), aLabel, kvReportFont(9, true));
    aBand.AddDate(QRectF(aX + kFieldLabelWidth, aY, aWidth - kFieldLabelWidth, 5), aValue, kvReportFont(9));
}

void TBaseDocumentListReportDM::AddRowTotal(TkvBand& aBand, double aY, double aWidth, Currency aTotal)
{
    aBand.AddText(QRectF(aWidth - kTotalWidth - kTotalLabelWidth, aY, kTotalLabelWidth, 5), QStringLiteral("Total:"),
                  kvReportFont(9, true));
    aBand.AddAmount(QRectF(aWidth - kTotalWidth, aY, kTotalWidth, 5), aTotal, kvReportFont(9));
}

// Ends the description 2 mm before the total's label: on a 190 mm band it is 132 wide and the
// label starts at 134. This lets both stand on one line.
double TBaseDocumentListReportDM::DescriptionWidth(double aWidth)
{
    return aWidth - kTotalWidth - kTotalLabelWidth - 2;
}

// aAt is the place when nothing has wrapped; if text already in the band reaches lower, the next
// row starts below that text instead.
double TBaseDocumentListReportDM::NextRow(const TkvBand& aBand, double aAt)
{
    return std::max(aAt, aBand.MeasuredHeight());
}

// Fills two columns from left to right and returns the top of the last row, not the space below
// it, so callers add the row's height themselves. Five fields under a one-line heading stand at 7,
// 7, 12, 12 and 17, and 17 is returned.
double TBaseDocumentListReportDM::AddFields(TkvBand& aBand, double aWidth, const std::vector<TField>& aFields)
{
    const double half = aWidth / 2;
    double y = NextRow(aBand, 7);
    for (size_t i = 0; i < aFields.size(); ++i) {
        // A new row starts at each even index but the first. It is measured against the whole
        // band, so a value that wraps in either column pushes both columns down.
        if (i > 0 && i % 2 == 0)
            y = NextRow(aBand, y + 5);
        const double x = i % 2 == 0 ? 0 : half;
        std::visit([&](const auto& aValue) { AddField(aBand, x, y, half, aFields[i].Label, aValue); },
                   aFields[i].Value);
    }
    return y;
}

// Reads fGrandTotal at once, so the sum must be complete before this is called. Without dollar
// figures only the line is left.
TkvBand TBaseDocumentListReportDM::SummaryBand(double aWidth) const
{
    TkvBand summary(TkvBandKind::Summary, 10);
    summary.AddLine(0, 1, aWidth, 0.3);
    if (IncludeDollarFigures()) {
        summary.AddText(QRectF(aWidth - 90, 3, 45 - kvCaptionGap, 6), QStringLiteral("Grand Total:"),
                        kvReportFont(10, true), Qt::AlignRight | Qt::AlignTop);
        summary.AddAmount(QRectF(aWidth - 45, 3, 45, 6), fGrandTotal, kvReportFont(10, true));
    }
    return summary;
}

void TBaseDocumentListReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    // The sum is made over all rows here and not while the bands are drawn: SummaryBand is built
    // before the first row band, and the rows are drawn later, a few at a time. Starting from zero
    // keeps an earlier run's total out.
    fGrandTotal = Currency();
    for (int row = 0; row < ReportRows().RowCount(); ++row)
        fGrandTotal += Money(row, "Total");
    AddColumnHeader(aReport);
    // The width is captured by value because the row function is called after this method has
    // returned.
    AddRowBands(aReport, [this, width](int aRow) { return RowBand(aRow, width); }, SummaryBand(width));
}

// ---------------------------------------------------------------------------

QStringList TOpenEstimatesReportDM::GetSortableFields() const
{
    // OrderByChoice puts the chosen name into the query, so each name here must also be a column
    // name or alias that GetSQL selects.
    return {QStringLiteral("Date"),        QStringLiteral("Customer"), QStringLiteral("Contact"),
            QStringLiteral("Phone"),       QStringLiteral("Salesperson"), QStringLiteral("Status"),
            QStringLiteral("Total")};
}

// Settings that are missing or of another type count as wanting the figures.
bool TOpenEstimatesReportDM::IncludeDollarFigures() const
{
    const auto* s = dynamic_cast<const TQLOpenEstimatesReportSettings*>(ReportSettings());
    return !s || s->IncludeDollarFigures;
}

// Needs settings, since SortedBy is read without a check. The left joins keep estimates that have
// no customer, salesperson or status; those columns are then null. Number and Id after the chosen
// column give rows with equal values a fixed order.
QString TOpenEstimatesReportDM::GetSQL() const
{
    const QString date = SqlName(QStringLiteral("Date"));
    return QStringLiteral("SELECT f.%1 AS %1, c.UniqueListName AS Customer, c.ContactName AS Contact, "
                          "c.Phone1 AS Phone, f.Description, s.UniqueListName AS Salesperson, f.Total, f.Number, "
                          "js.UniqueListName AS Status FROM FinDocs f LEFT JOIN Customers c ON c.Id = f.CustomerId "
                          "LEFT JOIN Salespeople s ON s.Id = f.SalespersonId "
                          "LEFT JOIN JobStatusFlags js ON js.Id = f.StatusId "
                          "WHERE f.Class = ? AND f.Archived = ?")
               .arg(date) +
           OrderByChoice(ReportSettings()->SortedBy, QStringLiteral("f.Number, f.Id"));
}

void TOpenEstimatesReportDM::SetParams(QVariantList& aParams) const
{
    // In the order of the "?" marks: the class, then the archived flag.
    aParams << cEstimateClass << ReportBroker()->BindBoolean(false);
}

TkvBand TOpenEstimatesReportDM::RowBand(int aRow, double aWidth) const
{
    TkvBand band(TkvBandKind::MasterData);
    band.AddText(QRectF(0, 1, aWidth, 6),
                 QStringLiteral("Estimate #") + Text(aRow, "Number") + QStringLiteral(" for ") +
                     Text(aRow, "Customer"),
                 kvReportFont(10, true));
    // The fifth field stands alone in the left half of the last row, which leaves the right half
    // free for the total at the same height.
    double y = AddFields(band, aWidth,
                         {{QStringLiteral("Date:"), Date(aRow, "Date")},
                          {QStringLiteral("Phone:"), Text(aRow, "Phone")},
                          {QStringLiteral("Contact:"), Text(aRow, "Contact")},
                          {QStringLiteral("Salesperson:"), Text(aRow, "Salesperson")},
                          {QStringLiteral("Status:"), Text(aRow, "Status")}});
    if (IncludeDollarFigures())
        AddRowTotal(band, y, aWidth, Money(aRow, "Total"));
    y = NextRow(band, y + 5);
    band.AddText(QRectF(0, y, DescriptionWidth(aWidth), 4), Text(aRow, "Description"), kvReportFont(9));
    // With no wrapped text the fields stand at 7, 12 and 17, the description at 22, and the band
    // is 26 high.
    band.Height = y + 4;
    return band;
}

// ---------------------------------------------------------------------------

QStringList TTransactionsByDateReportDM::GetSortableFields() const
{
    return {QStringLiteral("Type"),     QStringLiteral("Date"),        QStringLiteral("Number"),
            QStringLiteral("Customer"), QStringLiteral("Salesperson"), QStringLiteral("Total")};
}

// Stricter than the other reports' checks: the date range has no default to fall back on, so
// missing settings or settings of another type raise an error.
const TQLTransactionsByDateReportSettings* TTransactionsByDateReportDM::Settings() const
{
    const auto* s = dynamic_cast<const TQLTransactionsByDateReportSettings*>(ReportSettings());
    if (!s)
        throw EkvReportError(QStringLiteral("The transactions report has no settings."));
    return s;
}

bool TTransactionsByDateReportDM::IncludeDollarFigures() const
{
    return Settings()->IncludeDollarFigures;
}

// Each condition added here has its value added under the same test, and in the same place, in
// SetParams. Change the two together, or values land on the wrong "?" marks. Both ends of the date
// range are included.
QString TTransactionsByDateReportDM::GetSQL() const
{
    const TQLTransactionsByDateReportSettings* s = Settings();
    const QString date = SqlName(QStringLiteral("Date"));
    QString sql = QStringLiteral("SELECT f.Class AS Type, f.Archived, f.%1 AS %1, f.Number, f.Description, "
                                 "c.UniqueListName AS Customer, s.UniqueListName AS Salesperson, %2 AS Total "
                                 "FROM FinDocs f LEFT OUTER JOIN Salespeople s ON f.SalespersonId = s.Id "
                                 "LEFT OUTER JOIN Customers c ON c.Id = f.CustomerId "
                                 "WHERE f.%1 >= ? AND f.%1 <= ?")
                      .arg(date, cDocumentTotalSql);
    // 1 keeps estimates and 2 keeps jobs; with any other value there is no condition on the class.
    if (s->ShowFinDocTypes == 1 || s->ShowFinDocTypes == 2)
        sql += QStringLiteral(" AND f.Class = ?");
    if (!s->ShowArchives)
        sql += QStringLiteral(" AND f.Archived = ?");
    // A null StatusId never matches LIKE, so documents without a status are left out here.
    if (s->ShowCompletedOnly)
        sql += QStringLiteral(" AND f.StatusId LIKE ?");
    return sql + OrderByChoice(s->SortedBy, QStringLiteral("f.Number, f.Id"));
}

// With jobs only, no archives and completed only, the values are start, end, job class, false and
// the flag pattern, five for five marks.
void TTransactionsByDateReportDM::SetParams(QVariantList& aParams) const
{
    const TQLTransactionsByDateReportSettings* s = Settings();
    TBroker* broker = ReportBroker();
    aParams << broker->BindDateTime(s->StartDate) << broker->BindDateTime(s->EndDate);
    if (s->ShowFinDocTypes == 1)
        aParams << cEstimateClass;
    else if (s->ShowFinDocTypes == 2)
        aParams << cJobClass;
    if (!s->ShowArchives)
        aParams << broker->BindBoolean(false);
    // The percent signs let the flag id stand anywhere within StatusId.
    if (s->ShowCompletedOnly)
        aParams << QStringLiteral("%") + cCompletedFlagId + QStringLiteral("%");
}

TkvBand TTransactionsByDateReportDM::RowBand(int aRow, double aWidth) const
{
    TkvBand band(TkvBandKind::MasterData);
    // The heading stops 40 mm before the right edge, where "(Archived)" goes, so a long customer
    // name wraps and does not run into it.
    band.AddText(QRectF(0, 1, aWidth - 40, 6),
                 kvDocumentKind(Text(aRow, "Type")) + QStringLiteral(" #") + Text(aRow, "Number") +
                     QStringLiteral(" for ") + Text(aRow, "Customer"),
                 kvReportFont(10, true));
    if (ReportRows().Value(aRow, QStringLiteral("Archived")).toBool())
        band.AddText(QRectF(aWidth - 40, 1, 40, 6), QStringLiteral("(Archived)"), kvReportFont(9),
                     Qt::AlignRight | Qt::AlignTop);
    double y = AddFields(band, aWidth,
                         {{QStringLiteral("Date:"), Date(aRow, "Date")},
                          {QStringLiteral("Salesperson:"), Text(aRow, "Salesperson")}});
    // The two fields fill one row, so the total shares the description's line. Without wrapping
    // the fields stand at 7, the description and total at 12, and the band is 20 high.
    y = NextRow(band, y + 5);
    band.AddText(QRectF(0, y, DescriptionWidth(aWidth), 4), Text(aRow, "Description"), kvReportFont(9));
    if (IncludeDollarFigures())
        AddRowTotal(band, y, aWidth, Money(aRow, "Total"));
    band.Height = y + 8;
    return band;
}

// ---------------------------------------------------------------------------

QStringList TWIPReportDM::GetSortableFields() const
{
    // GetSQL asks OrderByChoice to remove blanks, so "Due Date" is chosen as "DueDate", the alias
    // in the query.
    return {QStringLiteral("Due Date"), QStringLiteral("Number"), QStringLiteral("Status"),
            QStringLiteral("Customer"), QStringLiteral("Total"),  QStringLiteral("Salesperson")};
}

bool TWIPReportDM::IncludeDollarFigures() const
{
    const auto* s = dynamic_cast<const TQLWipReportSettings*>(ReportSettings());
    return !s || s->IncludeDollarFigures;
}

// The IS NULL test is needed because NULL <> value is not true in SQL, and such rows would drop
// out. The left join on Jobs keeps a document that has no row there, with an empty due date.
QString TWIPReportDM::GetSQL() const
{
    // Jobs without a status are in progress too.
    return QStringLiteral("SELECT j.DueDate AS DueDate, f.Number AS Number, f.CustomerPO, "
                          "js.UniqueListName AS Status, c.UniqueListName AS Customer, f.Description AS Description, "
                          "%1 AS Total, f.Archived AS Archived, s.UniqueListName AS Salesperson "
                          "FROM FinDocs f LEFT JOIN Jobs j ON j.Id = f.Id "
                          "LEFT JOIN JobStatusFlags js ON f.StatusId = js.Id "
                          "LEFT JOIN Customers c ON f.CustomerId = c.Id "
                          "LEFT JOIN Salespeople s ON f.SalespersonId = s.Id "
                          "WHERE f.Archived = ? AND (f.StatusId IS NULL OR f.StatusId <> ?) AND f.Class = ?")
               .arg(cDocumentTotalSql) +
           OrderByChoice(ReportSettings()->SortedBy, QStringLiteral("f.Number, f.Id"), true);
}

// The order follows the WHERE clause: archived, the status to leave out, then the class.
void TWIPReportDM::SetParams(QVariantList& aParams) const
{
    aParams << ReportBroker()->BindBoolean(false) << cCompletedFlagId << cJobClass;
}

TkvBand TWIPReportDM::RowBand(int aRow, double aWidth) const
{
    TkvBand band(TkvBandKind::MasterData);
    band.AddText(QRectF(0, 1, aWidth, 6),
                 QStringLiteral("Job #") + Text(aRow, "Number") + QStringLiteral(" for ") + Text(aRow, "Customer"),
                 kvReportFont(10, true));
    double y = AddFields(band, aWidth,
                         {{QStringLiteral("Due Date:"), Date(aRow, "DueDate")},
                          {QStringLiteral("Salesperson:"), Text(aRow, "Salesperson")},
                          {QStringLiteral("Status:"), Text(aRow, "Status")},
                          {QStringLiteral("Customer PO:"), Text(aRow, "CustomerPO")}});
    // Four fields fill both halves of two rows, at 7 and 12, so the total goes on the
    // description's line at 18 and the band is 24 high when nothing wraps.
    y = NextRow(band, y + 6);
    band.AddText(QRectF(0, y, DescriptionWidth(aWidth), 4), Text(aRow, "Description"), kvReportFont(9));
    if (IncludeDollarFigures())
        AddRowTotal(band, y, aWidth, Money(aRow, "Total"));
    band.Height = y + 6;
    return band;
}

// ---------------------------------------------------------------------------

namespace {

// The summary's columns: left edge and width in millimetres. The total
// keeps the band's right edge; the customer's PO takes what is left
// before it.
struct TSummaryColumn
{
    const char* Caption;
    // The column's name in the query's rows; the drawing code also goes by it to tell the total
    // and the due date from plain text.
    const char* Field;
    double Left;
    double Width;
};
constexpr double kSummaryTotalWidth = 34;

// Each left edge is the sum of the widths before it, so widening a column means moving those after
// it. On a 190 mm band the total starts at 156 and the PO gets 22; the band must be wider than 168
// for the PO to have any width.
std::array<TSummaryColumn, 7> SummaryColumns(double aWidth)
{
    const double totalLeft = aWidth - kSummaryTotalWidth;
    return {{
        {"Due Date", "DueDate", 0, 22},        {"Number", "Number", 22, 18},
        {"Tracking/Status", "Status", 40, 28}, {"Salesperson", "Salesperson", 68, 26},
        {"Customer", "Customer", 94, 40},      {"Customer PO #", "CustomerPO", 134, totalLeft - 134},
        {"Total", "Total", totalLeft, kSummaryTotalWidth},
    }};
}

bool IsTotal(const TSummaryColumn& aColumn)
{
    // Compares the characters, since equal literals need not share one address.
    return qstrcmp(aColumn.Field, "Total") == 0;
}

} // namespace

// Uses the same column table as RowBand, so captions and values line up; the total's caption is
// aligned right, over its amounts.
void TWIPSummaryReportDM::AddColumnHeader(TkvReport& aReport) const
{
    TkvBand header(TkvBandKind::ColumnHeader, 8);
    for (const TSummaryColumn& c : SummaryColumns(aReport.BodyWidth()))
        header.AddText(QRectF(c.Left, 1, c.Width, 5), QString::fromLatin1(c.Caption), kvReportFont(8, true),
                       IsTotal(c) ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    header.AddLine(0, 7, aReport.BodyWidth(), 0.3);
    aReport.AddBand(std::move(header));
}

TkvBand TWIPSummaryReportDM::RowBand(int aRow, double aWidth) const
{
    TkvBand band(TkvBandKind::MasterData);
    for (const TSummaryColumn& c : SummaryColumns(aWidth)) {
        // One millimetre less than the column keeps neighbouring texts apart. The total takes its
        // full width below, to end at the band's right edge.
        const QRectF field(c.Left, 0, c.Width - 1, 5);
        if (IsTotal(c)) {
            if (IncludeDollarFigures())
                band.AddAmount(QRectF(c.Left, 0, c.Width, 5), Money(aRow, c.Field), kvReportFont(8));
        } else if (qstrcmp(c.Field, "DueDate") == 0) {
            band.AddDate(field, Date(aRow, c.Field), kvReportFont(8));
        } else {
            band.AddText(field, Text(aRow, c.Field), kvReportFont(8));
        }
    }
    // The description on a line of its own, under the longest column.
    const double y = std::max(5.0, band.MeasuredHeight());
    // Starts at 22, under the Number column, which leaves the due dates clear at the left. With no
    // wrapped column it stands at 5 and the band is 10 high.
    band.AddText(QRectF(22, y, aWidth - 22, 4), Text(aRow, "Description"), kvReportFont(8));
    band.Height = y + 5;
    return band;
}

TkvBand TWIPSummaryReportDM::SummaryBand(double aWidth) const
{
    TkvBand summary(TkvBandKind::Summary, 10);
    summary.AddLine(0, 1, aWidth, 0.3);
    if (IncludeDollarFigures()) {
        // On a 190 mm band the label runs from 85 to 143 and the amount from 145 to the right
        // edge, so 2 mm stay between them.
        summary.AddText(QRectF(aWidth - 105, 3, 58, 6), QStringLiteral("Total of All Jobs"), kvReportFont(10, true),
                        Qt::AlignRight | Qt::AlignTop);
        summary.AddAmount(QRectF(aWidth - 45, 3, 45, 6), GrandTotal(), kvReportFont(10, true));
    }
    return summary;
}
