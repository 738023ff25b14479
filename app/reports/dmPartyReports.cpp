/*
 * Builds four reports: the documents of one customer, estimates against jobs, sales by
 * salesperson, and materials by vendor. In the first three, GetSQL writes one query and SetParams
 * appends its values, under the same conditions and in the order of the placeholders. The grouped
 * reports begin a new group wherever a key changes from one row to the next, so they depend on the
 * query's sort order. The conversion and sales reports pass some settings on as report variables,
 * which ApplySettingsToReport must set before the body is built. The vendor report instead gathers
 * its data in FillData, and its body reads only what was gathered there.
 */
#include "dmPartyReports.h"

#include "Broker.h"
#include "kvReportFormat.h"
#include "kvUtils.h"

// These texts stand for "no filter". The reports compare a setting with them exactly, so whatever
// offers the choices must use the same constants.
const QString cAllCustomers = QStringLiteral("[All Customers]");
const QString cAllSalespeople = QStringLiteral("[All Salespeople]");
const QString cAllStatuses = QStringLiteral("[All Statuses]");

namespace {

// Compared with the chosen grouping and with the GroupReportBy variable, so it must stay equal to
// the customer entry in GroupChoices().
const QString cConversionByCustomer = QStringLiteral("Customer");

// The width of a column of amounts.
constexpr double kAmountWidth = 40;

// A caption over a column of amounts.
void AddAmountCaption(TkvBand& aBand, double aX, double aY, const QString& aText)
{
    aBand.AddText(QRectF(aX, aY, kAmountWidth, 5), aText, kvReportFont(9, true), Qt::AlignRight | Qt::AlignTop);
}

// An amount of a column.
void AddAmount(TkvBand& aBand, double aX, double aY, Currency aValue, bool aBold = false)
{
    aBand.AddAmount(QRectF(aX, aY, kAmountWidth, 5), aValue, kvReportFont(9, aBold));
}

// An item's price in a column of amounts, without the currency's mark.
void AddEachPrice(TkvBand& aBand, double aX, double aY, Currency aValue)
{
    aBand.AddValue(QRectF(aX, aY, kAmountWidth, 5), TkvTextKind::Amount, kvReportEachPrice(aValue), kvReportFont(9),
                   Qt::AlignRight | Qt::AlignTop);
}

} // namespace

// Only the share of the jobs is rounded; the estimates get the rest, so the two always add up to
// 100 once a share is calculated.
QString kvConversionPercentages(Currency aEstimates, Currency aJobs)
{
    const Currency one = Currency::FromUnits(1);
    // Jobs below one whole unit count as none. The estimates then get 100% only if they are above
    // one unit; estimates of exactly 1 with no jobs give 0% for both.
    if (aJobs < one)
        return aEstimates > one ? QStringLiteral("Estimates 100% / Jobs 0%") : QStringLiteral("Estimates 0% / Jobs 0%");
    // Exactly, in ten-thousandths: JP = round(100 * J / (E + J)), a half up.
    const qint64 whole = aEstimates.Raw() + aJobs.Raw();
    // Negative estimates can cancel the jobs, so the sum may be zero or less even though the jobs
    // are at least one unit; it must not become the divisor.
    if (whole <= 0)
        return QStringLiteral("Estimates 0% / Jobs 0%");
    // Adding the whole before dividing by twice the whole adds one half, so cutting off the
    // fraction rounds a half up. Estimates of 7 and jobs of 1 are 70000 and 10000 raw: (2000000 +
    // 80000) / 160000 = 13, from 12.5%, which leaves 87 for the estimates. The 128 bits keep the
    // multiplication by 200 from overflowing on very large sums.
    const __int128 scaled = __int128(aJobs.Raw()) * 200 + whole;
    const int jobs = int(scaled / (__int128(whole) * 2));
    return QStringLiteral("Estimates %1% / Jobs %2%").arg(100 - jobs).arg(jobs);
}

// ---------------------------------------------------------------------------

const TQLCustomerHistoryReportSettings* TCustomerHistoryReportDM::Settings() const
{
    // Null stands for missing settings as well as for settings of another report; raising for both
    // lets the callers use the result unchecked.
    const auto* s = dynamic_cast<const TQLCustomerHistoryReportSettings*>(ReportSettings());
    if (!s)
        throw EkvReportError(QStringLiteral("The customer history has no settings."));
    return s;
}

