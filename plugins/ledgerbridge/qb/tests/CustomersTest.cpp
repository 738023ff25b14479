// Customers added and changed through the link: the address blocks travel
// whole, texts are cut to what the accounting program holds, and a name
// too long for it is refused before anything is sent.

#include "qbError.h"
#include "qbFormat.h"
#include "qbSession.h"
#include "qbSimulatedCompany.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TqbCustomer NewCustomer(const QString& aName)
{
    TqbCustomer c;
    c.Name = aName;
    c.CompanyName = QStringLiteral("Harbour Lights Marine Supply");
    c.Contact = QStringLiteral("Jo Smith");
    c.BillAddress = {QStringLiteral("Harbour Lights Marine Supply"), QStringLiteral("Jo Smith"),
                     QStringLiteral("1 Quay Street"), QStringLiteral("Unit 4"), QString(),
                     QStringLiteral("Portland"), QStringLiteral("ME"), QStringLiteral("04101"), QStringLiteral("USA")};
    c.ShipAddress.Addr1 = QStringLiteral("Pier 9");
    c.ShipAddress.City = QStringLiteral("Portland");
    return c;
}

} // namespace

TEST(Customers, AddedAndChangedWithTheirEditSequence)
{
    auto company = std::make_shared<TqbSimulatedCompany>();
    TqbSession session(company);

    const TqbCustomer added = session.AddCustomer(NewCustomer(QStringLiteral("Harbour Lights")));
    EXPECT_FALSE(added.ListID.isEmpty());
    EXPECT_FALSE(added.EditSequence.isEmpty());
    EXPECT_EQ(added.BillAddress, NewCustomer(QString()).BillAddress);
    EXPECT_EQ(added.ShipAddress, NewCustomer(QString()).ShipAddress);

    TqbListQuery byId;
    byId.ListIDs = {added.ListID};
    TqbCustomer changed = session.QueryCustomers(byId).value(0);
    EXPECT_EQ(changed.Contact, QStringLiteral("Jo Smith"));
    changed.Contact = QStringLiteral("Max Ray");
    changed.ShipAddress = TqbAddress();
    const TqbCustomer stored = session.ModCustomer(changed);
    EXPECT_NE(stored.EditSequence, added.EditSequence);
    EXPECT_GT(stored.TimeModified, added.TimeModified);
    EXPECT_EQ(company->FindCustomer(added.ListID)->Contact, QStringLiteral("Max Ray"));
    EXPECT_TRUE(company->FindCustomer(added.ListID)->ShipAddress.IsEmpty()) << "empty fields clear the old ones";

    // The sequence read before the change is out of date now.
    changed.Contact = QStringLiteral("Someone Else");
    try {
        session.ModCustomer(changed);
        FAIL() << "a stale edit sequence was accepted";
    } catch (const EqbError& e) {
        EXPECT_EQ(e.Code(), 3200);
    }
}

TEST(Customers, TextsAreCutToTheirFieldsButTheNameIsNot)
{
    TqbCustomer c = NewCustomer(QString(45, QLatin1Char('N')));
    c.Contact = QStringLiteral("Maximilian Alexander Montgomery-Fitzgerald III"); // 46
    c.CompanyName = QString(50, QLatin1Char('C'));
    c.Phone = QStringLiteral("+1 (207) 555-0100 ext. 2219");
    c.BillAddress.Addr3 = QString(60, QLatin1Char('A'));
    c.BillAddress.PostalCode = QStringLiteral("04101-1234-5678");
    // A character outside the basic plane counts as one and stays whole.
    const QString ship = QString::fromUtf8("\xF0\x9F\x9A\xA2");
    c.BillAddress.City = QString(30, QLatin1Char('x')) + ship + ship;

    const TqbCustomer cut = qbCustomerCutToLimits(c);
    EXPECT_EQ(cut.Contact, QStringLiteral("Maximilian Alexander Montgomery-Fitzgeral"));
    EXPECT_EQ(cut.Contact.size(), 41);
    EXPECT_EQ(cut.CompanyName.size(), 41);
    EXPECT_EQ(cut.Phone, QStringLiteral("+1 (207) 555-0100 ext"));
    EXPECT_EQ(cut.BillAddress.Addr3.size(), 41);
    EXPECT_EQ(cut.BillAddress.PostalCode, QStringLiteral("04101-1234-56"));
    EXPECT_EQ(cut.BillAddress.City, QString(30, QLatin1Char('x')) + ship);
    EXPECT_EQ(cut.Name, c.Name) << "the name identifies the customer and is never cut";
}

TEST(Customers, ANameTooLongIsNotSent)
{
    auto company = std::make_shared<TqbSimulatedCompany>();
    TqbSession session(company);
    const QString name = QStringLiteral("Harbour Lights Marine Supply and Chandlery"); // 42
    try {
        session.AddCustomer(qbCustomerCutToLimits(NewCustomer(name)));
        FAIL() << "an over-long name was sent";
    } catch (const EqbError& e) {
        EXPECT_EQ(e.Code(), 0) << "refused by the link, not by the accounting program";
        EXPECT_EQ(e.Message(), QStringLiteral("Customer name \"Harbour Lights Marine Supply and Chandlery\" is too "
                                              "long for QuickBooks: its field Name holds at most 41 characters, "
                                              "and this one has 42."));
    }
    EXPECT_FALSE(company->IsOpen()) << "nothing was sent, so the line was never opened";
    EXPECT_TRUE(company->Customers().isEmpty());
}
