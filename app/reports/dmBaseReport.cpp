/*
 * Carries a report from its settings to its pages. Run stores the settings, has the subclass
 * prepare the data and build the bands, and gives the result to the layout, which the public
 * methods preview, print, mail or write as a PDF. The general report adds the common title and
 * footer, and either runs a query or fills its data in code. Bands of query rows may be made after
 * Run has returned, from a source that shares those rows, so the module and the settings must live
 * until the last page is laid out.
 */
#include "dmBaseReport.h"

#include "Broker.h"
#include "kvReportProgress.h"
#include "kvUtils.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

TkvReportTargets& kvReportTargets()
{
    // The active window is looked up at each call, so a dialog belongs to the window in front when
    // the report goes out.
    static TkvReportTargets targets{
        [](const TkvReportLayout& aLayout, const QString& aCaption) {
            kvPreviewReport(aLayout, QApplication::activeWindow(), aCaption);
        },
        [](const TkvReportLayout& aLayout) { kvPrintReportWithDialog(aLayout, QApplication::activeWindow()); },
    };
    return targets;
}

TBaseReportDM::TBaseReportDM(QObject* aOwner) : QObject(aOwner) {}

TBaseReportDM::~TBaseReportDM() = default;

void TBaseReportDM::PrepareReportData() {}

TkvPdfInfo TBaseReportDM::PdfInfo() const
{
    TkvPdfInfo info;
    info.Title = fReportSettings ? fReportSettings->ReportTitle : QString();
    return info;
}

TkvReportMail TBaseReportDM::MailMessage() const
{
    TkvReportMail mail;
    mail.Subject = QStringLiteral("Your report from Quillary");
    mail.FileName = QStringLiteral("Report.pdf");
    return mail;
}

QString TBaseReportDM::PreviewCaption() const
{
    return fReportSettings && !fReportSettings->ReportTitle.isEmpty() ? fReportSettings->ReportTitle
                                                                       : QStringLiteral("Preview");
}

// The settings are stored before BeginRun, so that the hooks can read them, and the variables
// start afresh, so that nothing carries over from the run before.
TkvReportLayout TBaseReportDM::Run(TQLReportSettings* aSettings)
{
    fReportSettings = aSettings;
    fVariables = TkvReportVariables();
    BeginRun();
    // Set after BeginRun: if that throws, EndRun is not called. From here on EndRun follows
    // success and exception alike, and the layout to return is made before it runs.
    const auto end = qScopeGuard([this] { EndRun(); });
    PrepareReportData();
    TkvReport report = BuildReport();
    // Copied after BuildReport, so variables set while the bands were built count too; whatever
    // BuildReport put into the report's own Variables is replaced.
    report.Variables = fVariables;
    return kvLayoutReport(std::move(report));
}

TkvReportLayout TBaseReportDM::LayoutReport(TQLReportSettings* aSettings)
{
    TkvReportLayout layout = Run(aSettings);
    // Called for its effect, not its value: counting the pages lays them all out.
    layout.PageCount();
    return layout;
}

TkvReportLayout TBaseReportDM::LayoutFirstPage(TQLReportSettings* aSettings)
{
    TkvReportLayout layout = Run(aSettings);
    layout.HasPage(0);
    return layout;
}

void TBaseReportDM::ShowReport(TQLReportSettings* aSettings)
{
    TkvReportLayout layout = Run(aSettings);
    kvReportTargets().Preview(layout, PreviewCaption());
    // A target that keeps the pages gets all of them while this module,
    // which builds the bands still to come, is there.
    if (layout.HeldElsewhere())
        layout.PageCount();
}

void TBaseReportDM::PrintReport(TQLReportSettings* aSettings)
{
    const TkvReportLayout layout = Run(aSettings);
    kvReportTargets().Print(layout);
    if (layout.HeldElsewhere())
        layout.PageCount();
}

void TBaseReportDM::EmailReport(TQLReportSettings* aSettings)
{
    const TkvReportLayout layout = Run(aSettings);
    TkvReportProgress progress(TkvReportProgress::Writing);
    kvMailReport(layout, PdfInfo(), MailMessage(), progress.Callback());
}

void TBaseReportDM::ExportReport(TQLReportSettings* aSettings, const QString& aFileName)
{
    const TkvReportLayout layout = Run(aSettings);
    TkvReportProgress progress(TkvReportProgress::Writing);
    kvWriteReportPdf(layout, aFileName, PdfInfo(), progress.Callback());
}

// ---------------------------------------------------------------------------

void TBaseGeneralReportDM::PrepareReportData()
{
    // The settings are applied first, so that the query or FillData can use the variables they
    // set.
    TBaseReportDM::PrepareReportData();
    ApplySettingsToReport();
    FillTitleTable();
    if (UsesQuery())
        OpenQuery();
    else
        FillData();
}

void TBaseGeneralReportDM::EndRun()
{
    // A new table instead of emptying the old one: a band source that is still waiting shares the
    // old table and needs its rows.
    fReportRows = std::make_shared<MemTable>();
    TBaseReportDM::EndRun();
}

TBroker* TBaseGeneralReportDM::ReportBroker()
{
    TBroker* broker = TBroker::Default();
    if (!broker)
        throw EkvReportError(QStringLiteral("The report cannot be made: no database is open."));
    return broker;
}

QString TBaseGeneralReportDM::SqlName(const QString& aName)
{
    return ReportBroker()->Identifier(aName);
}

