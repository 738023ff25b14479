// What the management reports cost a shop with 100,000 documents and
// 20,000 customers, on SQLite and on PostgreSQL: each report's first page
// as the preview shows it (query, bands, the first page's layout and its
// painting), the long reports laid out to their last page (what Print,
// Last Page and the exports wait for), the longest of them written to a
// PDF, and a sheet of mailing labels for every customer written to a PDF;
// each PDF with the process's peak memory above what it held before.

#include "BenchMemory.h"
#include "BenchRun.h"
#include "BenchSampleShop.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "QuillaryReports.h"
#include "dmDocumentListReports.h"
#include "dmListReports.h"
#include "dmPartyReports.h"
#include "kvAllocator.h"
#include "kvLists.h"
#include "kvReportOutput.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {

constexpr int kDocuments = 100000;
constexpr int kCustomers = 20000;

TBenchDatabases* gDatabases = nullptr;
QString gFolder;

void Fill(TBroker* b, bool aPostgres)
{
    AddSampleCustomers(b, kCustomers);
    AddSampleDocuments(b, kDocuments, kCustomers, 5);
    if (aPostgres)
        b->Execute(QStringLiteral("ANALYZE"));
}

// What the user waits for until the preview shows the first page: the
// query, the bands, the first page's layout and its painting on the screen.
void Run(benchmark::State& aState, TBaseReportDM& aReport, TQLReportSettings& aSettings)
{
    if (!gDatabases->Use(aState))
        return;
    for (auto _ : aState) {
        auto layout = std::make_unique<TkvReportLayout>(aReport.LayoutFirstPage(&aSettings));
        QImage page(816, 1056, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.scale(96 / 25.4, 96 / 25.4);
        kvPaintReportPage(painter, *layout, 0, 0);
        painter.end();
        aState.counters["pages_laid_out"] = layout->FinishedPages();
        // The rest of the layout (the preview does it while the user reads)
        // and letting it go are not part of the first page.
        aState.PauseTiming();
        aState.counters["pages"] = layout->PageCount();
        layout.reset();
        aState.ResumeTiming();
    }
}

// What Print's dialog, Last Page and the exports wait for: the query, the
// bands and the layout of every page, with how much more memory the
// process held at its peak than before the report.
void RunToLastPage(benchmark::State& aState, TBaseReportDM& aReport, TQLReportSettings& aSettings)
{
    if (!gDatabases->Use(aState))
        return;
    double peak = 0;
    for (auto _ : aState) {
        const double before = BenchResidentMiB();
        BenchResetPeakResident();
        auto layout = std::make_unique<TkvReportLayout>(aReport.LayoutReport(&aSettings));
        aState.counters["pages"] = layout->PageCount();
        peak = std::max(peak, BenchPeakResidentMiB() - before);
        aState.PauseTiming();
        layout.reset();
        aState.ResumeTiming();
    }
    aState.counters["peak_mib"] = peak;
}

const QDateTime cYearStart(QDate(2021, 1, 1), QTime(0, 0));
const QDateTime cYearEnd(QDate(2021, 12, 31), QTime(23, 59));

using TRun = void (*)(benchmark::State&, TBaseReportDM&, TQLReportSettings&);

template <TRun aRun>
void BM_OpenEstimates(benchmark::State& state)
{
    TOpenEstimatesReportDM dm;
    TQLOpenEstimatesReportSettings s;
    s.SortedBy = QStringLiteral("Customer");
    aRun(state, dm, s);
}

template <TRun aRun>
void BM_TransactionsByDate(benchmark::State& state)
{
    TTransactionsByDateReportDM dm;
    TQLTransactionsByDateReportSettings s;
    s.SortedBy = QStringLiteral("Date");
    s.StartDate = cYearStart;
    s.EndDate = cYearEnd;
    aRun(state, dm, s);
}

template <TRun aRun>
void BM_WorkInProgress(benchmark::State& state)
{
    TWIPSummaryReportDM dm;
    TQLWipReportSettings s;
    s.SortedBy = QStringLiteral("DueDate");
    aRun(state, dm, s);
}

void BM_CustomerHistory(benchmark::State& state)
{
    TCustomerHistoryReportDM dm;
    TQLCustomerHistoryReportSettings s;
    s.UniqueListName = SampleCustomerName(42);
    s.StartDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    s.EndDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    Run(state, dm, s);
}

template <TRun aRun>
void BM_Conversion(benchmark::State& state)
{
    TConversionReportDM dm;
    TQLConversionReportSettings s;
    s.Customer = cAllCustomers;
    s.SortedBy = QStringLiteral("Salesperson");
    s.StartDate = cYearStart;
    s.EndDate = cYearEnd;
    aRun(state, dm, s);
}

void BM_SalesBySalesperson(benchmark::State& state)
{
    TSalesBySalespersonReportDM dm;
    TQLSalesBySalespersonReportSettings s;
    s.SalespersonName = cAllSalespeople;
    s.Status = cAllStatuses;
    s.StartDate = cYearStart;
    s.EndDate = cYearEnd;
    Run(state, dm, s);
}

long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Runs aWrite once per iteration, with the most memory the process held
// meanwhile above what it held before.
template <class TWrite>
void WritePdfs(benchmark::State& aState, TWrite aWrite)
{
    double peak = 0;
    for (auto _ : aState) {
        const double before = BenchResidentMiB();
        BenchResetPeakResident();
        aWrite();
        peak = std::max(peak, BenchPeakResidentMiB() - before);
        aState.counters["rss_kb"] = double(ResidentKilobytes());
    }
    aState.counters["peak_mib"] = peak;
}

void BM_MailingLabelsToPdf(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"));
    const TLabelDef stock = TLabelDef::FromRow(kvLabelStockRows().first());
    WritePdfs(state, [&] {
        TListReportPrintJob job(stock, true, customers);
        job.Export(QDir(gFolder).filePath(QStringLiteral("labels.pdf")));
    });
}

// Open Estimates over every open estimate (5,556 pages) as a PDF: the
// query, the bands, the layout and painting of every page and the file.
void BM_OpenEstimatesToPdf(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    TOpenEstimatesReportDM dm;
    TQLOpenEstimatesReportSettings s;
    s.SortedBy = QStringLiteral("Customer");
    WritePdfs(state, [&] { dm.ExportReport(&s, QDir(gFolder).filePath(QStringLiteral("open-estimates.pdf"))); });
}

} // namespace