QString TCustomerHistoryReportDM::GetSQL() const
{
    // The customer's name is a bound value, so any name finds its own rows.
    const QString date = SqlName(QStringLiteral("Date"));
    // The outer join keeps documents without a salesperson. The customer's join is outer too, but
    // the condition on the customer's name drops rows without a customer. Both texts are filled in
    // by one arg call, so a percent sign inside the inserted total expression is not taken for a
    // placeholder.
    return QStringLiteral("SELECT f.Class, f.Archived, f.%1 AS %1, f.Number, f.Description, c.ContactName AS Contact, "
                          "c.UniqueListName AS CustName, s.UniqueListName AS Salesperson, %2 AS Total "
                          "FROM FinDocs f LEFT OUTER JOIN Salespeople s ON f.SalespersonId = s.Id "
                          "LEFT OUTER JOIN Customers c ON c.Id = f.CustomerId "
                          "WHERE f.%1 >= ? AND f.%1 <= ? AND c.UniqueListName = ? "
                          "ORDER BY %1 NULLS FIRST, f.Number, f.Id")
        .arg(date, cDocumentTotalSql);
}

void TCustomerHistoryReportDM::SetParams(QVariantList& aParams) const
{
    const TQLCustomerHistoryReportSettings* s = Settings();
    TBroker* broker = ReportBroker();
    // Start date, end date and name, in the order of the three placeholders; both dates belong to
    // the range.
    aParams << broker->BindDateTime(s->StartDate) << broker->BindDateTime(s->EndDate) << s->UniqueListName;
}

TkvBand TCustomerHistoryReportDM::RowBand(int aRow, double aWidth) const
{
    TkvBand band(TkvBandKind::MasterData);
    band.AddText(QRectF(0, 1, aWidth, 6),
                 kvDocumentKind(Text(aRow, "Class")) + QStringLiteral(" #") + Text(aRow, "Number") +
                     QStringLiteral(" for ") + Text(aRow, "Contact"),
                 kvReportFont(10, true));
    std::vector<TField> fields{{QStringLiteral("Date:"), Date(aRow, "Date")}};
    const QString salesperson = Text(aRow, "Salesperson");
    // The outer join leaves this empty for a document without a salesperson, and then the whole
    // field is left out instead of printing a bare caption.
    if (!salesperson.isEmpty())
        fields.push_back({QStringLiteral("Salesperson:"), salesperson});
    // The description's position follows from the fields really added, so the band's height can be
    // set only at the end.
    double y = NextRow(band, AddFields(band, aWidth, fields) + 5);
    band.AddText(QRectF(0, y, DescriptionWidth(aWidth), 4), Text(aRow, "Description"), kvReportFont(9));
    AddRowTotal(band, y, aWidth, Money(aRow, "Total"));
    band.Height = y + 8;
    return band;
}

// ---------------------------------------------------------------------------

QStringList TConversionReportDM::GroupChoices()
{
    // These are both the choices offered and the values that Settings() accepts.
    return {QStringLiteral("Customer"), QStringLiteral("Salesperson")};
}

const TQLConversionReportSettings* TConversionReportDM::Settings() const
{
    const auto* s = dynamic_cast<const TQLConversionReportSettings*>(ReportSettings());
    if (!s)
        throw EkvReportError(QStringLiteral("The conversion report has no settings."));
    // GetSQL takes any grouping other than "Customer" to mean the salesperson, so an unknown text
    // has to be stopped here or it would silently group the wrong way.
    if (!GroupChoices().contains(s->SortedBy))
        throw EkvReportError(QStringLiteral("\"%1\" is not a grouping of this report.").arg(s->SortedBy));
    return s;
}

// Any text other than the "all" entry counts as a customer's name, even an empty one, and is bound
// as such.
bool TConversionReportDM::SingleCustomer() const
{
    return Settings()->Customer != cAllCustomers;
}

