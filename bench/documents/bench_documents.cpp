// An estimate of 500 lines priced by a pricing plug-in (50 groups of 10,
// taxed, with a discount line in each group), on SQLite and on PostgreSQL:
// a full recalculation (and in memory at 500, 2,000 and 5,000 lines), a
// store of the whole tree and a retrieve of it; and the merge of a
// customer with 10,000 documents. PostgreSQL runs on a
// throwaway cluster on loopback (see BenchPostgres.h).

#include "BenchRun.h"
#include "Broker.h"
#include "NewObject.h"
#include "PersistentXML.h"
#include "QuillaryDatabase.h"
#include "Quillmods.h"
#include "TestHost.h"
#include "TestLineItem.h"
#include "kvCoreModel.h"
#include "kvEvents.h"
#include "qlboCustomer.h"
#include "qlboDiscountLineItem.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboSalesTax.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kGroups = 50;
constexpr int kLinesPerGroup = 10;
constexpr int kMergedDocuments = 10000;
const QString kPluginName = QStringLiteral("TestPricing");

// The database of each engine; main() owns them, so that they close before
// the cluster stops.
TBenchDatabases* gDatabases = nullptr;

// Customer names are unique: the benchmark library runs a benchmark more
// than once.
TObjectRef<TQLboCustomer> StoredCustomer(const QString& aName)
{
    static int made = 0;
    auto c = NewObject<TQLboCustomer>("TQLboCustomer");
    c->SetCompanyName(QStringLiteral("%1 %2").arg(aName).arg(++made));
    c->StoreMe();
    return c;
}

TObjectRef<TQLboSalesTax> Tax(bool aStore)
{
    static int made = 0;
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    tax->SetUniqueListName(QStringLiteral("Bench tax %1").arg(++made));
    tax->SetPercentage(7.25);
    if (aStore)
        tax->StoreMe();
    return tax;
}

// A line priced by the plug-in, as the host hands it over: the plug-in's
// line item writes the breakdown into the line's hard numbers, the line
// takes its price and keeps the plug-in's object as its data.
TObjectRef<TQLboLineItem> PluginLine(int aIndex, TQLboSalesTax* aTax)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(aTax);
    line->SetPluginName(kPluginName);
    TkvIntfPtr<IkvLineItem> contract = qlQueryBo<IkvLineItem>(line.Get());
    auto priced = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    priced->SetHardNumbers(contract->_GetHardNumbers().Get());
    priced->RecalculateOff();
    priced->SetMatCost(Currency::FromRaw(100000 + aIndex * 1234));
    priced->SetMatTotal(Currency::FromRaw(250000 + aIndex * 2345));
    priced->SetDesignMinutes(15 + aIndex % 4);
    priced->SetProductionMinutes(30 + aIndex % 7);
    priced->SetQuantity(1 + aIndex % 3);
    priced->RecalculateOn();
    priced->Recalculate();
    contract->RecalculateOff();
    contract->SetQuantity(priced->Quantity());
    contract->SetNonDiscountedEachPrice(priced->NonDiscountedEachPrice());
    contract->SetEach(priced->Each());
    contract->RecalculateOn();
    line->SetPluginDataObject(TPersistentXML::ObjectToXML(priced.Get()));
    return line;
}

TObjectRef<TQLboEstimate> BigEstimate(TQLboCustomer* aCustomer, TQLboSalesTax* aTax, int aGroups = kGroups)
{
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetCustomer(aCustomer);
    doc->SetTaxExempt(false);
    TQLboRecalculationBatch batch;
    for (int g = 0; g < aGroups; ++g) {
        auto group = NewObject<TQLboLineItem>("TQLboLineItem");
        group->SetIsGroupItem(true);
        for (int i = 0; i < kLinesPerGroup - 1; ++i)
            group->AddLineItem(PluginLine(g * kLinesPerGroup + i, aTax).Get());
        group->AddLineItem(NewObject<TQLboDiscountLineItem>("TQLboDiscountLineItem").Get());
        doc->LineItem()->AddLineItem(group.Get());
    }
    return doc;
}

void BM_RecalculateEstimate(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    auto customer = StoredCustomer(QStringLiteral("Recalculated"));
    auto tax = Tax(false);
    auto doc = BigEstimate(customer.Get(), tax.Get());
    for (auto _ : state)
        doc->RecalculateAll();
    state.counters["total"] = doc->Total().ToDouble();
}

// The whole recalculation of estimates of 500 to 5,000 lines (range(1)),
// in memory on SQLite's look-ups: the lines a second stay the same as the
// estimate grows.
void BM_RecalculateLines(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    const int lines = int(state.range(1));
    auto tax = Tax(false);
    auto doc = BigEstimate(nullptr, tax.Get(), lines / kLinesPerGroup);
    for (auto _ : state)
        doc->RecalculateAll();
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["total"] = doc->Total().ToDouble();
}

// range(1): 0 times the store of a new estimate, 1 the retrieve of a stored
// one (none of its objects live any more).
void BM_StoreAndRetrieveEstimate(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    auto customer = StoredCustomer(QStringLiteral("Stored"));
    auto tax = Tax(true);
    const bool retrieve = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = BigEstimate(customer.Get(), tax.Get());
        if (retrieve)
            doc->StoreMe();
        const QString id = doc->Id();
        if (retrieve)
            doc = {};
        state.ResumeTiming();
        if (retrieve) {
            auto again = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
            benchmark::DoNotOptimize(dynamic_cast<TQLboEstimate*>(again.Get())->LineItem()->LineItemCount());
        } else {
            doc->StoreMe();
        }
    }
}

void BM_MergeCustomer(benchmark::State& state)
{
    TBroker* b = gDatabases->Use(state);
    if (!b)
        return;
    auto keeper = StoredCustomer(QStringLiteral("Keeper"));
    for (auto _ : state) {
        state.PauseTiming();
        auto other = StoredCustomer(QStringLiteral("Other"));
        b->BeginTransaction();
        for (int i = 0; i < kMergedDocuments; ++i) {
            auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
            doc->SetAutoNumber(false);
            doc->SetCustomer(other.Get());
            doc->SetArchived(i % 10 == 0);
            doc->StoreMe();
        }
        b->CommitTransaction();
        state.ResumeTiming();
        const TQLboCustomerMerge moved = keeper->MergeOtherCustomer(other.Get(), true);
        state.counters["moved"] = moved.MovedCount();
    }
}

void StoreOrRetrieve(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"pg", "retrieve"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(10);
}

} // namespace

BENCHMARK(BM_RecalculateEstimate)->Apply(BenchBothEngines);
BENCHMARK(BM_RecalculateLines)
    ->ArgNames({"pg", "lines"})
    ->ArgsProduct({{0}, {500, 2000, 5000, 50000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAndRetrieveEstimate)->Apply(StoreOrRetrieve);
BENCHMARK(BM_MergeCustomer)->Apply(BenchBothEngines)->Iterations(1);

int main(int argc, char** argv)
{
    TBenchRun run;
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary, QuillmodsLibrary};
    RegisterTestClasses();
    BuildCoreModel();
    kvEventDispatcher->SendEvent(kvecLoggedIn);

    {
        // The plug-in prices through the host's labour rates.
        THostScope host;
        host->AddLaborRates(Currency::FromRaw(7500), Currency::FromRaw(5000));
        run.RunOnDatabases(argc, argv, QStringLiteral("documents.db"), gDatabases);
    }

    return 0;
}