MemTable TBaseGeneralReportDM::RunQuery(const QString& aSql, const QVariantList& aParams)
{
    MemTable rows;
    QSqlQuery query = ReportBroker()->Execute(aSql, aParams);
    const QSqlRecord record = query.record();
    // The columns come from the record and not from a first row, so a query without rows still
    // gives a table with its columns.
    for (int i = 0; i < record.count(); ++i)
        rows.AddColumn(record.fieldName(i));
    QVariantList row;
    while (query.next()) {
        row.clear();
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        rows.AppendRow(row);
    }
    return rows;
}

// Null gives an invalid date-time, and a native date-time is taken as it is. Text is read as ISO,
// first with milliseconds and then without; text in neither form comes back invalid, not as an
// exception.
QDateTime TBaseGeneralReportDM::ReadDateTime(const QVariant& aValue)
{
    if (aValue.isNull())
        return QDateTime();
    if (aValue.typeId() == QMetaType::QDateTime)
        return aValue.toDateTime();
    const QString text = aValue.toString();
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    return value;
}

void TBaseGeneralReportDM::AddRowBands(TkvReport& aReport, std::function<TkvBand(int aRow)> aRow,
                                       std::optional<TkvBand> aLast)
{
    constexpr int kBandsPerTurn = 64;
    // With 150 rows the source adds 64, 64 and then 22 bands and aLast; the first two turns return
    // true for more to come, the third false. Without rows it adds aLast alone.
    aReport.SetBandSource([this, rows = fReportRows, next = 0, row = std::move(aRow),
                           last = std::move(aLast)](TkvReport& aTarget) mutable {
        // The run's rows while its bands are made, whatever ran since.
        std::shared_ptr<MemTable> current = std::exchange(fReportRows, rows);
        const auto restore = qScopeGuard([&] { fReportRows = std::move(current); });
        const int end = std::min(rows->RowCount(), next + kBandsPerTurn);
        for (; next < end; ++next)
            aTarget.AddBand(row(next));
        if (next < rows->RowCount())
            return true;
        if (last) {
            aTarget.AddBand(std::move(*last));
            last.reset();
        }
        return false;
    });
}

// The choice must match exactly, case included. With aNoBlanks "Due Date" is accepted as "DueDate"
// and no longer with its blank. aTieBreak goes into the clause unchecked, so callers pass fixed
// column names.
QString TBaseGeneralReportDM::OrderByChoice(const QString& aChoice, const QString& aTieBreak, bool aNoBlanks) const
{
    QStringList allowed = GetSortableFields();
    if (aNoBlanks)
        for (QString& field : allowed)
            field.remove(QLatin1Char(' '));
    if (!allowed.contains(aChoice))
        throw EkvReportError(QStringLiteral("\"%1\" is not a sort order of this report.").arg(aChoice));
    QString clause = QStringLiteral(" ORDER BY ") + SqlName(aChoice) + QStringLiteral(" NULLS FIRST");
    if (!aTieBreak.isEmpty())
        clause += QStringLiteral(", ") + aTieBreak;
    return clause;
}

void TBaseGeneralReportDM::OpenQuery()
{
    // Emptied first, so that a failing query leaves no rows of an earlier run behind.
    fReportRows = std::make_shared<MemTable>();
    // Called for its exception alone: without a database the report stops before its parameters
    // are gathered.
    ReportBroker();
    QVariantList params;
    SetParams(params);
    fReportRows = std::make_shared<MemTable>(RunQuery(GetSQL(), params));
    FilterReportRows(*fReportRows);
}

void TBaseGeneralReportDM::FillTitleTable()
{
    // Cleared before the shop is looked up, so that without one the title stays blank and does not
    // show an earlier name.
    fCompanyName.clear();
    fCityStateZip.clear();
    TQLboShopInfo* shop = SystemSettings ? SystemSettings->ShopInfo() : nullptr;
    if (!shop)
        return;
    fCompanyName = shop->CompanyName();
    fCityStateZip = kvCityStateZipString(shop->BCity(), shop->BState(), shop->BZip());
}

TkvReportMail TBaseGeneralReportDM::MailMessage() const
{
    return TBaseReportDM::MailMessage();
}

TkvReport TBaseGeneralReportDM::BuildReport()
{
    TkvReport report;
    const double width = report.BodyWidth();
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;

    // Each line stands under the one above, however many lines a long
    // title or company name wraps into.
    TkvBand title(TkvBandKind::Title);
    title.AddText(QRectF(0, 0, width, 9), ReportSettings() ? ReportSettings()->ReportTitle : QString(),
                  kvReportFont(16, true), Qt::AlignHCenter | Qt::AlignTop);
    double y = title.MeasuredHeight() + 1;
    title.AddText(QRectF(0, y, width, 6), fCompanyName, kvReportFont(11, true), Qt::AlignHCenter | Qt::AlignTop);
    y = title.MeasuredHeight() + 1;
    title.AddDate(QRectF(0, y, 50, 5), now.date(), kvReportFont(9));
    title.AddText(QRectF(50, y, width - 100, 5), fCityStateZip, kvReportFont(9), Qt::AlignHCenter | Qt::AlignTop);
    title.AddValue(QRectF(width - 50, y, 50, 5), TkvTextKind::Date, locale.toString(now.time(), QLocale::ShortFormat),
                   kvReportFont(9), Qt::AlignRight | Qt::AlignTop);
    y = title.MeasuredHeight() + 1.5;
    title.AddLine(0, y, width, 0.3);
    title.Height = y + 2.5;
    report.SetTitle(std::move(title));

    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 2, width, 5), QStringLiteral("[Page#] / [TotalPages#]"), kvReportFont(9),
                   Qt::AlignHCenter | Qt::AlignTop);
    report.SetPageFooter(std::move(footer));

    BuildBody(report);
    return report;
}
