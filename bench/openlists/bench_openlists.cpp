// What the document lists cost a shop with 100,000 documents, 20,000
// customers and 10,000 items, on SQLite and on PostgreSQL (a throwaway
// cluster on loopback): the estimates-and-jobs list read and sorted to its
// first rows as the window shows them, a page deep in the list, the
// refresh of one stored document's row (in place, never a reset), and a
// search with three criteria (name, amount, date range).

#include "BenchRun.h"
#include "BenchSampleShop.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryShell.h"
#include "kvCoreModel.h"
#include "kvFinDocOpenListController.h"
#include "kvuiMemTableModel.h"
#include "loDM_SearchController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>

#include <optional>

namespace {

constexpr int kDocuments = 100000;
constexpr int kCustomers = 20000;
constexpr int kItems = 10000;

TBenchDatabases* gDatabases = nullptr;

// The sample shop and its items.
void Fill(TBroker* b)
{
    AddSampleCustomers(b, kCustomers);
    const QString items = QStringLiteral("INSERT INTO %1 (Class, Id, UpdateCount, UniqueListName, Active) "
                                         "VALUES ('TQLboPartItem', ?, 1, ?, ?)")
                              .arg(b->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboPartItem"))));
    b->BeginTransaction();
    for (int i = 0; i < kItems; ++i)
        b->Execute(items, {SampleId(QLatin1Char('I'), i), QStringLiteral("Item %1").arg(i), b->BindBoolean(true)});
    b->CommitTransaction();
    AddSampleDocuments(b, kDocuments, kCustomers);
}

// A shop's database has its statistics; a freshly filled one gets them at
// once rather than when the server gets round to it.
void FillAndAnalyze(TBroker* aBroker, bool aPostgres)
{
    Fill(aBroker);
    if (aPostgres)
        aBroker->Execute(QStringLiteral("ANALYZE"));
}

// The list sorted by customer, as the window shows it, to its first rows
// and the count of its documents under the grid.
void BM_OpenListFirstRows(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    for (auto _ : state) {
        TkvIntfPtr<IkvOpenList> list(new TkvFinDocOpenList);
        list->SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
        list->RefreshList();
        QAbstractItemModel* view = list->GetFilteredModel();
        QString first;
        for (int r = 0; r < 30; ++r)
            first = view->index(r, 0).data().toString();
        benchmark::DoNotOptimize(first);
        state.counters["rows"] = list->GetItemCount();
    }
}

// The page of 200 rows after row range(1) of the list (the rows before
// it read at once, untimed), as a user scrolling down reads it: a page deep
// in the list costs what the second page costs.
void BM_OpenListPageAt(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    const int depth = int(state.range(1));
    // The list outlives the iteration: letting go of the rows read before
    // the page is no part of reading it (the last list goes once the loop
    // is timed no more).
    std::optional<TkvFinDocOpenList> list;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        list.emplace();
        list->SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
        list->SetPageSize(depth);
        list->RefreshList();
        list->SetPageSize(200);
        state.ResumeTiming();
        list->FetchMore();
        state.counters["rows"] = list->GetMemTable()->rowCount();
    }
}

void Depths(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"pg", "row"})->ArgsProduct({{0, 1}, {200, 10000, 50000}})->Unit(benchmark::kMillisecond)->Iterations(3);
}

// One stored document's row read again and changed in place.
void BM_OpenListRefreshOneRow(benchmark::State& state)
{
    TBroker* b = gDatabases->Use(state);
    if (!b)
        return;
    TkvIntfPtr<IkvOpenList> list(new TkvFinDocOpenList);
    list->SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
    list->RefreshList();
    int resets = 0;
    QObject::connect(list->GetMemTable(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const QString docs = b->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = SampleId(QLatin1Char('D'), 1 + 4 * (n % 1000)); // not archived
        b->Execute(QStringLiteral("UPDATE %1 SET Description = ?, CustomerId = ? WHERE Id = ?").arg(docs),
                   {QStringLiteral("Changed %1").arg(n), SampleId(QLatin1Char('C'), n % kCustomers), id});
        ++n;
        state.ResumeTiming();
        list->UpdateSingleItem(QStringLiteral("TQLboEstimate"), id, oloUpdate, nullptr);
    }
    if (resets != 0)
        state.SkipWithError("the list was reset");
}

// Name contains, amount above, dates within a year; archives left out.
void BM_SearchThreeCriteria(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    for (auto _ : state) {
        auto request = DM_SearchController->CreateSearchRequest(sdlSummary, false);
        request->AddNameSearch(QStringLiteral("customer 0012"));
        request->AddAmountSearch(Currency::FromUnits(100), Currency(), soGreaterThan);
        request->AddDateSearch(QDateTime(QDate(2021, 1, 1), QTime()), QDateTime(QDate(2021, 12, 31), QTime()), soBetween);
        const auto results = DM_SearchController->Execute(request.Get());
        state.counters["found"] = results->GetCount();
    }
}

} // namespace

BENCHMARK(BM_OpenListFirstRows)->Apply(BenchBothEngines)->Iterations(5);
BENCHMARK(BM_OpenListPageAt)->Apply(Depths);
BENCHMARK(BM_OpenListRefreshOneRow)->Apply(BenchBothEngines)->Iterations(200);
BENCHMARK(BM_SearchThreeCriteria)->Apply(BenchBothEngines)->Iterations(10);

int main(int argc, char** argv)
{
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryShellLibrary};
    BuildCoreModel();

    run.RunOnDatabases(argc, argv, QStringLiteral("openlists.db"), gDatabases, FillAndAnalyze);

    return 0;
}
