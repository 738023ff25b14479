// Invoices, estimates and sales receipts added through the link: what the
// simulated company stores and answers, and what the link refuses to send.

#include "qbError.h"
#include "qbFormat.h"
#include "qbSession.h"
#include "qbSimulatedCompany.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A company filled with sample records and a session on it. Each test makes its own, so
// transactions and running numbers do not carry over from one to another.
struct TShop
{
    // Company has to stay declared before Session: members are initialised in the order of
    // declaration, and Session is built from Company.
    std::shared_ptr<TqbSimulatedCompany> Company = std::make_shared<TqbSimulatedCompany>();
    TqbSession Session{Company};

    // The records are added after the session is made, which works because the session uses the
    // same company object.
    TShop() { Company->AddSampleRecords(); }

    // Builds a new three-line sale on each call, which the tests then alter to suit. An empty
    // aRefNumber leaves the numbering to the company.
    TqbTransaction Sale(const QString& aRefNumber) const
    {
        TqbTransaction t;
        // Customer, items and tax are given by name only, with no ListID, so the company has to
        // find the records itself.
        t.Customer.FullName = QStringLiteral("Acme Hardware");
        t.RefNumber = aRefNumber;
        t.Memo = QStringLiteral("Front of store");
        t.ItemSalesTax.FullName = QStringLiteral("State Tax");
        // 3 x 19.995 = 59.985, to cents half to even: 59.98; 1.5 x 40 = 60.
        t.Lines = {{{QString(), QStringLiteral("Signs")}, QStringLiteral("Decals"), 3.0,
                    Currency::Parse(QStringLiteral("19.995")), {}},
                   {{QString(), QStringLiteral("Installation")}, QStringLiteral("Fit"), 1.5, Currency::FromUnits(40), {}},
                   {{QString(), QStringLiteral("Discount")}, QStringLiteral("Loyal"), {}, {},
                    Currency::Parse(QStringLiteral("-10"))}};
        return t;
    }
};

} // namespace

TEST(Transactions, EachKindIsStoredWithItsReferencesResolved)
{
    TShop shop;
    const TqbItem* signs = shop.Company->FindItem(QStringLiteral("Signs"));
    const TqbCustomer* acme = shop.Company->FindCustomer(QStringLiteral("Acme Hardware"));
    int n = 0;
    for (TqbTxnKind kind : {TqbTxnKind::Invoice, TqbTxnKind::Estimate, TqbTxnKind::SalesReceipt}) {
        // The number is raised while the sale is built, so the three sales carry QLT-1 to QLT-3
        // and n still holds the current one for the check below.
        const TqbTxnRet ret = shop.Session.AddTransaction(kind, shop.Sale(QStringLiteral("QLT-%1").arg(++n)));
        EXPECT_EQ(ret.Kind, kind);
        EXPECT_FALSE(ret.TxnID.isEmpty());
        EXPECT_EQ(ret.RefNumber, QStringLiteral("QLT-%1").arg(n));
        // Only the customer's name was sent; the id in the answer shows that the name was resolved
        // to the stored record.
        EXPECT_EQ(ret.Customer.ListID, acme->ListID);
        EXPECT_EQ(ret.LineCount, 3);
        // 59.98 + 60.00 - 10.00
        EXPECT_EQ(ret.Subtotal, Currency::Parse(QStringLiteral("109.98")));
    }
    // The count is asserted first because the next line reads the second transaction. They are
    // kept in the order added, so that one is the estimate.
    ASSERT_EQ(shop.Company->Transactions().size(), 3);
    const TqbSimulatedTxn& estimate = shop.Company->Transactions().at(1);
    EXPECT_EQ(estimate.Ret.Kind, TqbTxnKind::Estimate);
    // What is stored differs from what was sent: the item went out without an id and is kept with
    // one.
    EXPECT_EQ(estimate.Content.Lines.first().Item.ListID, signs->ListID);
    EXPECT_EQ(estimate.Content.ItemSalesTax.FullName, QStringLiteral("State Tax"));
    EXPECT_EQ(estimate.Content.Memo, QStringLiteral("Front of store"));
    // The line gave quantity and rate but no amount, so this figure was worked out and rounded to
    // cents.
    EXPECT_EQ(estimate.LineAmounts.first(), Currency::Parse(QStringLiteral("59.98")));
}

