// Check-in of a merge file of 5,000 items: 2,000 new customers, 500 changed
// customers and 2,500 new estimates of 4 lines each, on SQLite and on
// PostgreSQL (a throwaway cluster on loopback, see BenchPostgres.h). Timed:
// reading and validating the file (unzip, schema, every item), and the
// whole check-in (validation and every item applied in one transaction) on
// a database that holds the 500 customers to be changed (and, as every
// shop's, the seeded default quantity discount).

#include "BenchPostgres.h"
#include "BenchRun.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "QuillaryDatabase.h"
#include "SqliteBroker.h"
#include "kvCheckin.h"
#include "kvCoreModel.h"
#include "kvMergeFile.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <map>
#include <memory>

namespace {

constexpr int kNewCustomers = 2000;
constexpr int kChangedCustomers = 500;
constexpr int kEstimates = 2500;
constexpr int kLines = 4;

TBenchRun* gRun = nullptr;
TBenchPostgres* gPostgres = nullptr;
QString gMergeFile;
// The ids and XML of the customers the merge file changes.
QList<TkvCheckinRecord>* gChanged = nullptr;

TObjectRef<TPersistentObject> New(const char* aClass)
{
    return TPersistentObject::Create(QString::fromLatin1(aClass));
}

TkvCheckinRecord Item(TkvCheckoutOperation aOperation, const TPersistentObject* aObject)
{
    TkvCheckinRecord item;
    item.Operation = aOperation;
    item.ClassName = aObject->ClassName();
    item.ID = aObject->Id();
    item.ObjectStr = TPersistentXML::ObjectToXML(aObject);
    return item;
}

// The records every shop's database is seeded with that new line items
// look up.
void Seed(TBroker* aBroker)
{
    auto discount = New("TQLboQuantityDiscount");
    discount->SetId(kvDefaultQuantityDiscountID);
    discount->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Default"));
    discount->SetValue(QStringLiteral("ListID"), QStringLiteral("QuantityDiscounts"));
    discount->SetBroker(aBroker);
    discount->Store();
}

// The merge file, written once; the changed customers' original rows are
// kept for the databases that check it in.
void WriteMergeFile()
{
    QList<TkvCheckinRecord> items;
    QList<TObjectRef<TPersistentObject>> customers;
    for (int i = 0; i < kNewCustomers; ++i) {
        auto c = New("TQLboCustomer");
        static_cast<TQLboCustomer*>(c.Get())->SetCompanyName(QStringLiteral("Road customer %1").arg(i));
        c->SetValue(QStringLiteral("BCity"), QStringLiteral("Springfield"));
        items.append(Item(atAdd, c.Get()));
        customers.append(c);
    }
    for (int i = 0; i < kChangedCustomers; ++i) {
        auto c = New("TQLboCustomer");
        static_cast<TQLboCustomer*>(c.Get())->SetCompanyName(QStringLiteral("Shop customer %1").arg(i));
        gChanged->append(Item(atAdd, c.Get()));
        static_cast<TQLboCustomer*>(c.Get())->SetCompanyName(QStringLiteral("Shop customer %1, renamed").arg(i));
        TkvCheckinRecord changed = Item(atModify, c.Get());
        changed.BaseUpdateCount = 1;
        items.append(changed);
    }
    for (int d = 0; d < kEstimates; ++d) {
        auto doc = New("TQLboEstimate");
        auto* estimate = static_cast<TQLboEstimate*>(doc.Get());
        estimate->SetCustomer(static_cast<TQLboCustomer*>(customers[d % kNewCustomers].Get()));
        // The numbers the copy gave them, which the shop has not given.
        estimate->SetNumber(QString::number(5001 + d));
        for (int l = 0; l < kLines; ++l) {
            auto line = New("TQLboLineItem");
            line->SetValue(QStringLiteral("Description"), QStringLiteral("Vinyl banner 3' x 8', line %1").arg(l));
            line->SetValue(QStringLiteral("Quantity"), 2);
            estimate->LineItem()->AddLineItem(static_cast<TQLboLineItem*>(line.Get()));
        }
        items.append(Item(atAdd, doc.Get()));
    }
    gMergeFile = gRun->FilePath(QStringLiteral("road.qlg"));
    TkvMergeFile::WriteArchive(gMergeFile, TkvMergeFile::BuildXML(items));
}

// A new database of the engine with the customers the file changes.
std::unique_ptr<TBroker> ShopDatabase(benchmark::State& aState, int aNumber)
{
    std::unique_ptr<TBroker> broker;
    if (aState.range(0) == 1) {
        broker = gPostgres->NewDatabase();
        if (!broker) {
            aState.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
            return nullptr;
        }
    } else {
        broker = std::make_unique<TSqliteBroker>(gRun->FilePath(QStringLiteral("shop-%1.db").arg(aNumber)));
        broker->Connect();
    }
    TDatabaseBuilder(broker.get(), TPersistentModel::Live()).Build();
    TBroker::SetDefault(broker.get());
    Seed(broker.get());
    TkvCheckin::Apply(*gChanged, broker.get());
    return broker;
}

void BM_ValidateMergeFile(benchmark::State& state)
{
    qsizetype count = 0;
    for (auto _ : state)
        count = TkvMergeFile::Read(gMergeFile).size();
    state.counters["items"] = double(count);
}
BENCHMARK(BM_ValidateMergeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckinMergeFile(benchmark::State& state)
{
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto broker = ShopDatabase(state, number++);
        if (!broker)
            return;
        state.ResumeTiming();
        TkvCheckin::MergeCheckinFile(gMergeFile, broker.get());
        state.PauseTiming();
        const qint64 docs = broker->Execute(QStringLiteral("SELECT COUNT(*) FROM FinDocs")).next() ? 1 : 0;
        benchmark::DoNotOptimize(docs);
        TBroker::SetDefault(nullptr);
        broker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckinMergeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryDatabaseLibrary};
    BuildCoreModel();

    gRun = &run;
    QList<TkvCheckinRecord> changed;
    gChanged = &changed;
    {
        // New documents take their first numbers from a database.
        TSqliteBroker scratch(run.FilePath(QStringLiteral("road.db")));
        scratch.Connect();
        TDatabaseBuilder(&scratch, TPersistentModel::Live()).Build();
        TBroker::SetDefault(&scratch);
        Seed(&scratch);
        WriteMergeFile();
        TBroker::SetDefault(nullptr);
    }
    run.RunWithPostgres(argc, argv, gPostgres);
    gChanged = nullptr;
    gRun = nullptr;

    return 0;
}
