// An estimate of 500 lines (50 groups of 10, taxed, with a discount line in
// each group) on SQLite: a full recalculation, a store of the whole tree and
// a retrieve of it; and the merge of a customer with 10,000 documents.

#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "qlboCustomer.h"
#include "qlboDiscountLineItem.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboSalesTax.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int kGroups = 50;
constexpr int kLinesPerGroup = 10;
constexpr int kMergedDocuments = 10000;

TDM_DB* gDB = nullptr;

template <class T>
TObjectRef<T> New(const char* aClass)
{
    auto o = TPersistentObject::Create(QString::fromLatin1(aClass));
    return TObjectRef<T>(dynamic_cast<T*>(o.Get()));
}

// Customer names are unique: the benchmark library runs a benchmark more
// than once.
TObjectRef<TQLboCustomer> StoredCustomer(const QString& aName)
{
    static int made = 0;
    auto c = New<TQLboCustomer>("TQLboCustomer");
    c->SetCompanyName(QStringLiteral("%1 %2").arg(aName).arg(++made));
    c->StoreMe();
    return c;
}

TObjectRef<TQLboEstimate> BigEstimate(TQLboCustomer* aCustomer, TQLboSalesTax* aTax)
{
    auto doc = New<TQLboEstimate>("TQLboEstimate");
    doc->SetCustomer(aCustomer);
    doc->SetTaxExempt(false);
    TQLboRecalculationBatch batch;
    for (int g = 0; g < kGroups; ++g) {
        auto group = New<TQLboLineItem>("TQLboLineItem");
        group->SetIsGroupItem(true);
        for (int i = 0; i < kLinesPerGroup - 1; ++i) {
            auto line = New<TQLboLineItem>("TQLboLineItem");
            line->SetSalesTax(aTax);
            line->SetNonDiscountedEachPrice(10 + i);
            line->SetEach(10 + i);
            line->SetQuantity(1 + i % 3);
            group->AddLineItem(line.Get());
        }
        group->AddLineItem(New<TQLboDiscountLineItem>("TQLboDiscountLineItem").Get());
        doc->LineItem()->AddLineItem(group.Get());
    }
    return doc;
}

void BM_RecalculateEstimate(benchmark::State& state)
{
    auto customer = StoredCustomer(QStringLiteral("Recalculated"));
    auto tax = New<TQLboSalesTax>("TQLboSalesTax");
    tax->SetPercentage(7.25);
    auto doc = BigEstimate(customer.Get(), tax.Get());
    for (auto _ : state)
        doc->RecalculateAll();
    state.counters["total"] = doc->Total().ToDouble();
}
BENCHMARK(BM_RecalculateEstimate)->Unit(benchmark::kMillisecond);

void BM_StoreAndRetrieveEstimate(benchmark::State& state)
{
    auto customer = StoredCustomer(QStringLiteral("Stored"));
    auto tax = New<TQLboSalesTax>("TQLboSalesTax");
    tax->SetUniqueListName(QStringLiteral("Bench tax %1").arg(state.range(0)));
    tax->SetPercentage(7.25);
    tax->StoreMe();
    const bool retrieve = state.range(0) == 1;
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
BENCHMARK(BM_StoreAndRetrieveEstimate)->Arg(0)->ArgName("retrieve")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StoreAndRetrieveEstimate)->Arg(1)->ArgName("retrieve")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MergeCustomer(benchmark::State& state)
{
    auto keeper = StoredCustomer(QStringLiteral("Keeper"));
    TBroker* b = gDB->Broker();
    for (auto _ : state) {
        state.PauseTiming();
        auto other = StoredCustomer(QStringLiteral("Other"));
        b->BeginTransaction();
        for (int i = 0; i < kMergedDocuments; ++i) {
            auto doc = New<TQLboEstimate>("TQLboEstimate");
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
BENCHMARK(BM_MergeCustomer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("QUILLARY_DATA_ROOT", root.path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QuillbaseInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();
    BuildCoreModel();
    gDB = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(gDB);
    const QString folder = root.path() + QStringLiteral("/shop");
    QDir().mkpath(folder);
    gDB->Connect(folder, true);
    kvEventDispatcher->SendEvent(kvecLoggedIn);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    gDB->Disconnect(false);
    kvgDatabase = nullptr;
    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillbaseFinalize();
    return 0;
}
