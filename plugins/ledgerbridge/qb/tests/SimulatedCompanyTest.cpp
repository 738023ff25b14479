// The simulated company answers the link's requests as the accounting
// program would: the connection test, active-only searches, and its
// refusals, each as an error status that reaches the caller as EqbError.

#include "qbError.h"
#include "qbFormat.h"
#include "qbObjectSearch.h"
#include "qbSession.h"
#include "qbSimulatedCompany.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// 2026-03-02 10:00:00 at UTC-5 is 1772463600 seconds after the epoch; the
// clock moves one minute per reading.
std::shared_ptr<TqbSimulatedCompany> SampleCompany()
{
    // The counter lives on the heap and is shared with the clock function, so it outlasts this
    // call and keeps its count however often that function is copied.
    auto minute = std::make_shared<int>(0);
    // The counter is raised after use: the first reading gives 10:00, the second 10:01, the eighth
    // 10:07. An extra reading anywhere shifts every later id and time, so the tests that compare
    // them depend on the number of readings.
    auto company = std::make_shared<TqbSimulatedCompany>(QStringLiteral("Sample Sign Company"), [minute] {
        return QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600).addSecs(60 * (*minute)++);
    });
    // Adding the records consumes clock readings, so their ids and times are the same in each test
    // that starts from here.
    company->AddSampleRecords();
    return company;
}

// The order of the list is kept, so comparing the result checks the order of the records as well
// as which ones came back.
QStringList Names(const QList<TqbCustomer>& aCustomers)
{
    QStringList names;
    for (const TqbCustomer& c : aCustomers)
        names.append(c.Name);
    return names;
}

// Items are listed by full name, not by Name as customers are; for an item under a parent the two
// differ.
QStringList Names(const QList<TqbItem>& aItems)
{
    QStringList names;
    for (const TqbItem& i : aItems)
        names.append(i.FullName);
    return names;
}

// Runs the call and gives the status code of the EqbError it raises, or 0 when it raises none. An
// EqbError may itself carry code 0, so a 0 from here does not prove success; the tests below
// compare with nonzero codes only. Other exceptions pass through.
int StatusOf(const std::function<void()>& aCall)
{
    try {
        aCall();
    } catch (const EqbError& e) {
        return e.Code();
    }
    return 0;
}

} // namespace

TEST(SimulatedCompany, ConnectionTestOpensWithTheLinksNameAndFailsWhileNoFileIsOpen)
{
    auto company = SampleCompany();
    TqbObjectSearch search(company);
    search.SetQueryType(TqbQueryType::ConnectionTest);

    // The file is closed for the first attempt and opened for the second, on the same search
    // object, so the test also shows that a failed search can simply be run again.
    company->SetCompanyFileOpen(false);
    try {
        search.Search();
        FAIL() << "connected without a company file";
    } catch (const EqbError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not connect to QuickBooks. Open your company file in "
                                              "QuickBooks on this machine and try again."));
    }
    // A failed connection leaves no result behind.
    EXPECT_EQ(search.ResultCount(), 0);

    company->SetCompanyFileOpen(true);
    search.Search();
    // A connection test has no records to count; the company reached counts as the single result.
    EXPECT_EQ(search.ResultCount(), 1);
    EXPECT_EQ(search.Company().CompanyName, QStringLiteral("Sample Sign Company"));
    // The name given on opening can still be read after the session has closed.
    EXPECT_EQ(company->ApplicationName(), QStringLiteral("Quillary Software"));
    EXPECT_FALSE(company->IsOpen()) << "the search's session closes what it opened";
}

TEST(SimulatedCompany, SearchesReturnActiveRecordsUnlessAskedForAll)
{
    auto company = SampleCompany();
    TqbObjectSearch search(company);
    EXPECT_TRUE(search.ActiveOnly());

    search.SetQueryType(TqbQueryType::Customers);
    search.Search();
    EXPECT_EQ(Names(search.Customers()), QStringList({"Acme Hardware", "Blue Cafe"}));
    // The setters only change what the next Search asks for, so each change is followed by a new
    // Search before the results are compared.
    search.SetActiveOnly(false);
    search.Search();
    EXPECT_EQ(Names(search.Customers()), QStringList({"Acme Hardware", "Blue Cafe", "Closed Bakery"}));

    // Settings persist between searches on the same object, so the filter has to be put back
    // before the query type changes.
    search.SetActiveOnly(true);
    search.SetQueryType(TqbQueryType::Items);
    search.Search();
    // With no item type set, items of all the sample types come back together. Old Vinyl Work is
    // absent because it is inactive; it shows up in the last search of this test.
    EXPECT_EQ(Names(search.Items()),
              QStringList({"Signs", "Design", "Installation", "Banners", "Discount", "State Tax"}));
    EXPECT_EQ(search.Items().at(4).Type, TqbItemType::Discount);
    EXPECT_EQ(search.Items().at(5).Type, TqbItemType::SalesTax);

    search.SetItemType(TqbItemType::SalesTax);
    search.Search();
    EXPECT_EQ(Names(search.Items()), QStringList({"State Tax"}));
    search.SetItemType(TqbItemType::Service);
    // Type and activity are separate filters: the inactive service item is let in, while the
    // discount and the tax item stay out.
    search.SetActiveOnly(false);
    search.Search();
    EXPECT_EQ(Names(search.Items()), QStringList({"Signs", "Design", "Installation", "Old Vinyl Work"}));
}

TEST(SimulatedCompany, ASearchThatMatchesNothingIsEmptyNotAnError)
{
    auto company = SampleCompany();
    TqbObjectSearch search(company);
    search.SetQueryType(TqbQueryType::Items);
    search.SetItemType(TqbItemType::SalesTax);
    // The type filter alone would find State Tax, as the test above shows; the name filter is what
    // leaves nothing. Search must then return normally, since an exception here would fail the
    // test.
    search.SetNameContains(QStringLiteral("Tax Calculated"));
    search.Search();
    EXPECT_EQ(search.ResultCount(), 0);
}

