// What the document lists cost a shop with 100,000 documents, 20,000
// customers and 10,000 items, on SQLite and on PostgreSQL (a throwaway
// cluster on loopback): the estimates-and-jobs list read and sorted to its
// first rows as the window shows them, a page deep in the list, the
// refresh of one stored document's row (in place, never a reset), and a
// search with three criteria (name, amount, date range).

#include "BenchDatabases.h"
#include "BenchPostgres.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "QuillaryShell.h"
#include "Quillbase.h"
#include "Quillui.h"
#include "kvCoreModel.h"
#include "kvFinDocOpenListController.h"
#include "kvuiMemTableModel.h"
#include "loDM_SearchController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kDocuments = 100000;
constexpr int kCustomers = 20000;
constexpr int kItems = 10000;

TBenchDatabases* gDatabases = nullptr;

QString Key(const char* aPrefix, int i)
{
    return QStringLiteral("%1%2").arg(QString::fromLatin1(aPrefix)).arg(i, 30, 10, QLatin1Char('0'));
}

void Fill(TBroker* b)
{
    const auto table = [b](const char* aClass) {
        return b->Identifier(TPersistentModel::Live()->TableName(QString::fromLatin1(aClass)));
    };
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    b->BeginTransaction();
    for (int i = 0; i < kCustomers; ++i)
        b->Execute(QStringLiteral("INSERT INTO %1 (Class, Id, UpdateCount, UniqueListName, CompanyName, Active) "
                                  "VALUES ('TQLboCustomer', ?, 1, ?, ?, ?)")
                       .arg(table("TQLboCustomer")),
                   {Key("C", i), QStringLiteral("Customer %1").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("Customer %1").arg(i), b->BindBoolean(true)});
    for (int i = 0; i < kItems; ++i)
        b->Execute(QStringLiteral("INSERT INTO %1 (Class, Id, UpdateCount, UniqueListName, Active) "
                                  "VALUES ('TQLboPartItem', ?, 1, ?, ?)")
                       .arg(table("TQLboPartItem")),
                   {Key("I", i), QStringLiteral("Item %1").arg(i), b->BindBoolean(true)});
    for (int i = 0; i < kDocuments; ++i) {
        const bool job = i % 3 == 0;
        const QString id = Key("D", i);
        b->Execute(QStringLiteral("INSERT INTO %1 (Class, Id, UpdateCount, Number, NumericNumber, %2, Description, "
                                  "CustomerId, CustomerPO, Archived, Total) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(table("TQLboFinDoc"), b->Identifier(QStringLiteral("Date"))),
                   {job ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate"), id, QString::number(1000 + i),
                    1000 + i, b->BindDateTime(base.addSecs(qint64(i) * 1800)),
                    QStringLiteral("Sign number %1 for the new store").arg(i), Key("C", i % kCustomers),
                    QStringLiteral("PO%1").arg(i), b->BindBoolean(i % 4 == 0), b->BindCurrency(qint64(i % 5000) * 10000)});
        b->Execute(QStringLiteral("INSERT INTO %1 (Class, Id, UpdateCount%2) VALUES (?, ?, 1%3)")
                       .arg(job ? table("TQLboJob") : table("TQLboEstimate"),
                            job ? QStringLiteral(", DueDate") : QString(), job ? QStringLiteral(", ?") : QString()),
                   job ? QVariantList{QStringLiteral("TQLboJob"), id, b->BindDateTime(base.addDays(i % 700))}
                       : QVariantList{QStringLiteral("TQLboEstimate"), id});
    }
    b->CommitTransaction();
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
    for (auto _ : state) {
        state.PauseTiming();
        TkvFinDocOpenList list;
        list.SetSort(QStringLiteral("Customer"), Qt::AscendingOrder);
        list.SetPageSize(depth);
        list.RefreshList();
        list.SetPageSize(200);
        state.ResumeTiming();
        list.FetchMore();
        state.counters["rows"] = list.GetMemTable()->rowCount();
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
        const QString id = Key("D", 1 + 4 * (n % 1000)); // not archived
        b->Execute(QStringLiteral("UPDATE %1 SET Description = ?, CustomerId = ? WHERE Id = ?").arg(docs),
                   {QStringLiteral("Changed %1").arg(n), Key("C", n % kCustomers), id});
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
    QTemporaryDir root;
    qputenv("QUILLARY_DATA_ROOT", root.path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuillbaseInitialize();
    QuillUiInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();
    QuillaryShellInitialize();
    BuildCoreModel();

    benchmark::Initialize(&argc, argv);
    {
        TBenchPostgres postgres(root.filePath(QStringLiteral("pg")));
        TBenchDatabases databases(postgres, root.filePath(QStringLiteral("openlists.db")), FillAndAnalyze);
        gDatabases = &databases;
        // The general user's search leaves out the purchase orders; a
        // manager's searches both statements.
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gDatabases = nullptr;
    }

    QuillaryShellFinalize();
    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillUiFinalize();
    QuillbaseFinalize();
    return 0;
}
