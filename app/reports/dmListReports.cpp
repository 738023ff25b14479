/*
 * Prints the members of one list as a table of columns, as complete address blocks or as sheets of
 * labels. The data module registers the reports and remembers a template for each identifier; a
 * request by identifier looks both up and makes a print job. The job holds the settings, creates
 * its report object on first use and hands it the settings with each call. The report reads them
 * back through Settings(), binds its values in the order of the query's placeholders and turns the
 * rows into bands. Label jobs need no identifier, and the label stock decides their whole layout.
 */
#include "dmListReports.h"

#include "Broker.h"
#include "kvLists.h"
#include "kvReportFormat.h"
#include "kvReportRegistries.h"
#include "kvUtils.h"
#include "kvuiDMCodeSite.h"

TListReportsDataModule* ListReportsDataModule = nullptr;

namespace {

// A column carries its own reader: Value is called with the rows and a row index for each cell, so
// BuildBody can print any table without a case for each list.
struct TListColumn
{
    const char* Caption;
    double Width; // its share of the body's width, which the columns fill in proportion
    std::function<QString(const MemTable&, int)> Value;
    TkvTextKind Kind = TkvTextKind::Words; // amounts and percentages stand at the right
    bool Right() const { return Kind != TkvTextKind::Words; }
};

QString ListField(const MemTable& aRows, int aRow, const char* aColumn)
{
    return aRows.Value(aRow, QString::fromLatin1(aColumn)).toString();
}

// The returned function keeps the pointer and not a copy of the text, so aColumn must outlive it;
// the string literals in ListColumnsOf do.
std::function<QString(const MemTable&, int)> ListText(const char* aColumn)
{
    return [aColumn](const MemTable& aRows, int aRow) { return ListField(aRows, aRow, aColumn); };
}

std::function<QString(const MemTable&, int)> ListMoney(const char* aColumn)
{
    return [aColumn](const MemTable& aRows, int aRow) {
        return kvCurrencyString(TBroker::ReadMoney(aRows.Value(aRow, QString::fromLatin1(aColumn))));
    };
}

std::function<QString(const MemTable&, int)> ListPercentage(const char* aColumn)
{
    return [aColumn](const MemTable& aRows, int aRow) {
        return kvReportPercentage(aRows.Value(aRow, QString::fromLatin1(aColumn)).toDouble());
    };
}

// Only 0 selects aZero, and toInt also gives 0 for a null or unreadable value. TaxType 0 prints
// "Sales Tax", while 1 or 2 prints "Sales Tax Group".
std::function<QString(const MemTable&, int)> ListChoice(const char* aColumn, const char* aZero, const char* aOther)
{
    return [=](const MemTable& aRows, int aRow) {
        return QString::fromLatin1(aRows.Value(aRow, QString::fromLatin1(aColumn)).toInt() == 0 ? aZero : aOther);
    };
}

// The columns print from left to right in the order given here. Their widths matter only in
// relation to each other, so a template's numbers need not add up to any fixed sum.
std::vector<TListColumn> ListColumnsOf(TkvListTemplate aTemplate)
{
    switch (aTemplate) {
    case TkvListTemplate::ContactPhoneList:
        return {{"Company", 60, ListText("UniqueListName")},
                {"Contact", 45, ListText("ContactName")},
                {"Phone", 35, ListText("Phone1")},
                {"Email", 55, ListText("Email")}};
    case TkvListTemplate::MaterialItems:
        return {{"Name", 72, ListText("UniqueListName")},
                {"Part Number", 40, ListText("PartNumber")},
                {"Cost", 38, ListMoney("Cost"), TkvTextKind::Amount},
                {"Total", 38, ListMoney("Total"), TkvTextKind::Amount}};
    case TkvListTemplate::SalesTax:
        return {{"Sales Tax", 85, ListText("UniqueListName")},
                {"TaxType", 55, ListChoice("TaxType", "Sales Tax", "Sales Tax Group")},
                {"Percentage", 40, ListPercentage("Percentage"), TkvTextKind::Percentage}};
    case TkvListTemplate::Terms:
        return {{"Description", 130, ListText("Description")},
                {"Terms For", 50, ListChoice("TermsType", "Estimates", "Invoices")}};
    case TkvListTemplate::LaborRates:
        return {{"Labor Rate", 95, ListText("UniqueListName")},
                {"Rate", 45, ListMoney("BaseRate"), TkvTextKind::Amount},
                {"Per", 40, ListChoice("BaseRateInterval", "Hour", "Minute")}};
    case TkvListTemplate::Discounts:
        return {{"Discount", 120, ListText("UniqueListName")},
                {"Percentage", 50, ListPercentage("Percentage"), TkvTextKind::Percentage}};
    // Neither has columns: ListCompleteBand lays out the complete list and TMailingLabelsDM the
    // labels. Naming them without a default lets a compiler warn when a new template is not
    // handled here.
    case TkvListTemplate::ContactCompleteList:
    case TkvListTemplate::MailingLabels:
        break;
    }
    return {};
}

// The prefix picks the address: 'B' reads BCity, BState and BZip for billing, 'S' the same three
// for shipping.
QString ListCityStateZip(const MemTable& aRows, int aRow, char aPrefix)
{
    auto f = [&](const char* aName) {
        return aRows.Value(aRow, QLatin1Char(aPrefix) + QString::fromLatin1(aName)).toString();
    };
    return kvCityStateZipString(f("City"), f("State"), f("Zip"));
}

// One member of the complete list: its name, its contact details, and its
// billing and shipping addresses side by side.
TkvBand ListCompleteBand(const MemTable& aRows, int aRow, double aWidth)
{
    TkvBand band(TkvBandKind::MasterData);
    band.AddText(QRectF(0, 1, aWidth, 6), ListField(aRows, aRow, "CompanyName"), kvReportFont(11, true));
    const std::pair<const char*, const char*> details[] = {
        {"Company:", "UniqueListName"}, {"Contact:", "ContactName"}, {"Phone:", "Phone1"}, {"Alt Phone:", "Phone2"},
        {"Fax:", "Fax"},                {"Email:", "Email"},         {"Website:", "Website"},
    };
    double y = 8;
    for (const auto& d : details) {
        band.AddText(QRectF(0, y, 22, 5), QString::fromLatin1(d.first), kvReportFont(9, true));
        band.AddText(QRectF(22, y, 70, 5), ListField(aRows, aRow, d.second), kvReportFont(9));
        y += 4.5;
    }
    // The addresses share the right half. On a width of 190 they start at 95 and 142.5, each 47.5
    // wide; the details at the left end at 92, so half the width has to be at least that to keep
    // them apart.
    const double half = aWidth / 2;
    for (const auto& [x, caption, prefix] : {std::tuple{half, "Billing Address", 'B'},
                                             std::tuple{half + half / 2, "Shipping Address", 'S'}}) {
        auto f = [&](const char* aName) {
            return aRows.Value(aRow, QLatin1Char(prefix) + QString::fromLatin1(aName)).toString();
        };
        // Empty lines keep their place here, so the country stands at the same height in both
        // addresses. The labels, by contrast, close such gaps.
        const QStringList lines{f("Address1"), f("Address2"), ListCityStateZip(aRows, aRow, prefix), f("Country")};
        band.AddText(QRectF(x, 8, half / 2, 5), QString::fromLatin1(caption), kvReportFont(9, true));
        double ly = 12.5;
        for (const QString& line : lines) {
            band.AddText(QRectF(x, ly, half / 2 - 2, 5), line, kvReportFont(9));
            ly += 4.5;
        }
    }
    // Seven details take y from 8 to 39.5, which puts the line at 41 and the band's height at
    // 42.5. An address ends earlier, at 12.5 + 4 * 4.5 = 30.5, so the details alone set the
    // height.
    band.AddLine(0, y + 1.5, aWidth, 0.2);
    band.Height = y + 3;
    return band;
}

} // namespace