TEST(SimulatedCompany, IdsSequencesAndTimesComeFromTheClock)
{
    auto company = SampleCompany();
    // Seven items, then the customers: the first customer is the eighth
    // record, made at 10:07 (1772463600 + 7 x 60 = 1772464020).
    TqbSession session(company);
    const QList<TqbCustomer> customers = session.QueryCustomers(TqbListQuery());
    ASSERT_FALSE(customers.isEmpty());
    const TqbCustomer& acme = customers.first();
    // The id joins the record's running number, 8 in the last digit of the first part, with the
    // second it was made.
    EXPECT_EQ(acme.ListID, QStringLiteral("80000008-1772464020"));
    // A record not changed since it was made has its creation second as edit sequence.
    EXPECT_EQ(acme.EditSequence, QStringLiteral("1772464020"));
    EXPECT_EQ(acme.TimeModified, QDateTime(QDate(2026, 3, 2), QTime(10, 7), Qt::OffsetFromUTC, -5 * 3600));
    // QDateTime compares moments and ignores the offset they are written in, so the text is
    // checked too: it must keep -05:00 and not turn into UTC.
    EXPECT_EQ(qbDateTimeText(acme.TimeModified), QStringLiteral("2026-03-02T10:07:00-05:00"));
}

TEST(SimulatedCompany, RefusesWhatTheAccountingProgramRefuses)
{
    auto company = SampleCompany();
    TqbSession session(company);
    // This copy holds the edit sequence from before the Touch further down, which is what makes it
    // stale there.
    const TqbCustomer blue = session.QueryCustomers(TqbListQuery()).at(1);

    TqbCustomer twin;
    twin.Name = QStringLiteral("BLUE CAFE");
    EXPECT_EQ(StatusOf([&] { session.AddCustomer(twin); }), 3100) << "a name in use, in another case";

    TqbTransaction invoice;
    invoice.Customer.ListID = QStringLiteral("80000099-1");
    invoice.Lines.append(TqbTxnLine{{QString(), QStringLiteral("Signs")}, QString(), 1.0, Currency::FromUnits(5), {}});
    EXPECT_EQ(StatusOf([&] { session.AddTransaction(TqbTxnKind::Invoice, invoice); }), 3140) << "unknown customer";
    // Each step repairs the reference refused before and breaks another, so every 3140 comes from
    // one known reference: first the customer, then the item, then the sales tax.
    invoice.Customer = {blue.ListID, QString()};
    invoice.Lines.first().Item.FullName = QStringLiteral("Neon");
    EXPECT_EQ(StatusOf([&] { session.AddTransaction(TqbTxnKind::Invoice, invoice); }), 3140) << "unknown item";
    invoice.Lines.first().Item.FullName = QStringLiteral("Signs");
    // Design exists, but as a service item; finding the name is not enough, the type has to fit
    // too.
    invoice.ItemSalesTax.FullName = QStringLiteral("Design");
    EXPECT_EQ(StatusOf([&] { session.AddTransaction(TqbTxnKind::Invoice, invoice); }), 3140)
        << "a service item as the sales tax";

    company->Touch(blue.ListID); // changed in the accounting program meanwhile
    TqbCustomer stale = blue;
    stale.Phone = QStringLiteral("217-555-0199");
    EXPECT_EQ(StatusOf([&] { session.ModCustomer(stale); }), 3200) << "stale edit sequence";
    // The edit sequence is still stale, yet the answer is 3120 and not 3200: the record is looked
    // up before its sequence is compared.
    stale.ListID = QStringLiteral("80000099-1");
    EXPECT_EQ(StatusOf([&] { session.ModCustomer(stale); }), 3120) << "no such customer";
    // The refusals must leave no trace: the old phone number stands, no transaction is stored, and
    // only the three sample customers exist.
    EXPECT_EQ(company->FindCustomer(blue.ListID)->Phone, QStringLiteral("217-555-0102"));
    EXPECT_EQ(company->Transactions().size(), 0);
    EXPECT_EQ(company->Customers().size(), 3);
}

TEST(SimulatedCompany, RefusesTextLongerThanItsField)
{
    // The link never sends such a text (its builders refuse it first), so
    // the request is written by hand.
    auto company = SampleCompany();
    // No TqbSession is involved here, so the test opens the company itself before handing over a
    // request.
    company->Open(QStringLiteral("Quillary Software"));
    const QByteArray request =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
        "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>New Shop</Name>"
        "<Contact>Maximilian Alexander Montgomery-Fitzgerald</Contact></CustomerAdd></CustomerAddRq>"
        "</QBXMLMsgsRq></QBXML>";
    // ProcessRequest answers with a document and does not throw for a refusal; turning an error
    // status into EqbError is the parser's work. The comparison is therefore with raw text, in
    // which quotes still appear as &amp;quot;.
    const QString response = QString::fromUtf8(company->ProcessRequest(request));
    EXPECT_TRUE(response.contains(QStringLiteral("statusCode=\"3070\" statusSeverity=\"Error\" "
                                                 "statusMessage=\"The string &quot;Maximilian Alexander "
                                                 "Montgomery-Fitzgerald&quot; in the field &quot;Contact&quot; "
                                                 "is too long.\"")))
        << response.toStdString();
    // The name alone was acceptable, but one overlong field, a contact of 42 characters, keeps the
    // whole customer from being stored.
    EXPECT_EQ(company->FindCustomer(QStringLiteral("New Shop")), nullptr);
}
