// The list cache of 50,000 customers on SQLite: a full load, the
// incremental refresh that follows one store, and a look-up by unique name.

#include "BenchRun.h"
#include "BenchStation.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvLists.h"
#include "qlboListMember.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

constexpr int kCustomers = 50000;

// The customer class arrives with the contacts of the model; until then the
// benchmark brings a stand-in with the columns the "Customers" list shows.
const char* const kCustomerModel = R"(<Model>
  <Class Name="TQLboCustomer" Parent="TQLboListMember" Storage="Stored" Table="Customers">
    <Attribute Name="ContactName" Kind="String" Size="100"/>
    <Attribute Name="Phone1" Kind="String" Size="30"/>
  </Class>
</Model>)";

// Borrowed from the station in main, which must outlive its use here.
TDM_DB* gDB = nullptr;
// One list shared by all the benchmarks, so a setting changed by one carries over to the next
// unless put back.
TkvCachedList* gCustomers = nullptr;

// Used for filling and for looking up, so both sides agree on the padding: 25000 gives "Customer
// 025000".
QString CustomerName(int i)
{
    return QStringLiteral("Customer %1").arg(i, 6, 10, QLatin1Char('0'));
}

// Writes the rows by SQL, without creating 50,000 objects. Each Id is "C" and 31 padded digits, 32
// characters in all.
void Populate()
{
    TBroker* b = gDB->Broker();
    // Dated an hour back, so that a member stored during a benchmark is clearly newer than the
    // filled rows.
    const QVariant old = b->BindDateTime(QDateTime::currentDateTime().addSecs(-3600));
    // One transaction around all the inserts; SQLite would otherwise commit each of them
    // separately.
    b->BeginTransaction();
    for (int i = 0; i < kCustomers; ++i)
        b->Execute(QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                  "Category, AcctLinkID, ContactName, Phone1, ModifiedDateTime) "
                                  "VALUES ('TQLboCustomer', ?, 1, 'Customers', ?, 1, '', ?, ?, ?, ?)"),
                   {QStringLiteral("C%1").arg(i, 31, 10, QLatin1Char('0')), CustomerName(i),
                    QStringLiteral("QB%1").arg(i), QStringLiteral("Contact %1").arg(i),
                    QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')), old});
    b->CommitTransaction();
}

void BM_FullLoad(benchmark::State& state)
{
    for (auto _ : state)
        gCustomers->Refresh(true);
    state.counters["rows"] = gCustomers->CachedRowCount();
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IncrementalRefreshAfterStore(benchmark::State& state)
{
    // The full load gives the incremental refreshes a complete cache to start from.
    gCustomers->Refresh(true);
    auto member = gCustomers->RetrieveListMemberByName(CustomerName(kCustomers / 2));
    // Otherwise the untimed store could refresh the list by itself and leave the timed call
    // nothing to fetch.
    gCustomers->SetAutoRefresh(false);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter makes each category new, so every store has a real change to write.
        member->SetCategory(QStringLiteral("Cat %1").arg(++n));
        member->StoreMe();
        state.ResumeTiming();
        gCustomers->Refresh(false, 45);
    }
    // Put back because the next benchmark relies on the list refreshing itself after a store.
    gCustomers->SetAutoRefresh(true);
    // Describes the last refresh only, not the sum over the iterations.
    state.counters["rows_fetched"] = gCustomers->LastRefreshRowCount();
}
BENCHMARK(BM_IncrementalRefreshAfterStore)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Makes no refresh call in the loop: the store sets it off, so the time covers both.
void BM_StoreWithRefreshThroughEvent(benchmark::State& state)
{
    gCustomers->Refresh(true);
    auto member = gCustomers->RetrieveListMemberByName(CustomerName(7));
    int n = 0;
    for (auto _ : state) {
        member->SetCategory(QStringLiteral("Event %1").arg(++n));
        member->StoreMe();
    }
    state.counters["rows_fetched"] = gCustomers->LastRefreshRowCount();
}
BENCHMARK(BM_StoreWithRefreshThroughEvent)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_LookupByName(benchmark::State& state)
{
    gCustomers->Refresh(true);
    std::vector<QString> names;
    // 7919 shares no factor with 50,000, so the steps reach every customer once in a scattered
    // order: i = 7 gives 55433 % 50000 = 5433. The largest product, about 396 million, still fits
    // an int. Building the names here keeps that out of the timing.
    for (int i = 0; i < kCustomers; ++i)
        names.push_back(CustomerName((i * 7919) % kCustomers));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gCustomers->ListMemberIDForName(names[i]));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_LookupByName);

// A clone for a browse window: a copy of the cache in a memory table.
void BM_CloneCursor(benchmark::State& state)
{
    gCustomers->Refresh(true);
    MemTable cursor;
    for (auto _ : state)
        gCustomers->CloneCursor(cursor, true, {});
    state.counters["rows"] = cursor.RowCount();
}
BENCHMARK(BM_CloneCursor)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary};
    if (!TPersistentModel::Live()->FindClass(QStringLiteral("TQLboCustomer"))) {
        TPersistentModel::Live()->LoadFromXML(QByteArray(kCustomerModel));
        // Customers are then created as plain list members, which is enough for the category and
        // store calls above.
        TPersistentModel::RegisterFactory(QStringLiteral("TQLboCustomer"), MakeObjectFactory<TQLboListMember>());
    }
    BuildCoreModel();
    TBenchStation station(run);
    gDB = station.DB();
    gDB->Connect(station.Shop(), true);
    Populate();
    // Looked up after the filling; the benchmarks use the pointer without a null check.
    gCustomers = kvgListRegistry->FindList(QStringLiteral("Customers"));

    TBenchRun::Run(argc, argv);

    // Cleared before the station closes, so no pointer to its database module is left behind.
    gDB = nullptr;
    station.Close();
    return 0;
}