TEST(Transactions, WithoutReferenceNumberTheCompanyNumbersEachKind)
{
    TShop shop;
    QStringList numbers;
    // Two invoices and an estimate tell separate counters from a shared one: with a single counter
    // the estimate would be 3, not 1.
    for (TqbTxnKind kind : {TqbTxnKind::Invoice, TqbTxnKind::Invoice, TqbTxnKind::Estimate})
        numbers.append(shop.Session.AddTransaction(kind, shop.Sale(QString())).RefNumber);
    EXPECT_EQ(numbers, QStringList({"1", "2", "1"}));
}

TEST(Transactions, AReferenceNumberTooLongIsRefusedNotCut)
{
    TShop shop;
    try {
        // QLT- and the eight digits make 12 characters, one over the limit. Cutting would give
        // QLT-2026031, a different number that several sales could share.
        shop.Session.AddTransaction(TqbTxnKind::Invoice, shop.Sale(QStringLiteral("QLT-20260315")));
        FAIL() << "a twelve-character reference number was sent";
    } catch (const EqbError& e) {
        // Code 0 marks a refusal by the link itself, as opposed to a status sent back by the
        // program.
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Message(), QStringLiteral("Reference number \"QLT-20260315\" is too long for QuickBooks: its "
                                              "field RefNumber holds at most 11 characters, and this one has 12."));
    }
    EXPECT_TRUE(shop.Company->Transactions().isEmpty());
}

// The request format holds ten digits before the decimal point: a larger
// quantity, rate or amount is refused before anything is sent, naming the
// field, and ten digits still go.
TEST(Transactions, NumbersOverTenDigitsAreRefusedNamingTheField)
{
    // Line picks one of the three lines of Sale: 0 has quantity and rate, 2 is the discount with
    // only an amount. Unset or null values leave the line as it was, and a null Refused means that
    // the sale must go through. The accepted rows sit right at the limit, such as 9999999999,
    // which has ten digits, against 10000000000 with eleven.
    const struct
    {
        int Line;
        std::optional<double> Quantity;
        const char* Rate;
        const char* Amount;
        const char* Refused;
    } cases[] = {
        {0, 10000000000.0, nullptr, nullptr,
         "Quantity 10000000000 is too large for QuickBooks: its field Quantity holds at most 10 digits before the "
         "decimal point."},
        {0, 1e300, nullptr, nullptr,
         "Quantity 1e+300 is too large for QuickBooks: its field Quantity holds at most 10 digits before the "
         "decimal point."},
        {0, -1e305, nullptr, nullptr,
         "Quantity -1e+305 is too large for QuickBooks: its field Quantity holds at most 10 digits before the "
         "decimal point."},
        {0, {}, "12345678901.25", nullptr,
         "Rate 12345678901.25 is too large for QuickBooks: its field Rate holds at most 10 digits before the decimal "
         "point."},
        {2, {}, nullptr, "-10000000000",
         "Amount -10000000000.00 is too large for QuickBooks: its field Amount holds at most 10 digits before the "
         "decimal point."},
        {0, 9999999999.0, "0.0001", nullptr, nullptr},
        {0, 1.0, "9999999999.9999", nullptr, nullptr},
        {2, {}, nullptr, "-9999999999.99", nullptr},
    };
    for (const auto& c : cases) {
        // A new company for each row lets the checks below expect exactly one stored transaction
        // or none.
        TShop shop;
        TqbTransaction sale = shop.Sale(QString());
        // A reference into the sale, so the changes below reach the transaction that is sent; a
        // copy would leave it untouched.
        TqbTxnLine& line = sale.Lines[c.Line];
        // This asks whether a quantity is given, not whether it is nonzero.
        if (c.Quantity)
            line.Quantity = c.Quantity;
        if (c.Rate)
            line.Rate = Currency::Parse(QString::fromLatin1(c.Rate));
        if (c.Amount)
            line.Amount = Currency::Parse(QString::fromLatin1(c.Amount));
        try {
            shop.Session.AddTransaction(TqbTxnKind::Invoice, sale);
            // Reaching this line means that the sale was accepted, which is right only for rows
            // without a refusal text.
            EXPECT_EQ(c.Refused, nullptr) << "sent: " << c.Refused;
            EXPECT_EQ(shop.Company->Transactions().size(), 1);
        } catch (const EqbError& e) {
            // If a row meant to go through is refused, its message is compared with "(accepted)",
            // which it cannot match, so the row fails with both texts shown.
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Refused ? c.Refused : "(accepted)")) << e.what();
            EXPECT_TRUE(shop.Company->Transactions().isEmpty());
        }
    }
}

