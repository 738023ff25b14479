// The contact import as a shop meets it: a delimited file of 50,000 rows
// opened in the "Import Contacts" wizard (read, decoded, split and shown in
// its grid), and 10,000 checked rows imported as new customers on SQLite
// and on PostgreSQL (a throwaway cluster on loopback, see BenchPostgres.h),
// the list's full reload at the end included. Then the largest files the
// import takes, of every shape that costs most (the most rows, the most
// cells, the longest cells), and one it refuses, each opened in the
// wizard: time and the peak of resident memory over it, among them files
// whose lines leave quotes open that a later line closes, and one whose
// lines each leave open a quote after a blank. Last, files whose every
// line leaves a quote open, opened in the wizard and split again for a
// change of delimiter there.

#include "BenchMemory.h"
#include "BenchPostgres.h"
#include "BenchRun.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "QuillaryModel.h"
#include "Quillui.h"
#include "SqliteBroker.h"
#include "kvContactConduitImpl.h"
#include "kvError.h"
#include "kvCoreModel.h"
#include "kvuiContactConduitWizard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>

#include <functional>
#include <memory>

namespace {

TBenchRun* gRun = nullptr;
TBenchPostgres* gPostgres = nullptr;

QByteArray ContactsFile(int aRows)
{
    QByteArray text("Company,Contact,Phone,E-mail,Street,City,State,Zip\r\n");
    for (int i = 0; i < aRows; ++i)
        text += QStringLiteral("\"Customer %1, Inc.\",Pat O'Neil %1,555-%2,pat%1@example.com,%1 Main St,Springfield,IL,62701\r\n")
                    .arg(i)
                    .arg(i % 10000, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

QString WriteFile(const QString& aName, int aRows)
{
    const QString name = gRun->FilePath(aName);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(ContactsFile(aRows));
    return name;
}

void BM_OpenFileInWizard(benchmark::State& state)
{
    const QString file = WriteFile(QStringLiteral("open.csv"), int(state.range(0)));
    for (auto _ : state) {
        TContactConduitWizard wizard;
        wizard.show();
        wizard.LoadFile(file);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(wizard.Conduit().GetMemTable().RowCount());
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_OpenFileInWizard)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file just within the byte bound: aHeader, then aLine(i) for i = 0, 1,
// ... while the file stays within it and, when aRows is given, for that
// many lines at most.
QByteArray FileAtTheBound(const QByteArray& aHeader, const std::function<QByteArray(int)>& aLine, int aRows = -1)
{
    QByteArray text = aHeader;
    text.reserve(cMaxContactFileBytes);
    for (int i = 0; aRows < 0 || i < aRows; ++i) {
        const QByteArray line = aLine(i);
        if (text.size() + line.size() > cMaxContactFileBytes)
            break;
        text += line;
    }
    return text;
}

QByteArray Repeated(const QByteArray& aCell, int aCount, char aDelimiter = ',')
{
    QByteArray line;
    for (int i = 0; i < aCount; ++i) {
        if (i > 0)
            line += aDelimiter;
        line += aCell;
    }
    return line + "\r\n";
}

// Lines that each leave a quote open: an inch mark in a cell, then a quote
// opening the last cell that the line never closes. aPadding lengthens the
// line before the quote.
QByteArray OpenQuoteLine(int aNumber, const QByteArray& aPadding = {})
{
    return "Acme " + QByteArray::number(aNumber) + ",5\" letters" + aPadding + ",\"Main St\r\n";
}

// The shapes of BM_OpenLargestFile.
enum TShape {
    shAddressRows,
    shOneLetterCells,
    shEmptyCells,
    shLongestCells,
    shOneWordLines,
    shOpenQuoteLines,
    shOpenQuoteRows,
    shQuotesClosedLate,
    shOneQuotedCell,
    shQuotesAfterBlanksLeftOpen
};

QByteArray LargestFile(TShape aShape)
{
    switch (aShape) {
    case shAddressRows: {
        // As many rows as the import takes, each padded with notes to fill
        // the file.
        const QByteArray notes(cMaxContactFileBytes / cMaxContactRows - 120, 'n');
        return FileAtTheBound("Company,Contact,Phone,E-mail,Street,City,State,Zip,Notes\r\n",
                              [&](int i) {
                                  return QStringLiteral("\"Customer %1, Inc.\",Pat O'Neil,555-%2,pat%1@example.com,"
                                                        "%1 Main St,Springfield,IL,62701,")
                                             .arg(i)
                                             .arg(i % 10000, 4, 10, QLatin1Char('0'))
                                             .toUtf8() +
                                         notes + "\r\n";
                              },
                              cMaxContactRows);
    }
    case shOneLetterCells:
        // As wide as the import takes, a letter in every cell.
        return FileAtTheBound(Repeated("h", cMaxContactColumns), [](int) { return Repeated("x", cMaxContactColumns); },
                              cMaxContactRows);
    case shEmptyCells:
        // As wide, every cell empty: the most cells a file can hold.
        return FileAtTheBound(Repeated("h", cMaxContactColumns), [](int) { return Repeated("", cMaxContactColumns); },
                              cMaxContactRows);
    case shLongestCells: {
        // Cells as long as the import takes.
        const QByteArray cell(cMaxContactCellLength, 'x');
        return FileAtTheBound(Repeated("h", 8), [&](int) { return Repeated(cell, 8); });
    }
    case shOneWordLines:
        // A word on every line: far more rows than the import takes, so the
        // file is refused.
        return FileAtTheBound("Name\n", [](int) { return QByteArray("x\n"); });
    case shOpenQuoteLines:
        // Every line leaves a quote open, far more lines than the import
        // takes: refused.
        return FileAtTheBound("Company,Item,Street\r\n", [](int i) { return OpenQuoteLine(i); });
    case shOpenQuoteRows: {
        // As many such lines as the import takes, each padded to fill the
        // file: every line is left out and named.
        const QByteArray padding(cMaxContactFileBytes / cMaxContactRows - 40, 'n');
        return FileAtTheBound("Company,Item,Street\r\n", [&](int i) { return OpenQuoteLine(i, padding); },
                              cMaxContactRows);
    }
    case shQuotesClosedLate: {
        // As many lines as the import takes, each opening a quote that an
        // inch mark before a delimiter closes 60 lines on: each record runs
        // too long and only its first line goes; the lines after, read
        // again, reach its line breaks inside quotes.
        const QByteArray padding(cMaxContactFileBytes / cMaxContactRows - 40, 'n');
        return FileAtTheBound("Company,Item,Street\r\n",
                              [&](int i) {
                                  return i % 60 == 59 ? QByteArray("Bolt,12\",Elm St\r\n")
                                                      : "Acme " + QByteArray::number(i) + ",\"" + padding + "\r\n";
                              },
                              cMaxContactRows);
    }
    case shOneQuotedCell:
        // One quote opening the file's only cell, a letter on every line
        // after it: the record holds all the file's line breaks, is left
        // out, and the lines after, read again, are far more rows than
        // the import takes: refused.
        return FileAtTheBound("Company\r\n\"", [](int) { return QByteArray("x\r\n"); });
    case shQuotesAfterBlanksLeftOpen: {
        // As many lines as the import takes, each a quote after a blank
        // that its line never closes, then cells to fill the file: each
        // line is read to its end for a closing quote, then again as text.
        const QByteArray cells = Repeated("x", (cMaxContactFileBytes / cMaxContactRows - 40) / 2).chopped(2);
        return FileAtTheBound("Company,Item,Street\r\n",
                              [&](int i) { return "Acme " + QByteArray::number(i) + ", \"Main St," + cells + "\r\n"; },
                              cMaxContactRows);
    }
    }
    return {};
}

void BM_OpenLargestFile(benchmark::State& state)
{
    const auto shape = TShape(state.range(0));
    const QByteArray bytes = LargestFile(shape);
    const QString file = gRun->FilePath(QStringLiteral("largest-%1.csv").arg(state.range(0)));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            state.SkipWithError("the file cannot be written");
            return;
        }
    }
    double peak = 0;
    qint32 rows = 0;
    qint32 columns = 0;
    bool refused = false;
    for (auto _ : state) {
        BenchResetPeakResident();
        const double before = BenchResidentMiB();
        {
            TContactConduitWizard wizard;
            wizard.show();
            try {
                wizard.LoadFile(file);
            } catch (const EkvError&) {
                refused = true;
            }
            QCoreApplication::processEvents();
            rows = wizard.Conduit().GetMemTable().RowCount();
            columns = wizard.Conduit().GetMemTable().ColumnCount();
        }
        peak = std::max(peak, BenchPeakResidentMiB() - before);
    }
    state.counters["file_MB"] = double(bytes.size()) / (1024.0 * 1024.0);
    state.counters["rows"] = rows;
    state.counters["columns"] = columns;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peak_growth_MiB"] = peak;
}
BENCHMARK(BM_OpenLargestFile)
    ->ArgName("shape")
    ->DenseRange(shAddressRows, shQuotesAfterBlanksLeftOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A smaller file of lines that each leave a quote open (kind 0: x","; kind
// 1: OpenQuoteLine), opened in the wizard, then split with tabs and with
// commas again as the user tries the delimiters: three splits in all.
void BM_OpenQuoteLinesInWizard(benchmark::State& state)
{
    const auto kind = int(state.range(0));
    const auto bytes = int(state.range(1));
    QByteArray text("Company,Street\r\n");
    for (int i = 0; text.size() < bytes; ++i)
        text += kind == 0 ? QByteArray("x\",\"\r\n") : OpenQuoteLine(i);
    const QString file = gRun->FilePath(QStringLiteral("open-quotes-%1-%2.csv").arg(kind).arg(bytes));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
            state.SkipWithError("the file cannot be written");
            return;
        }
    }
    double peak = 0;
    qsizetype leftOut = 0;
    for (auto _ : state) {
        BenchResetPeakResident();
        const double before = BenchResidentMiB();
        {
            TContactConduitWizard wizard;
            wizard.show();
            wizard.LoadFile(file);
            leftOut = wizard.Conduit().SkippedLines().size();
            wizard.cbDelimiter->setCurrentIndex(1);
            wizard.cbDelimiter->setCurrentIndex(0);
            QCoreApplication::processEvents();
        }
        peak = std::max(peak, BenchPeakResidentMiB() - before);
    }
    state.counters["file_KB"] = double(text.size()) / 1024.0;
    state.counters["lines_left_out"] = double(leftOut);
    state.counters["peak_growth_MiB"] = peak;
}
BENCHMARK(BM_OpenQuoteLinesInWizard)
    ->ArgNames({"kind", "bytes"})
    ->Args({0, 150 * 1024})
    ->Args({1, 609 * 1024})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same files split into the table alone, without the window.
void BM_SplitLargestFile(benchmark::State& state)
{
    const QString text = QString::fromUtf8(LargestFile(TShape(state.range(0))));
    for (auto _ : state) {
        TkvContactConduit2 conduit;
        try {
            conduit.SetRawText(text);
        } catch (const EkvError&) {
        }
    }
}
BENCHMARK(BM_SplitLargestFile)
    ->ArgName("shape")
    ->DenseRange(shAddressRows, shQuotesAfterBlanksLeftOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ImportCheckedRows(benchmark::State& state)
{
    constexpr int kRows = 10000;
    TkvContactConduit2 conduit;
    conduit.SetRawText(QString::fromUtf8(ContactsFile(kRows)));
    for (qint32 row = 0; row < kRows; ++row)
        conduit.SetChecked(row, true);
    TkvContactMap& map = conduit.ContactMap();
    map.CompanyCol = 1;
    map.ContactCol = 2;
    map.Phone1Col = 3;
    map.EmailCol = 4;
    map.BAddr1Col = 5;
    map.BCityCol = 6;
    map.BStateCol = 7;
    map.BZipCol = 8;
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBroker> broker;
        if (state.range(0) == 1) {
            broker = gPostgres->NewDatabase();
            if (!broker) {
                state.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
                return;
            }
        } else {
            broker = std::make_unique<TSqliteBroker>(gRun->FilePath(QStringLiteral("shop-%1.db").arg(number++)));
            broker->Connect();
        }
        TDatabaseBuilder(broker.get(), TPersistentModel::Live()).Build();
        TBroker::SetDefault(broker.get());
        state.ResumeTiming();
        conduit.ImportCheckedContacts({});
        state.PauseTiming();
        TBroker::SetDefault(nullptr);
        broker.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kRows);
}
BENCHMARK(BM_ImportCheckedRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillUiLibrary, QuillaryModelLibrary};
    BuildCoreModel();

    gRun = &run;
    run.RunWithPostgres(argc, argv, gPostgres);
    gRun = nullptr;

    return 0;
}