QString TConversionReportDM::GetSQL() const
{
    const TQLConversionReportSettings* s = Settings();
    const QString date = SqlName(QStringLiteral("Date"));
    // The template groups on the column named Customer: grouped by
    // salesperson, it carries the salesperson.
    const bool bySalesperson = !SingleCustomer() && s->SortedBy != cConversionByCustomer;
    // %3 is the alias of the table that supplies the group's name: s when grouping by salesperson,
    // otherwise c. BuildBody can then read one column, Customer, in both cases.
    QString sql = QStringLiteral("SELECT f.%1 AS %1, f.Class, f.Number, f.Description, %2 AS Total, "
                                 "s.UniqueListName AS Salesperson, %3.UniqueListName AS Customer "
                                 "FROM FinDocs f LEFT JOIN Salespeople s ON f.SalespersonId = s.Id "
                                 "LEFT JOIN Customers c ON f.CustomerId = c.Id "
                                 "WHERE f.%1 >= ? AND f.%1 <= ?")
                      .arg(date, cDocumentTotalSql, bySalesperson ? QStringLiteral("s") : QStringLiteral("c"));
    // With a single customer all rows fall into one group, so the salesperson leads the sort order
    // instead. For all customers the group's name must come first, or BuildBody would print a
    // group in several pieces.
    if (SingleCustomer())
        sql += QStringLiteral(" AND c.UniqueListName = ? ORDER BY Salesperson NULLS FIRST, f.Class, %1, f.Number, f.Id")
                   .arg(date);
    else
        sql += QStringLiteral(" ORDER BY Customer NULLS FIRST, f.Class, %1, f.Number, f.Id").arg(date);
    return sql;
}

void TConversionReportDM::SetParams(QVariantList& aParams) const
{
    const TQLConversionReportSettings* s = Settings();
    TBroker* broker = ReportBroker();
    aParams << broker->BindDateTime(s->StartDate) << broker->BindDateTime(s->EndDate);
    // Must follow the same test as the extra condition in GetSQL, so that placeholders and values
    // stay equal in number.
    if (SingleCustomer())
        aParams << s->Customer;
}

void TConversionReportDM::ApplySettingsToReport()
{
    // The query has already put the right names into the Customer column; BuildBody uses this
    // variable only to word the heading of a group without a name.
    Variables().Set(QStringLiteral("GroupReportBy"), Settings()->SortedBy);
}

namespace {

// Where the conversion report's columns stand on a band of that width: the
// total at its right edge, the salesperson before it, and the description
// between the number and the salesperson.
struct TConversionColumns
{
    static constexpr double Number = 40;
    static constexpr double Description = 58;
    // Total must be declared before Salesperson: members are initialised in the order of their
    // declaration, and Salesperson is worked out from Total.
    double Total;
    double Salesperson;

    // On a width of 190 the total starts at 150 and the salesperson at 114, which leaves 114 - 2 -
    // 58 = 54 for the description.
    explicit TConversionColumns(double aWidth) : Total(aWidth - kAmountWidth), Salesperson(Total - 36) {}
    double DescriptionWidth() const { return Salesperson - 2 - Description; }
};

} // namespace

// The space under the "Kind" caption stays empty, since the class heading above the rows names the
// kind. The row takes its positions from the same TConversionColumns as the headings in BuildBody,
// so both move together.
TkvBand TConversionReportDM::RowBand(int aRow, double aWidth) const
{
    const TConversionColumns columns(aWidth);
    TkvBand band(TkvBandKind::DetailData, 5.5);
    band.AddDate(QRectF(0, 0, 22, 5), Date(aRow, "Date"), kvReportFont(9));
    band.AddText(QRectF(columns.Number, 0, 18, 5), Text(aRow, "Number"), kvReportFont(9));
    band.AddText(QRectF(columns.Description, 0, columns.DescriptionWidth(), 5), Text(aRow, "Description"),
                 kvReportFont(9));
    band.AddText(QRectF(columns.Salesperson, 0, 34, 5), Text(aRow, "Salesperson"), kvReportFont(9));
    AddAmount(band, columns.Total, 0, Money(aRow, "Total"));
    return band;
}

void TConversionReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const TConversionColumns columns(width);
    // The captions of the sums stand left of the column of amounts.
    const double sumCaption = columns.Total - 70;
    const bool byCustomer = Variables().Text(QStringLiteral("GroupReportBy")) == cConversionByCustomer;
    // The totals are members, so they are cleared here; a second build would otherwise add to the
    // sums of the first.
    fEstimatesTotal = Currency();
    fJobsTotal = Currency();

    TkvBand headings(TkvBandKind::ColumnHeader, 7);
    const QList<QPair<double, QString>> captions{{0, QStringLiteral("Date")},
                                                 {22, QStringLiteral("Kind")},
                                                 {columns.Number, QStringLiteral("Number")},
                                                 {columns.Description, QStringLiteral("Description")},
                                                 {columns.Salesperson, QStringLiteral("Salesperson")}};
    for (const auto& c : captions)
        headings.AddText(QRectF(c.first, 1, 30, 5), c.second, kvReportFont(9, true));
    AddAmountCaption(headings, columns.Total, 1, QStringLiteral("Total"));
    headings.AddLine(0, 6.5, width, 0.3);
    aReport.AddBand(std::move(headings));

    const MemTable& rows = ReportRows();
    int row = 0;
    while (row < rows.RowCount()) {
        // Despite its name, this column holds the salesperson when the report is grouped by
        // salesperson.
        const QString group = Text(row, "Customer");
        TkvBand header(TkvBandKind::GroupHeader, 8);
        header.KeepWithNext = true;
        // Rows without a name read as empty text and, sorted with NULLS FIRST, form a group ahead
        // of the named ones.
        header.AddText(QRectF(0, 1, width, 6),
                       !group.isEmpty() ? group
                       : byCustomer     ? QStringLiteral("No Customer")
                                        : QStringLiteral("No Salesperson"),
                       kvReportFont(11, true));
        aReport.AddBand(std::move(header));
        Currency estimates;
        Currency jobs;
        // The three nested loops advance the same row. Each inner condition holds for the row at
        // which the outer loop stands, so every pass uses up at least one row and the loops come
        // to an end.
        while (row < rows.RowCount() && Text(row, "Customer") == group) {
            const QString kind = Text(row, "Class");
            // The first eight letters fit "Estimate" exactly, so that kind gives "Estimates". The
            // sums below are sorted by this very text, so a change to the heading's wording also
            // changes where the amounts are counted.
            const QString heading = kvDocumentKind(kind).left(8) + QLatin1Char('s');
            TkvBand classHeader(TkvBandKind::GroupHeader, 6);
            classHeader.KeepWithNext = true;
            classHeader.AddText(QRectF(22, 0.5, 40, 5), heading, kvReportFont(9, true));
            aReport.AddBand(std::move(classHeader));
            Currency sum;
            // The group is tested again because the next group may begin with the same class;
            // without that test its rows would be drawn into this one.
            for (; row < rows.RowCount() && Text(row, "Customer") == group && Text(row, "Class") == kind; ++row) {
                const Currency total = Money(row, "Total");
                // Each amount counts twice: in the sum of its class and in the group's estimates
                // or jobs. Everything that is not headed "Estimates" goes to the jobs.
                sum += total;
                (heading == QStringLiteral("Estimates") ? estimates : jobs) += total;
                aReport.AddBand(RowBand(row, width));
            }
            TkvBand classFooter(TkvBandKind::GroupFooter, 7);
            classFooter.AddText(QRectF(sumCaption, 1, 68, 5), heading + QStringLiteral(" Total:"),
                                kvReportFont(9, true), Qt::AlignRight | Qt::AlignTop);
            AddAmount(classFooter, columns.Total, 1, sum, true);
            aReport.AddBand(std::move(classFooter));
        }
        TkvBand footer(TkvBandKind::GroupFooter, 9);
        footer.AddText(QRectF(0, 1, width, 5), kvConversionPercentages(estimates, jobs), kvReportFont(9, true),
                       Qt::AlignRight | Qt::AlignTop);
        footer.AddLine(0, 7.5, width, 0.2);
        aReport.AddBand(std::move(footer));
        // Added once for each group, after all its classes, so the summary covers exactly the
        // groups printed.
        fEstimatesTotal += estimates;
        fJobsTotal += jobs;
    }

    // The summary stands outside the loop and is printed even when there are no rows; both
    // percentages are then 0%.
    TkvBand summary(TkvBandKind::Summary, 20);
    summary.AddLine(0, 1, width, 0.3);
    summary.AddText(QRectF(sumCaption, 3, 68, 5), QStringLiteral("Total Estimates:"), kvReportFont(10, true),
                    Qt::AlignRight | Qt::AlignTop);
    AddAmount(summary, columns.Total, 3, fEstimatesTotal, true);
    summary.AddText(QRectF(sumCaption, 9, 68, 5), QStringLiteral("Total Jobs:"), kvReportFont(10, true),
                    Qt::AlignRight | Qt::AlignTop);
    AddAmount(summary, columns.Total, 9, fJobsTotal, true);
    // Worked out from the grand totals and not averaged over the groups. Groups with estimates and
    // jobs of 300 and 100, and of 0 and 100, show 25% and 100% jobs; together 200 of 500 gives
    // 40%.
    summary.AddText(QRectF(0, 15, width, 5), kvConversionPercentages(fEstimatesTotal, fJobsTotal),
                    kvReportFont(10, true), Qt::AlignRight | Qt::AlignTop);
    aReport.AddBand(std::move(summary));
}

