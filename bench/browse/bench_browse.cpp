// What browsing costs a user, on SQLite and on PostgreSQL, in a shop-sized
// database (100,000 documents, 20,000 customers, 10,000 items): the customer
// dashboard's figures for a customer with 5,000 documents (each with its
// root line item's hard numbers), the dashboard itself going through ten
// customers and computing the figures once for the one it rests on (each
// focus narrows its open list of documents), and a list browser of 2,000
// members showing one member stored again (the cache's incremental refresh
// and the row's change, without a reset). PostgreSQL runs on a throwaway cluster on
// loopback (see BenchPostgres.h).

#include "BenchRun.h"
#include "Broker.h"
#include "NewObject.h"
#include "QuillaryEdit.h"
#include "QuillaryShell.h"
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

#include <memory>

namespace {

// A shop-sized database: 100,000 documents, of which 5,000 belong to the
// busy customer, 20,000 customers and 10,000 items.
constexpr int kDocuments = 5000;
constexpr int kShopDocuments = 100000;
constexpr int kCustomers = 20000;
constexpr int kItems = 10000;
constexpr int kMembers = 2000;
const QString kCustomer = QStringLiteral("C0000000000000000000000000000001");
const QString kCustomerName = QStringLiteral("Busy Customer");
// The dashboard moves through this many customers (those that sort before
// the busy one, with a few documents each) before it rests on the busy one.
constexpr int kOtherCustomers = 10;

TBenchDatabases* gDatabases = nullptr;

QString NumberedId(QChar aPrefix, int aNumber)
{
    return aPrefix + QStringLiteral("%1").arg(aNumber, 31, 10, QLatin1Char('0'));
}

// One prepared statement run once per row, its values bound by position.
class TRows
{
public:
    TRows(TBroker* aBroker, const QString& aSql)
        : fStatement(aBroker->PrepareWrite(aSql))
    {
    }
    void Add(const QVariantList& aValues)
    {
        for (int i = 0; i < aValues.size(); ++i)
            fStatement->Bind(i, aValues.at(i));
        if (!fStatement->Execute())
            qFatal("%s", qPrintable(fStatement->ErrorText()));
        fStatement->Finish();
    }

private:
    std::unique_ptr<TBrokerStatement> fStatement;
};

void Populate(TBroker* b, bool aPostgres)
{
    // The hard numbers as a stored line item keeps them, one text per
    // profit percentage.
    QStringList hardNumbers;
    for (int p = 0; p < 40; ++p) {
        auto line = NewObject<TQLboLineItem>("TQLboLineItem");
        line->HardNumbers()->SetMaterialCost(Currency::FromUnits(100 - p));
        line->HardNumbers()->SetMaterialMarkup(Currency::FromUnits(p));
        line->Store();
        QSqlQuery q = b->Execute(QStringLiteral("SELECT HardNumbers FROM LineItems WHERE Id = ?"), {line->Id()});
        hardNumbers << (q.next() ? q.value(0).toString() : QString());
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QVariant old = b->BindDateTime(now.addSecs(-3600));
    const QVariant no = b->BindBoolean(false);
    const QVariant yes = b->BindBoolean(true);
    b->BeginTransaction();
    TRows lines(b, QStringLiteral("INSERT INTO LineItems (Class, Id, UpdateCount, HardNumbers) VALUES (?, ?, 1, ?)"));
    TRows documents(b, QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, CustomerClass, CustomerId, "
                                      "Subtotal, LineItemClass, LineItemId, Number, NumericNumber, Description, "
                                      "%1, Archived) VALUES (?, ?, 1, 'TQLboCustomer', ?, ?, 'TQLboLineItem', ?, ?, "
                                      "?, ?, ?, ?)")
                             .arg(b->Identifier(QStringLiteral("Date"))));
    TRows estimates(b, QStringLiteral("INSERT INTO Estimates (Class, Id, UpdateCount) VALUES (?, ?, 1)"));
    TRows jobs(b, QStringLiteral("INSERT INTO Jobs (Class, Id, UpdateCount, DueDate) VALUES (?, ?, 1, ?)"));
    // The busy customer's documents first (none archived), then those of
    // the other customers, about five each, one in ten archived.
    for (int i = 0; i < kShopDocuments; ++i) {
        const bool busy = i < kDocuments;
        const bool job = i % 2 != 0;
        const QString className = job ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate");
        const QString id = NumberedId(QLatin1Char('D'), i);
        const QString lineId = NumberedId(QLatin1Char('L'), i);
        const QString customer = busy ? kCustomer : NumberedId(QLatin1Char('C'), 2 + i % (kCustomers - 1));
        const QDateTime date = now.addSecs(-60LL * (kShopDocuments - i));
        lines.Add({QStringLiteral("TQLboLineItem"), lineId, hardNumbers.at(i % 40)});
        documents.Add({className, id, customer, b->BindCurrency(Currency::FromUnits(100 + i % 900).Raw()), lineId,
                       QString::number(1000 + i), 1000 + i, QStringLiteral("Document %1").arg(i),
                       b->BindDateTime(date), !busy && i % 10 == 3 ? yes : no});
        if (job)
            jobs.Add({className, id, b->BindDateTime(date.addDays(7))});
        else
            estimates.Add({className, id});
    }
    TRows customers(b, QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, ListID, UniqueListName, "
                                      "Active, ModifiedDateTime) VALUES ('TQLboCustomer', ?, 1, 'Customers', ?, ?, ?)"));
    customers.Add({kCustomer, kCustomerName, yes, old});
    // "Another ..." sorts before "Busy Customer".
    for (int i = 2; i <= kCustomers; ++i)
        customers.Add({NumberedId(QLatin1Char('C'), i), QStringLiteral("Another %1").arg(i, 5, 10, QLatin1Char('0')),
                       yes, old});
    TRows items(b, QStringLiteral("INSERT INTO PartItems (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                  "ModifiedDateTime, Cost, PartNumber) VALUES ('TQLboPartItem', ?, 1, 'Hardware', ?, "
                                  "?, ?, ?, ?)"));
    for (int i = 0; i < kItems; ++i)
        items.Add({NumberedId(QLatin1Char('I'), i), QStringLiteral("Part %1").arg(i, 5, 10, QLatin1Char('0')), yes,
                   old, b->BindCurrency(Currency::FromUnits(1 + i % 50).Raw()), QStringLiteral("P-%1").arg(i)});
    TRows terms(b, QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                  "ModifiedDateTime) VALUES ('TQLboTerms', ?, 1, 'Terms', ?, ?, ?)"));
    for (int i = 0; i < kMembers; ++i)
        terms.Add({NumberedId(QLatin1Char('T'), i), QStringLiteral("Terms %1").arg(i, 5, 10, QLatin1Char('0')), yes,
                   old});
    b->CommitTransaction();
    // The statistics a server gathers on its own soon after a bulk load.
    if (aPostgres)
        b->Execute(QStringLiteral("ANALYZE"));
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
    state.counters["shop_documents"] = kShopDocuments;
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
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryEditLibrary, QuillaryShellLibrary};
    BuildCoreModel();
    kvEventDispatcher->SendEvent(kvecLoggedIn);

    run.RunOnDatabases(argc, argv, QStringLiteral("browse.db"), gDatabases, Populate);

    return 0;
}