BENCHMARK(BM_OpenEstimates<Run>)->Name("BM_OpenEstimates")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_TransactionsByDate<Run>)->Name("BM_TransactionsByDate")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_WorkInProgress<Run>)->Name("BM_WorkInProgress")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_CustomerHistory)->Apply(BenchBothEngines)->Iterations(5);
BENCHMARK(BM_Conversion<Run>)->Name("BM_Conversion")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_SalesBySalesperson)->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_OpenEstimates<RunToLastPage>)->Name("BM_OpenEstimatesToLastPage")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_TransactionsByDate<RunToLastPage>)->Name("BM_TransactionsByDateToLastPage")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_WorkInProgress<RunToLastPage>)->Name("BM_WorkInProgressToLastPage")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_Conversion<RunToLastPage>)->Name("BM_ConversionToLastPage")->Apply(BenchBothEngines)->Iterations(2);
BENCHMARK(BM_MailingLabelsToPdf)->Apply(BenchBothEngines)->Iterations(3);
BENCHMARK(BM_OpenEstimatesToPdf)->ArgName("pg")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    TBenchRun run;
    gFolder = run.Path();
    kvSetUpAllocator();
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary, QuillaryReportsLibrary};

    run.RunOnDatabases(argc, argv, QStringLiteral("reports.db"), gDatabases, Fill);

    return 0;
}