// Lengths are counted in characters: an emoji is one.
TEST(Transactions, TextLengthsCountCharactersNotHalves)
{
    // This character lies outside the basic plane, so a QString stores it as two units: ten
    // letters and one emoji have size() 12 but count as 11 characters.
    const QString emoji = QStringLiteral("\U0001F600");
    // Ten letters and the emoji are 11 characters and just fit; the next line has one letter more,
    // 12, and does not.
    EXPECT_TRUE(qbFits(QString(10, QLatin1Char('x')) + emoji, qbFields::RefNumber));
    EXPECT_FALSE(qbFits(QString(11, QLatin1Char('x')) + emoji, qbFields::RefNumber));
    // Only the y is dropped. A cut after 11 units would split the emoji and leave half of it at
    // the end.
    EXPECT_EQ(qbCut(QString(10, QLatin1Char('x')) + emoji + QStringLiteral("y"), qbFields::RefNumber),
              QString(10, QLatin1Char('x')) + emoji);
    TShop shop;
    // Eight characters and three emoji make 11, though the string has 14 units, and the number has
    // to come back whole.
    EXPECT_EQ(shop.Session.AddTransaction(TqbTxnKind::Invoice, shop.Sale(QStringLiteral("QLT-1234") + emoji + emoji + emoji))
                  .RefNumber,
              QStringLiteral("QLT-1234") + emoji + emoji + emoji);
    try {
        // One digit more makes 12 characters, and the message has to report 12, not the 15 units
        // of the string.
        shop.Session.AddTransaction(TqbTxnKind::Invoice, shop.Sale(QStringLiteral("QLT-12345") + emoji + emoji + emoji));
        FAIL() << "a twelve-character reference number was sent";
    } catch (const EqbError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("holds at most 11 characters, and this one has 12.")))
            << e.what();
    }
}

TEST(Transactions, RefusedWithoutCustomerOrLinesAndForAnUnreadableQuantity)
{
    TShop shop;
    TqbTransaction noLines = shop.Sale(QString());
    noLines.Lines.clear();
    TqbTransaction noCustomer = shop.Sale(QString());
    noCustomer.Customer = TqbRef();
    TqbTransaction nanQuantity = shop.Sale(QString());
    // NaN is no number the request could carry, so this sale is refused with code 0, while the two
    // incomplete ones give status 3180.
    nanQuantity.Lines.first().Quantity = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* What;
        TqbTransaction Txn;
        int Code;
    } cases[] = {{"no lines", noLines, 3180}, {"no customer", noCustomer, 3180}, {"NaN quantity", nanQuantity, 0}};
    // All rows share one shop, so the single check after the loop covers the three of them.
    for (const auto& c : cases) {
        try {
            shop.Session.AddTransaction(TqbTxnKind::SalesReceipt, c.Txn);
            ADD_FAILURE() << c.What << ": accepted";
        } catch (const EqbError& e) {
            EXPECT_EQ(e.Code(), c.Code) << c.What << ": " << e.what();
        }
    }
    EXPECT_TRUE(shop.Company->Transactions().isEmpty());
}

TEST(Transactions, ThePlaceholderTaxItemIsAddedOnceAndFoundByName)
{
    TShop shop;
    TqbListQuery query;
    // The same query is run before and after the item is added, so the change in its result can
    // only come from the addition.
    query.NameFilter = TqbNameFilter{TqbMatch::Contains, QStringLiteral("Tax Calculated")};
    EXPECT_TRUE(shop.Session.QuerySalesTaxItems(query).isEmpty());
    const TqbItem added = shop.Session.AddSalesTaxItem(QStringLiteral("Tax Calculated"), QString());
    EXPECT_EQ(added.Type, TqbItemType::SalesTax);
    const QList<TqbItem> found = shop.Session.QuerySalesTaxItems(query);
    // Asserted before first() is called, which needs a list that is not empty. Exactly one match
    // also shows that State Tax is not caught by the filter.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().ListID, added.ListID);
    try {
        // The lower-case spelling counts as the same name, so the program refuses it with 3100 as
        // a name already in use.
        shop.Session.AddSalesTaxItem(QStringLiteral("tax calculated"), QString());
        FAIL() << "a second item of the same name";
    } catch (const EqbError& e) {
        EXPECT_EQ(e.Code(), 3100);
    }
}
