// What browsing costs a user, on SQLite and on PostgreSQL: the customer
// dashboard's figures for a customer with 5,000 documents (each with its
// root line item's hard numbers), the dashboard itself going through ten
// customers and computing the figures once for the one it rests on (each
// focus narrows its open list of documents), and a list browser of 2,000
// members showing one member stored again (the cache's incremental refresh
// and the row's change, without a reset). PostgreSQL runs on a throwaway cluster on
// loopback (see BenchPostgres.h).

#include "BenchDatabases.h"
#include "BenchPostgres.h"
#include "Broker.h"
#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "QuillaryShell.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvCoreModel.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiPanes.h"
#include "loCustomerDashboard.h"
#include "loCustomerMetrics.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboListMember.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kDocuments = 5000;
constexpr int kMembers = 2000;
const QString kCustomer = QStringLiteral("C0000000000000000000000000000001");
const QString kCustomerName = QStringLiteral("Busy Customer");
// Customers without documents that sort before the busy one.
constexpr int kOtherCustomers = 10;

TBenchDatabases* gDatabases = nullptr;

void Populate(TBroker* b)
{
    // The hard numbers as a stored line item keeps them, one text per
    // profit percentage.
    QStringList hardNumbers;
    for (int p = 0; p < 40; ++p) {
        auto holder = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
        auto* line = dynamic_cast<TQLboLineItem*>(holder.Get());
        line->HardNumbers()->SetMaterialCost(Currency::FromUnits(100 - p));
        line->HardNumbers()->SetMaterialMarkup(Currency::FromUnits(p));
        line->Store();
        QSqlQuery q = b->Execute(QStringLiteral("SELECT HardNumbers FROM LineItems WHERE Id = ?"), {line->Id()});
        hardNumbers << (q.next() ? q.value(0).toString() : QString());
    }
    const QVariant old = b->BindDateTime(QDateTime::currentDateTime().addSecs(-3600));
    b->BeginTransaction();
    for (int i = 0; i < kDocuments; ++i) {
        const QString lineId = QStringLiteral("L%1").arg(i, 31, 10, QLatin1Char('0'));
        b->Execute(QStringLiteral("INSERT INTO LineItems (Class, Id, UpdateCount, HardNumbers) VALUES (?, ?, 1, ?)"),
                   {QStringLiteral("TQLboLineItem"), lineId,
                    hardNumbers.at(i % 40)});
        b->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, CustomerClass, CustomerId, Subtotal, "
                                  "LineItemClass, LineItemId, Number, NumericNumber, Description, Archived) "
                                  "VALUES (?, ?, 1, 'TQLboCustomer', ?, ?, 'TQLboLineItem', ?, ?, ?, ?, ?)"),
                   {i % 2 ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate"),
                    QStringLiteral("D%1").arg(i, 31, 10, QLatin1Char('0')), kCustomer,
                    b->BindCurrency(Currency::FromUnits(100 + i % 900).Raw()), lineId, QString::number(1000 + i),
                    1000 + i, QStringLiteral("Document %1").arg(i), b->BindBoolean(false)});
    }
    const auto customer = [&](const QString& aId, const QString& aName) {
        b->Execute(QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                  "ModifiedDateTime) VALUES ('TQLboCustomer', ?, 1, 'Customers', ?, ?, ?)"),
                   {aId, aName, true, old});
    };
    customer(kCustomer, kCustomerName);
    for (int i = 0; i < kOtherCustomers; ++i)
        customer(QStringLiteral("C%1").arg(i + 2, 31, 10, QLatin1Char('0')), QStringLiteral("Another %1").arg(i));
    for (int i = 0; i < kMembers; ++i)
        b->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                  "ModifiedDateTime) VALUES ('TQLboTerms', ?, 1, 'Terms', ?, ?, ?)"),
                   {QStringLiteral("T%1").arg(i, 31, 10, QLatin1Char('0')),
                    QStringLiteral("Terms %1").arg(i, 5, 10, QLatin1Char('0')), true, old});
    b->CommitTransaction();
}