// ---------------------------------------------------------------------------

const TQLSalesBySalespersonReportSettings* TSalesBySalespersonReportDM::Settings() const
{
    const auto* s = dynamic_cast<const TQLSalesBySalespersonReportSettings*>(ReportSettings());
    if (!s)
        throw EkvReportError(QStringLiteral("The sales report has no settings."));
    return s;
}

bool TSalesBySalespersonReportDM::SingleSalesperson() const
{
    return Settings()->SalespersonName != cAllSalespeople;
}

QString TSalesBySalespersonReportDM::GetSQL() const
{
    const TQLSalesBySalespersonReportSettings* s = Settings();
    const QString date = SqlName(QStringLiteral("Date"));
    // Documents without a salesperson are nobody's sales.
    QString sql = QStringLiteral("SELECT c.UniqueListName AS Customer, s.UniqueListName AS Salesperson, f.Description, "
                                 "f.Total, f.Number, f.%1 AS %1, f.Class, st.UniqueListName AS Status "
                                 "FROM FinDocs f INNER JOIN Salespeople s ON s.Id = f.SalespersonId "
                                 "LEFT JOIN Customers c ON c.Id = f.CustomerId "
                                 "LEFT JOIN JobStatusFlags st ON st.Id = f.StatusId "
                                 "WHERE f.%1 >= ? AND f.%1 <= ?")
                      .arg(date);
    // This placeholder stands between the dates and the salesperson's name, and SetParams appends
    // the job class at the same place.
    if (!s->IncludeEstimates)
        sql += QStringLiteral(" AND f.Class = ?");
    // One salesperson makes a single group, so the rows can run by date alone. For all of them the
    // name must lead the order, because BuildBody starts a group at each change of name.
    if (SingleSalesperson())
        return sql + QStringLiteral(" AND s.UniqueListName = ? ORDER BY f.%1, f.Number, f.Id").arg(date);
    return sql + QStringLiteral(" ORDER BY Salesperson, f.Class, f.%1, f.Number, f.Id").arg(date);
}

// Without estimates and for one salesperson there are four values: start, end, class and name.
// Each optional one depends on the same test as its condition in GetSQL.
void TSalesBySalespersonReportDM::SetParams(QVariantList& aParams) const
{
    const TQLSalesBySalespersonReportSettings* s = Settings();
    TBroker* broker = ReportBroker();
    aParams << broker->BindDateTime(s->StartDate) << broker->BindDateTime(s->EndDate);
    if (!s->IncludeEstimates)
        aParams << cJobClass;
    if (SingleSalesperson())
        aParams << s->SalespersonName;
}

// Narrows the fetched rows to the chosen status, compared exactly. A document without a status
// reads as empty text and is dropped when a named status is chosen.
void TSalesBySalespersonReportDM::FilterReportRows(MemTable& aRows)
{
    const QString status = Settings()->Status;
    if (status == cAllStatuses)
        return;
    // Runs from the last row to the first, because removing a row moves the later ones down; going
    // forward would skip the row that takes the place of a removed one.
    for (int row = aRows.RowCount() - 1; row >= 0; --row)
        if (aRows.Value(row, QStringLiteral("Status")).toString() != status)
            aRows.RemoveRow(row);
}

void TSalesBySalespersonReportDM::ApplySettingsToReport()
{
    const TQLSalesBySalespersonReportSettings* s = Settings();
    // Only the date parts are kept, for the caption of each sum; the query binds the full values
    // from the settings.
    Variables().Set(QStringLiteral("StartDate"), s->StartDate.date());
    Variables().Set(QStringLiteral("EndDate"), s->EndDate.date());
    Variables().Set(QStringLiteral("DetailedReport"), s->DetailedReport);
}