// ---------------------------------------------------------------------------

QString TListReportDM::ListSQL(const TkvCachedList& aList, bool aActiveOnly)
{
    // The table comes from the model; the list's name is a bound value.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ListID = ?").arg(aList.InstantTableName());
    // This placeholder comes second, after ListID; SetParams must append its values in the same
    // order and under the same condition.
    if (aActiveOnly)
        sql += QStringLiteral(" AND Active = ?");
    // Id settles the order of members with equal names, so that repeated runs print them alike.
    return sql + QStringLiteral(" ORDER BY UniqueListName, Id");
}

// The cast gives null both for missing settings and for settings of another type. Raising here,
// also for a missing list, lets the callers use List without a check of their own.
const TQLListReportSettings& TListReportDM::Settings() const
{
    const auto* s = dynamic_cast<const TQLListReportSettings*>(ReportSettings());
    if (!s || !s->List)
        throw EkvReportError(QStringLiteral("The list report has no list to print."));
    return *s;
}

QString TListReportDM::GetSQL() const
{
    const QString sql = ListSQL(*Settings().List, Settings().ActiveOnly);
    qCDebug(lcCSMisc).noquote() << "SQL for ListReport:" << sql;
    return sql;
}

// One value for ListID, and a second for Active only when ListSQL added that condition. A change
// to one of the two methods needs the same change in the other.
void TListReportDM::SetParams(QVariantList& aParams) const
{
    aParams << Settings().List->ListName();
    if (Settings().ActiveOnly)
        aParams << ReportBroker()->BindBoolean(true);
}

