// The link's traffic at a shop's scale, through the whole qbXML layer
// (request built, parsed by the simulated company, answered, answer read):
// 1,000 invoices of 10 lines each, and 5,000 customers added, read back
// and each changed once, as a synchronisation does.

#include "qbSession.h"
#include "qbSimulatedCompany.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Refers to the customer and the sales tax by full name alone, with no list ID set here. The
// number runs through the date, reference, memo and line texts, so the requests differ from one
// invoice to the next.
TqbTransaction Invoice(const QString& aCustomer, int aNumber)
{
    TqbTransaction t;
    t.Customer.FullName = aCustomer;
    // The remainder keeps every date between 1 and 28 March 2026: number 30 gives 30 % 28 = 2 and
    // so 3 March.
    t.TxnDate = QDate(2026, 3, 1).addDays(aNumber % 28);
    t.RefNumber = QStringLiteral("QLT-%1").arg(aNumber);
    t.Memo = QStringLiteral("Storefront signs, job %1").arg(aNumber);
    t.ItemSalesTax.FullName = QStringLiteral("State Tax");
    // Even lines are Installation, odd ones Signs, with quantities from 1.5 (i = 0) to 10.5 (i =
    // 9).
    for (int i = 0; i < 10; ++i)
        t.Lines.append({{QString(), i % 2 ? QStringLiteral("Signs") : QStringLiteral("Installation")},
                        QStringLiteral("Line %1 of job %2").arg(i + 1).arg(aNumber), 1.5 + i,
                        Currency::Parse(QStringLiteral("123.4567")), {}});
    return t;
}

void BM_ExportInvoices(benchmark::State& aState)
{
    const int count = static_cast<int>(aState.range(0));
    for (auto _ : aState) {
        // A fresh company per pass, or later passes would run against one already holding the
        // earlier invoices. Creating it and its sample records is inside the timing.
        auto company = std::make_shared<TqbSimulatedCompany>();
        company->AddSampleRecords();
        TqbSession session(company);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(session.AddTransaction(TqbTxnKind::Invoice, Invoice(QStringLiteral("Blue Cafe"), i)));
    }
    // Counts invoices rather than passes, so the reported rate is invoices per second.
    aState.SetItemsProcessed(aState.iterations() * count);
}
BENCHMARK(BM_ExportInvoices)->Arg(1000)->Unit(benchmark::kMillisecond);

TqbCustomer Customer(int aNumber)
{
    TqbCustomer c;
    // Padded to five digits, so number 42 becomes "Customer 00042" and names stay distinct.
    c.Name = QStringLiteral("Customer %1").arg(aNumber, 5, 10, QLatin1Char('0'));
    c.CompanyName = c.Name + QStringLiteral(" Ltd");
    c.Contact = QStringLiteral("Contact %1").arg(aNumber);
    c.Phone = QStringLiteral("555-%1").arg(aNumber, 4, 10, QLatin1Char('0'));
    c.BillAddress = {c.CompanyName, c.Contact, QStringLiteral("%1 Main Street").arg(aNumber), QString(), QString(),
                     QStringLiteral("Springfield"), QStringLiteral("IL"), QStringLiteral("62701"), QStringLiteral("USA")};
    c.ShipAddress = c.BillAddress;
    return c;
}

void BM_SynchroniseCustomers(benchmark::State& aState)
{
    const int count = static_cast<int>(aState.range(0));
    for (auto _ : aState) {
        auto company = std::make_shared<TqbSimulatedCompany>();
        TqbSession session(company);
        for (int i = 0; i < count; ++i)
            session.AddCustomer(Customer(i));
        // In qbXML a change names its record by ListID and EditSequence, so the customers modified
        // below are the ones read back, not those built for adding.
        QList<TqbCustomer> all = session.QueryCustomers(TqbListQuery());
        for (TqbCustomer& c : all) {
            c.Phone = QStringLiteral("555-0000");
            session.ModCustomer(c);
        }
    }
    // A customer counts once although it is both added and changed: 5,000 customers are 5,000
    // items for 10,000 such requests and one query.
    aState.SetItemsProcessed(aState.iterations() * count);
}
BENCHMARK(BM_SynchroniseCustomers)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