// The customer ends at 102, before the amount, which takes 104 to 144. The status gets what is
// left from 148 on, so the body has to be wider than that.
TkvBand TSalesBySalespersonReportDM::RowBand(int aRow, double aWidth) const
{
    TkvBand band(TkvBandKind::MasterData, 5.5);
    band.AddText(QRectF(4, 0, 40, 5), kvDocumentKind(Text(aRow, "Class")) + QStringLiteral(" #") + Text(aRow, "Number"),
                 kvReportFont(9));
    band.AddText(QRectF(44, 0, 58, 5), Text(aRow, "Customer"), kvReportFont(9));
    AddAmount(band, 104, 0, Money(aRow, "Total"));
    band.AddText(QRectF(148, 0, aWidth - 148, 5), Text(aRow, "Status"), kvReportFont(9));
    return band;
}

void TSalesBySalespersonReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const bool detailed = Variables().Bool(QStringLiteral("DetailedReport"));
    // Built once, since each group's footer names the same period after the salesperson's name.
    const QString period = QStringLiteral("'s Total From %1 to %2:")
                               .arg(kvFormatDate(Variables().Value(QStringLiteral("StartDate")).toDate()),
                                    kvFormatDate(Variables().Value(QStringLiteral("EndDate")).toDate()));
    const MemTable& rows = ReportRows();
    bool first = true;
    // The loop has no step of its own: the inner loop moves row on, and always by at least one, as
    // the name was read from that row.
    for (int row = 0; row < rows.RowCount();) {
        const QString name = Text(row, "Salesperson");
        TkvBand header(TkvBandKind::GroupHeader, 8);
        header.KeepWithNext = true;
        // In the detailed report each salesperson begins a new page, except the first, who would
        // otherwise leave an empty page in front. The short report runs on without breaks.
        header.StartNewPage = detailed && !first;
        header.AddText(QRectF(0, 1, width, 6), name, kvReportFont(11, true));
        aReport.AddBand(std::move(header));
        first = false;
        // The group's sum counts every row, shown or not.
        Currency sum;
        for (; row < rows.RowCount() && Text(row, "Salesperson") == name; ++row) {
            sum += Money(row, "Total");
            if (detailed)
                aReport.AddBand(RowBand(row, width));
        }
        TkvBand footer(TkvBandKind::GroupFooter, 8);
        // The caption's box ends 2 short of the amount, which stands at the right edge of the
        // body.
        footer.AddText(QRectF(0, 1, width - kAmountWidth - 2, 5), name + period, kvReportFont(9, true));
        AddAmount(footer, width - kAmountWidth, 1, sum, true);
        aReport.AddBand(std::move(footer));
    }
}

// ---------------------------------------------------------------------------

QString TMaterialsByVendorReportDM::VendorSQL()
{
    return QStringLiteral("SELECT v.Id, v.UniqueListName AS Company, v.Phone1, v.BAddress1, v.BAddress2, v.BCity, "
                          "v.BState, v.BZip FROM Vendors v ORDER BY Company, v.Id");
}

QString TMaterialsByVendorReportDM::ItemSQL()
{
    // A table added here must have the five columns selected below, under the same names, since
    // the parts are joined into one result.
    const QStringList tables{QStringLiteral("PartItems"), QStringLiteral("OneDimensionalItems"),
                             QStringLiteral("TwoDimensionalItems"), QStringLiteral("ThreeDimensionalItems"),
                             QStringLiteral("Garment"), QStringLiteral("LiquidItems")};
    QStringList parts;
    for (const QString& table : tables)
        parts << QStringLiteral("SELECT VendorId, ListID, UniqueListName, Cost, Total FROM %1 "
                                "WHERE VendorId <> '' AND VendorId IS NOT NULL")
                     .arg(table);
    // UNION also removes duplicates, so rows that agree in all five columns appear once. ListID
    // leads the sort order because BuildBody prints a heading at each change of list. The only
    // placeholder takes the vendor's Id.
    return QStringLiteral("SELECT VendorId, ListID, UniqueListName AS ItemName, Cost, Total FROM (\n") +
           parts.join(QStringLiteral("\nUNION\n")) +
           QStringLiteral("\n) items WHERE VendorId = ? ORDER BY ListID, UniqueListName");
}