QString TListReportDM::Text(int aRow, const char* aColumn) const
{
    return ListField(ReportRows(), aRow, aColumn);
}

void TListReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const MemTable& rows = ReportRows();
    qCDebug(lcCSMisc) << "Records Retrieved for Report:" << rows.RowCount();
    // The complete list has a block for each member and no column headings, so it is done before
    // any columns are worked out.
    if (Settings().Template == TkvListTemplate::ContactCompleteList) {
        for (int row = 0; row < rows.RowCount(); ++row)
            aReport.AddBand(ListCompleteBand(rows, row, width));
        return;
    }
    // The columns share the body of the report's paper, Letter or A4.
    std::vector<TListColumn> columns = ListColumnsOf(Settings().Template);
    double shares = 0;
    for (const TListColumn& c : columns)
        shares += c.Width;
    // Scales the shares to the body. For Terms the shares are 130 + 50 = 180; on a width of 190
    // they become about 137.2 and 52.8. Without columns the loop does not run, so a sum of zero is
    // never divided by.
    for (TListColumn& c : columns)
        c.Width *= width / shares;
    TkvBand header(TkvBandKind::ColumnHeader, 7);
    double x = 0;
    for (const TListColumn& c : columns) {
        // The 2 taken off each width leaves a gap, so an amount at the right edge does not touch
        // the next column. The rows below use the same x and width, which keeps them under their
        // captions.
        header.AddText(QRectF(x, 1, c.Width - 2, 5), QString::fromLatin1(c.Caption), kvReportFont(9, true),
                       c.Right() ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        x += c.Width;
    }
    header.AddLine(0, 6.5, width, 0.3);
    aReport.AddBand(std::move(header));
    for (int row = 0; row < rows.RowCount(); ++row) {
        TkvBand band(TkvBandKind::MasterData, 5.5);
        x = 0;
        for (const TListColumn& c : columns) {
            band.AddValue(QRectF(x, 0, c.Width - 2, 5), c.Kind, c.Value(rows, row), kvReportFont(9),
                          c.Right() ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
            x += c.Width;
        }
        aReport.AddBand(std::move(band));
    }
}

// ---------------------------------------------------------------------------

TkvReport TMailingLabelsDM::BuildReport()
{
    const TkvLabelGeometry g = kvLabelGeometry(Settings().Label);
    TkvReport report;
    report.PageSize = g.PageSize;
    // The column positions of the stock are measured from the edge of the paper, but a band starts
    // at the left margin; the margin is therefore subtracted again where a label's left side is
    // worked out.
    report.Margins = QMarginsF(g.MarginLeft, g.MarginTop, 0, 0);
    const MemTable& rows = ReportRows();
    // The loop steps by this count and takes labelRow modulo g.RowCount, so a label stock must
    // have at least one column and one row.
    const int columns = int(g.ColumnLefts.size());
    const double padding = 1.5;
    const double lineHeight = 3.8;
    const QFont font = kvReportFont(9);
    int labelRow = 0;
    // Each pass prints one row of labels across the sheet. With 3 columns, 10 rows and 65 members
    // there are 22 passes: rows 10 and 20 open new sheets, and the last row holds 2 labels.
    for (int first = 0; first < rows.RowCount(); first += columns, ++labelRow) {
        const int rowOnSheet = labelRow % g.RowCount;
        const bool lastOnSheet = rowOnSheet == g.RowCount - 1;
        // The pitch includes the gap down to the next row. The last row on a sheet has no row
        // after it, so it takes the bare label height and the gap cannot push it past the end of
        // the page.
        TkvBand band(TkvBandKind::MasterData, lastOnSheet ? g.LabelHeight : g.RowPitch);
        // The test for labelRow keeps the first sheet from being preceded by an empty one.
        band.StartNewPage = rowOnSheet == 0 && labelRow > 0;
        for (int c = 0; c < columns && first + c < rows.RowCount(); ++c) {
            const int row = first + c;
            QString company = Text(row, "CompanyName");
            if (company.isEmpty())
                company = Text(row, "UniqueListName");
            QStringList lines{company,
                              Text(row, "ContactName"),
                              Text(row, "BAddress1"),
                              Text(row, "BAddress2"),
                              ListCityStateZip(rows, row, 'B'),
                              Text(row, "BCountry")};
            // A null string equals an empty one in Qt, so this removes each blank line and the
            // address closes up.
            lines.removeAll(QString());
            const double left = g.ColumnLefts[size_t(c)] - g.MarginLeft + padding;
            double y = padding;
            for (const QString& line : lines) {
                // Lines that would cross the label's lower edge are dropped, the last ones first.
                // At a height of 20 four lines fit, the fourth ending at 16.7; a fifth would end
                // at 20.5.
                if (y + lineHeight > g.LabelHeight)
                    break;
                TkvReportElement& e =
                    band.AddText(QRectF(left, y, g.ColumnWidth - 2 * padding, lineHeight), line, font);
                // A long line must neither grow nor wrap, or it would run into the lines below and
                // shift the labels off their stock.
                e.Grow = false;
                e.WordWrap = false;
                y += lineHeight;
            }
        }
        report.AddBand(std::move(band));
    }
    return report;
}

// ---------------------------------------------------------------------------

TListReportPrintJob::TListReportPrintJob(const TkvListReportDef& aDef, TkvListTemplate aTemplate, bool aActiveOnly,
                                         TkvCachedList* aCachedList)
{
    // The job keeps only the pointer, so the list must outlive the job.
    fSettings.List = aCachedList;
    fSettings.ActiveOnly = aActiveOnly;
    fSettings.Template = aTemplate;
    // A null list is accepted here with an empty title; the error comes later, when the report
    // asks for its Settings().
    fSettings.ReportTitle = aCachedList ? aDef.FormattedReportName(aCachedList->DisplayNameSingular()) : QString();
}

TListReportPrintJob::TListReportPrintJob(const TLabelDef& aLabelDef, bool aActiveOnly, TkvCachedList* aCachedList)
    : fLabelDef(aLabelDef)
{
    fSettings.List = aCachedList;
    fSettings.ActiveOnly = aActiveOnly;
    fSettings.Template = TkvListTemplate::MailingLabels;
    fSettings.Label = aLabelDef;
    fSettings.ReportTitle = QStringLiteral("Mailing Labels");
}

// Created on the first call and then kept, so showing, printing and exporting from one job use the
// same report object. Whether a label definition was given decides its class.
TBaseReportDM& TListReportPrintJob::Report()
{
    if (!fReport) {
        if (IsLabelJob())
            fReport = std::make_unique<TMailingLabelsDM>();
        else
            fReport = std::make_unique<TListReportDM>();
    }
    return *fReport;
}

// The report gets the address of the job's own settings, so the job has to stay alive while the
// report uses them.
void TListReportPrintJob::Show()
{
    Report().ShowReport(&fSettings);
}

void TListReportPrintJob::Print()
{
    // Labels print the very pages the preview shows.
    Report().PrintReport(&fSettings);
}

TkvReportLayout TListReportPrintJob::Layout()
{
    return Report().LayoutReport(&fSettings);
}

void TListReportPrintJob::Export(const QString& aFileName)
{
    Report().ExportReport(&fSettings, aFileName);
}

// ---------------------------------------------------------------------------

TListReportsDataModule::TListReportsDataModule()
{
    // A name occurs for several list types, so only name and type together identify a report. The
    // %s is a place for the list's display name, which the print job supplies when it makes the
    // title.
    const std::tuple<const char*, TkvListType, TkvListTemplate> reports[] = {
        {"%s Phone List", ltCustomer, TkvListTemplate::ContactPhoneList},
        {"%s Phone List", ltVendor, TkvListTemplate::ContactPhoneList},
        {"%s List Complete", ltCustomer, TkvListTemplate::ContactCompleteList},
        {"%s List Complete", ltVendor, TkvListTemplate::ContactCompleteList},
        {"%s List", ltPartItem, TkvListTemplate::MaterialItems},
        {"%s List", ltOneDimensionalItem, TkvListTemplate::MaterialItems},
        {"%s List", ltTwoDimensionalItem, TkvListTemplate::MaterialItems},
        {"%s List", ltThreeDimensionalItem, TkvListTemplate::MaterialItems},
        {"%s List", ltSalesTax, TkvListTemplate::SalesTax},
        {"%s List", ltTerms, TkvListTemplate::Terms},
        {"%s List", ltLaborRate, TkvListTemplate::LaborRates},
        {"%s List", ltDiscount, TkvListTemplate::Discounts},
        {"%s List", ltGarment, TkvListTemplate::MaterialItems},
    };
    // Without a registry no template is stored, and TemplateFor then raises for any identifier.
    if (!ListReportRegistry)
        return;
    for (const auto& [name, type, kind] : reports) {
        ListReportRegistry->RegisterReportDef(QString::fromLatin1(name), type, this);
        // The definition is looked up again after registering because its UniqueID is the key
        // under which the template is kept.
        if (const TkvListReportDef* def = ListReportRegistry->FindReportDef(QString::fromLatin1(name), type))
            fTemplates.insert(def->UniqueID, kind);
    }
}

TkvListTemplate TListReportsDataModule::TemplateFor(qint32 aId) const
{
    const auto it = fTemplates.constFind(aId);
    if (it == fTemplates.cend())
        throw EkvReportError(QStringLiteral("There is no list report %1.").arg(aId));
    return it.value();
}

// Needs both halves of a report: the definition for the title and the template for the layout. An
// identifier known to the registry but registered elsewhere has no template here and raises the
// same error.
std::unique_ptr<TListReportPrintJob> TListReportsDataModule::JobForId(qint32 aId, TkvCachedList* aCachedList,
                                                                      bool aActiveOnly) const
{
    const TkvListReportDef* def = ListReportRegistry ? ListReportRegistry->FindById(aId) : nullptr;
    if (!def)
        throw EkvReportError(QStringLiteral("There is no list report %1.").arg(aId));
    return std::make_unique<TListReportPrintJob>(*def, TemplateFor(aId), aActiveOnly, aCachedList);
}

void TListReportsDataModule::ShowReportForId(qint32 aId, TkvCachedList* aCachedList, bool aActiveOnly)
{
    // The temporary job lives until the end of this statement, so its settings last through the
    // whole call.
    JobForId(aId, aCachedList, aActiveOnly)->Show();
}

void TListReportsDataModule::PrintReportForId(qint32 aId, TkvCachedList* aCachedList, bool aActiveOnly)
{
    JobForId(aId, aCachedList, aActiveOnly)->Print();
}

void TListReportsDataModule::ShowMailingLabels(const TLabelDef& aLabelDef, TkvCachedList* aCachedList,
                                               bool aActiveOnly)
{
    TListReportPrintJob(aLabelDef, aActiveOnly, aCachedList).Show();
}

void TListReportsDataModule::PrintMailingLabels(const TLabelDef& aLabelDef, TkvCachedList* aCachedList,
                                                bool aActiveOnly)
{
    TListReportPrintJob(aLabelDef, aActiveOnly, aCachedList).Print();
}
