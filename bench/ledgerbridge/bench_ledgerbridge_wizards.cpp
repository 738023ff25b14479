// The QuickBooks link's wizards at a shop's scale, through their own
// routines (no window) on a shop's SQLite database and the simulated
// company: 1,000 estimates of 10 lines each exported as invoices (fetched,
// customer associated, request built and answered, the link stored back),
// and 5,000 QuickBooks customers synchronised into the shop.

#include "BenchRun.h"
#include "NewObject.h"
#include "QuillaryEdit.h"
#include "kvIntfImpl.h"
#include "kvLedgerbridgeMaps.h"
#include "kvLedgerbridgeModel.h"
#include "kvLists.h"
#include "kvQBCustomerSync.h"
#include "kvQBTransactionExport.h"
#include "qbSimulatedCompany.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboSalesTax.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Shared by the filling and the check after the export, which expects exactly this many
// transactions.
constexpr int kDocuments = 1000;
constexpr int kLines = 10;
constexpr int kCustomers = 5000;

// Null until main hands it to RunOnDatabases. The benchmarks use it without a check, so they must
// be run from there.
TBenchDatabases* gDatabases = nullptr;

// 1,000 estimates of 10 taxed lines for 50 customers.
void FillDocuments(TBroker*, bool)
{
    // The tax and the customers are stored before the documents, whose lines and headers refer to
    // them.
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    tax->SetListID(QStringLiteral("SalesTaxes"));
    tax->SetUniqueListName(QStringLiteral("State"));
    tax->SetPercentage(6.25);
    tax->StoreMe();
    QList<TObjectRef<TQLboCustomer>> customers;
    for (int c = 0; c < 50; ++c) {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(QStringLiteral("Shop customer %1").arg(c));
        customer->StoreMe();
        customers.append(customer);
    }
    for (int d = 0; d < kDocuments; ++d) {
        auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
        // Customers are dealt out in turn, 1,000 / 50 = 20 documents each; document 73 goes to
        // customer 73 % 50 = 23.
        doc->SetCustomer(customers.at(d % customers.size()).Get());
        doc->SetTaxExempt(false);
        doc->SetNumber(QString::number(10000 + d));
        for (int l = 0; l < kLines; ++l) {
            auto line = NewObject<TQLboLineItem>("TQLboLineItem");
            line->SetDescription(QStringLiteral("Line %1").arg(l));
            line->SetNonDiscountedEachPrice(12.5 + l);
            line->SetEach(12.5 + l);
            line->SetQuantity(1 + l % 3);
            line->SetSalesTax(tax.Get());
            doc->LineItem()->AddLineItem(line.Get());
        }
        // Comes after the last line is added and before the store, so that the figures written to
        // the database cover all ten lines.
        doc->RecalculateAll();
        doc->StoreMe();
    }
}

void BM_ExportDocuments(benchmark::State& aState)
{
    if (!gDatabases->Use(aState))
        return;
    // Done once the database is chosen, so that lists cached earlier are read again instead of
    // being taken as current.
    kvgListRegistry->MarkAllListsForRefreshment();
    TkvIntfPtr<TIQLHostServices> host(new TIQLHostServices);
    for (auto _ : aState) {
        // The check at the end of the pass counts everything the company holds, so each pass needs
        // a company without earlier transactions.
        auto company = std::make_shared<TqbSimulatedCompany>();
        company->AddSampleRecords();
        TkvQBMapManager maps;
        maps.Initialize(host.Get());
        // The item found is dereferenced at once, so the sample records must already be in the
        // company and include "Signs".
        maps.DefaultMap()->SetAcctLinkID(company->FindItem(QStringLiteral("Signs"))->ListID);
        auto settings = TkvpboQBSettings::New();
        TkvQBTransactionExporter exporter(host.Get(), &maps, settings.Get(), company);
        // The steps build on each other: the QuickBooks customers are read first, the rows'
        // customers are then mapped, and only after that are the rows exported.
        exporter.RetrieveQuickBooksCustomers();
        QList<TkvQBExportRow> rows = kvQBLoadTransactions(host.Get());
        // Stands for the choice a user makes in the wizard: every loaded row is to become an
        // invoice.
        for (TkvQBExportRow& row : rows)
            row.Action = TkvQBExportAction::Invoice;
        exporter.PrepareCustomerMappings(rows);
        exporter.ExportTransactions(rows);
        if (company->Transactions().size() != kDocuments)
            aState.SkipWithError("not every document was exported");
    }
    aState.SetItemsProcessed(aState.iterations() * kDocuments);
}
// A single iteration, because the export stores links back into the shop's documents and a second
// pass would not start from the same data.
BENCHMARK(BM_ExportDocuments)->ArgName("pg")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SynchronizeCustomers(benchmark::State& aState)
{
    if (!gDatabases->Use(aState))
        return;
    kvgListRegistry->MarkAllListsForRefreshment();
    TkvIntfPtr<TIQLHostServices> host(new TIQLHostServices);
    // Unlike the export, the company is built once, outside the timing, and shared by both passes,
    // so the second meets the same customers again.
    auto company = std::make_shared<TqbSimulatedCompany>();
    for (int c = 0; c < kCustomers; ++c) {
        TqbCustomer customer;
        customer.Name = QStringLiteral("QuickBooks customer %1").arg(c, 5, 10, QLatin1Char('0'));
        customer.CompanyName = customer.Name;
        customer.Contact = QStringLiteral("Pat Smith");
        customer.Phone = QStringLiteral("555-%1").arg(c, 4, 10, QLatin1Char('0'));
        customer.BillAddress = {customer.Name, customer.Contact, QStringLiteral("1 Main Street"), QString(),
                                QString(), QStringLiteral("Springfield"), QStringLiteral("IL"),
                                QStringLiteral("62701"), QString()};
        company->AddCustomerRecord(customer);
    }
    for (auto _ : aState) {
        // The first pass imports every customer, the next updates them.
        TkvQBCustomerSynchronizer sync(host->GetListManager().Get(), company);
        // Decides for QuickBooks where the two sides differ, which matters once the shop already
        // has the customers.
        sync.SetConflictMode(TkvQBConflictMode::QuickBooksWins);
        sync.RetrieveQuickBooksCustomers();
        // Marks every row, since the check below expects one result per customer.
        for (TkvQBContactRow& row : sync.Rows())
            row.ImportMe = true;
        const QStringList results = sync.SynchronizeContacts();
        // The size is tested first, so last() is not called on an empty list.
        if (results.size() != kCustomers || !results.last().endsWith(QStringLiteral(" - Succeeded")))
            aState.SkipWithError("not every customer was synchronised");
    }
    aState.SetItemsProcessed(aState.iterations() * kCustomers);
}
// With two iterations the reported time is the mean of one importing and one updating pass;
// another count would shift that mix.
BENCHMARK(BM_SynchronizeCustomers)->ArgName("pg")->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Declared first and therefore destroyed last, after the application and the start-up object.
    TBenchRun run;
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryEditLibrary};
    // Has to precede the run, so that the link's classes are registered before the databases are
    // filled.
    LedgerbridgeModelRegister();

    run.RunOnDatabases(argc, argv, QStringLiteral("ledgerbridge.db"), gDatabases, FillDocuments);
    return 0;
}