void TMaterialsByVendorReportDM::FillData()
{
    // Cleared before the early return, so a run without chosen vendors prints nothing instead of
    // the vendors of the run before.
    fVendors.clear();
    const auto* s = dynamic_cast<const TQLMaterialsByVendorSettings*>(ReportSettings());
    if (!s || s->VendorsToPrint.isEmpty())
        return;
    const MemTable vendors = RunQuery(VendorSQL());
    for (int v = 0; v < vendors.RowCount(); ++v) {
        auto text = [&](const char* aColumn) { return vendors.Value(v, QString::fromLatin1(aColumn)).toString(); };
        // Compares whole names, ignoring case. Vendors not chosen are skipped before their items
        // are read, so they cost no query.
        if (!s->VendorsToPrint.contains(text("Company"), Qt::CaseInsensitive))
            continue;
        TkvVendorMaterials vendor;
        vendor.Company = text("Company");
        vendor.Phone = text("Phone1");
        vendor.Address << text("BAddress1");
        // The second address line is left out when empty, while the city line is always added; the
        // header's height in BuildBody follows the number of lines.
        if (!text("BAddress2").isEmpty())
            vendor.Address << text("BAddress2");
        vendor.Address << kvCityStateZipString(text("BCity"), text("BState"), text("BZip"));
        // Runs once for each chosen vendor, with the vendor's Id as the bound value. The items
        // arrive sorted by list and name, and that order is kept in vendor.Items.
        const MemTable items = RunQuery(ItemSQL(), {text("Id")});
        for (int i = 0; i < items.RowCount(); ++i)
            vendor.Items.push_back({items.Value(i, QStringLiteral("ListID")).toString(),
                                    items.Value(i, QStringLiteral("ItemName")).toString(),
                                    TBroker::ReadMoney(items.Value(i, QStringLiteral("Cost"))),
                                    TBroker::ReadMoney(items.Value(i, QStringLiteral("Total")))});
        fVendors.push_back(std::move(vendor));
    }
}

void TMaterialsByVendorReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    for (const TkvVendorMaterials& vendor : fVendors) {
        // This height is provisional and is replaced once y is known. With three address lines the
        // phone stands at 8, the address at 13, 18 and 23, and the amount captions at 29, which
        // gives a final height of 35.
        TkvBand header(TkvBandKind::MasterData, 8 + 5 * (vendor.Address.size() + 1) + 6);
        header.KeepWithNext = true;
        header.AddText(QRectF(0, 1, 60, 6), QStringLiteral("Materials Purchased From"), kvReportFont(11, true));
        header.AddText(QRectF(60, 1, width - 60, 6), vendor.Company, kvReportFont(11, true));
        double y = 8;
        header.AddText(QRectF(60, y, width - 60, 5), vendor.Phone, kvReportFont(9));
        // y is raised before it is used, so the first address line falls below the phone number
        // and y ends on the last line printed.
        for (const QString& line : vendor.Address)
            header.AddText(QRectF(60, y += 5, width - 60, 5), line, kvReportFont(9));
        y += 6;
        AddAmountCaption(header, width - 2 * kAmountWidth, y, QStringLiteral("Cost"));
        AddAmountCaption(header, width - kAmountWidth, y, QStringLiteral("Total"));
        header.Height = y + 6;
        aReport.AddBand(std::move(header));
        // As in the other reports, the inner loop moves i on. A vendor without items skips this
        // and still gets its header and the closing line.
        for (size_t i = 0; i < vendor.Items.size();) {
            const QString list = vendor.Items[i].ListID;
            TkvBand group(TkvBandKind::GroupHeader, 6);
            group.KeepWithNext = true;
            group.AddText(QRectF(4, 0.5, width - 4, 5), list, kvReportFont(9, true));
            aReport.AddBand(std::move(group));
            for (; i < vendor.Items.size() && vendor.Items[i].ListID == list; ++i) {
                TkvBand row(TkvBandKind::DetailData, 5.5);
                // The name ends at the body's width less 82, which leaves 2 before the Cost
                // column; that column and Total use the same positions as their captions in the
                // header.
                row.AddText(QRectF(8, 0, width - 2 * kAmountWidth - 10, 5), vendor.Items[i].Name, kvReportFont(9));
                AddEachPrice(row, width - 2 * kAmountWidth, 0, vendor.Items[i].Cost);
                AddEachPrice(row, width - kAmountWidth, 0, vendor.Items[i].Total);
                aReport.AddBand(std::move(row));
            }
        }
        TkvBand gap(TkvBandKind::GroupFooter, 6);
        gap.AddLine(0, 3, width, 0.2);
        aReport.AddBand(std::move(gap));
    }
}