// The engine's database, with the cached lists read again from it.
TBroker* UseEngine(benchmark::State& aState)
{
    TBroker* broker = gDatabases->Use(aState);
    if (broker)
        kvgListRegistry->MarkAllListsForRefreshment();
    return broker;
}

void BM_CustomerDashboardMetrics(benchmark::State& state)
{
    if (!UseEngine(state))
        return;
    qint32 profit = 0;
    for (auto _ : state) {
        TCustomerMetrics metrics(kCustomer);
        metrics.Execute2();
        profit = metrics.GetAverageEstimateProfitPercent();
        benchmark::DoNotOptimize(profit);
    }
    state.counters["documents"] = kDocuments;
    state.counters["profit_pct"] = profit;
}

// The dashboard moved quickly through ten customers, then resting on the
// one with 5,000 documents: each focus narrows the embedded open list of
// documents (its first page and its count); the figures are computed once,
// for the last one (the timer that would compute them is not let run).
void BM_CustomerDashboardTenFocusChanges(benchmark::State& state)
{
    if (!UseEngine(state))
        return;
    auto dashboard = std::unique_ptr<TCustomerDashboard>(kvNewForm<TCustomerDashboard>());
    dashboard->resize(1000, 700);
    dashboard->show();
    QApplication::processEvents();
    for (auto _ : state) {
        for (int row = 0; row < kOtherCustomers; ++row)
            dashboard->FocusRow(row);
        dashboard->LocateCustomer(kCustomerName);
        dashboard->ComputeMetrics();
    }
    state.counters["documents_listed"] = dashboard->DocumentList() ? dashboard->DocumentList()->ItemCount() : -1;
    state.counters["computations"] = dashboard->MetricsComputations();
    dashboard->hide();
}

// A browser of the terms; a member stored again changes one row.
void BM_ListBrowserFollowsOneStore(benchmark::State& state)
{
    if (!UseEngine(state))
        return;
    auto browser = std::unique_ptr<TBrowseListsForm>(kvNewForm<TBrowseListsForm>());
    browser->SetListName(QStringLiteral("Terms"));
    browser->show();
    QApplication::processEvents();
    TkvCachedList* list = kvgListRegistry->FindList(QStringLiteral("Terms"));
    auto member = list->RetrieveListMemberByName(QStringLiteral("Terms 01000"));
    int resets = 0;
    QObject::connect(browser->Grid()->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        member->SetDescription(QStringLiteral("Stored %1").arg(++n));
        state.ResumeTiming();
        // The store's own event refreshes the cache and the row.
        member->Store();
    }
    state.counters["resets"] = resets;
    state.counters["rows"] = browser->Grid()->model()->rowCount();
    browser->hide();
}

} // namespace

BENCHMARK(BM_CustomerDashboardMetrics)->Apply(BenchBothEngines);
BENCHMARK(BM_CustomerDashboardTenFocusChanges)->Apply(BenchBothEngines);
BENCHMARK(BM_ListBrowserFollowsOneStore)->Apply(BenchBothEngines);

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("QUILLARY_DATA_ROOT", root.path().toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QUILLARY_SECRET_STORE", "file");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuillbaseInitialize();
    QuillUiInitialize();
    QuillaryModelInitialize();
    QuillmodsInitialize();
    QuillaryDatabaseInitialize();
    QuillaryEditInitialize();
    QuillaryShellInitialize();
    BuildCoreModel();
    kvEventDispatcher->SendEvent(kvecLoggedIn);

    benchmark::Initialize(&argc, argv);
    {
        TBenchPostgres postgres(root.filePath(QStringLiteral("pg")));
        TBenchDatabases databases(postgres, root.filePath(QStringLiteral("browse.db")),
                                  [](TBroker* aBroker, bool) { Populate(aBroker); });
        gDatabases = &databases;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        kvgListRegistry->Clear();
        gDatabases = nullptr;
    }

    QuillaryShellFinalize();
    QuillaryEditFinalize();
    QuillaryDatabaseFinalize();
    QuillmodsFinalize();
    QuillaryModelFinalize();
    QuillUiFinalize();
    QuillbaseFinalize();
    return 0;
}
