// What a user waits for when a document becomes a PDF: data, layout,
// painting and writing the file, all inside the timing.
#include "NewObject.h"
#include "QuillaryModel.h"
#include "dmFinDoc.h"
#include "kvAllocator.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboSystemSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

TObjectRef<TQLboLineItem> Line(int aNumber)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetNonDiscountedEachPrice(10 + aNumber % 97);
    line->SetEach(10 + aNumber % 97);
    line->SetQuantity(1 + aNumber % 5);
    line->SetDescription(QStringLiteral("Line %1: vinyl lettering, two colours, installed on site").arg(aNumber));
    if (aNumber % 3 == 0)
        line->SetCopyAndColors(QStringLiteral("White on blue, 3 in letters"));
    return line;
}

// 500 lines: 50 groups of 9 lines and 50 lines of their own.
TObjectRef<TQLboEstimate> BigEstimate()
{
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetNumber(QStringLiteral("9001"));
    int n = 0;
    for (int g = 0; g < 50; ++g) {
        auto group = NewObject<TQLboLineItem>("TQLboLineItem");
        group->SetIsGroupItem(true);
        group->SetQuantity(1);
        group->SetDescription(QStringLiteral("Group %1").arg(g + 1));
        for (int i = 0; i < 9; ++i)
            group->AddLineItem(Line(++n).Get());
        doc->LineItem()->AddLineItem(group.Get());
        doc->LineItem()->AddLineItem(Line(++n).Get());
    }
    doc->RecalculateAll();
    return doc;
}

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_EstimateOf500LinesToPdf(benchmark::State& state)
{
    auto doc = BigEstimate();
    QTemporaryDir dir;
    for (auto _ : state) {
        TFinDocReportDM dm(TFinDocReportDM::Estimate);
        dm.Initialize(doc.Get());
        TQLEstimateReportSettings settings;
        settings.Title = QStringLiteral("Estimate");
        dm.ExportReport(&settings, dir.filePath(QStringLiteral("estimate.pdf")));
    }
}
BENCHMARK(BM_EstimateOf500LinesToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HundredInvoicesToPdf(benchmark::State& state)
{
    std::vector<TObjectRef<TQLboJob>> jobs;
    for (int j = 0; j < 100; ++j) {
        auto job = NewObject<TQLboJob>("TQLboJob");
        job->SetNumber(QString::number(2000 + j));
        for (int i = 0; i < 6; ++i)
            job->LineItem()->AddLineItem(Line(j * 6 + i).Get());
        job->RecalculateAll();
        jobs.push_back(job);
    }
    QTemporaryDir dir;
    long before = 0;
    for (auto _ : state) {
        for (auto& job : jobs) {
            TFinDocReportDM dm(TFinDocReportDM::Invoice);
            dm.Initialize(job.Get());
            TQLInvoiceReportSettings settings;
            settings.Title = QStringLiteral("Invoice");
            dm.ExportReport(&settings, dir.filePath(QStringLiteral("invoice.pdf")));
        }
        if (before == 0)
            before = ResidentKiB();
    }
    state.counters["rss_growth_kib"] = double(ResidentKiB() - before);
}
BENCHMARK(BM_HundredInvoicesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kvSetUpAllocator();
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryModelLibrary};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
