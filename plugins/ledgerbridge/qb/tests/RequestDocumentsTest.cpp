// Each request the link sends, as the whole document the accounting
// program receives: envelope, element names and their order, escaping.

#include "qbRequests.h"

#include <gtest/gtest.h>

namespace {

struct TGolden
{
    const char* Operation;
    QByteArray Document;
    const char* Expected;
};

QByteArray Envelope(const char* aBody)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<?qbxml version=\"13.0\"?>\n"
                      "<QBXML>\n"
                      "  <QBXMLMsgsRq onError=\"stopOnError\">\n")
           + aBody
           + "  </QBXMLMsgsRq>\n"
             "</QBXML>\n";
}

TqbListQuery ActiveOnly()
{
    return TqbListQuery();
}

TqbListQuery SalesTaxNamed(const QString& aText)
{
    TqbListQuery q;
    q.NameFilter = TqbNameFilter{TqbMatch::Contains, aText};
    return q;
}

TqbListQuery ById()
{
    TqbListQuery q;
    q.ListIDs = {QStringLiteral("80000001-1767621601"), QStringLiteral("80000002-1767621602")};
    return q;
}

TqbCustomer SignShop()
{
    TqbCustomer c;
    c.Name = QStringLiteral("Smith & Wesley Signs");
    c.CompanyName = QStringLiteral("Smith & Wesley Signs Ltd");
    c.BillAddress.Addr1 = QStringLiteral("Smith & Wesley Signs Ltd");
    c.BillAddress.Addr2 = QStringLiteral("Jo Smith");
    c.BillAddress.Addr3 = QStringLiteral("4 Elm Road");
    c.BillAddress.City = QStringLiteral("Dover");
    c.BillAddress.State = QStringLiteral("DE");
    c.BillAddress.PostalCode = QStringLiteral("19901");
    c.Phone = QStringLiteral("302-555-0140");
    c.Email = QStringLiteral("jo@example.com");
    c.Contact = QStringLiteral("Jo Smith");
    return c;
}

TqbCustomer SignShopChanged()
{
    TqbCustomer c = SignShop();
    c.ListID = QStringLiteral("80000004-1772463780");
    c.EditSequence = QStringLiteral("1772463780");
    c.BillAddress.Addr3 = QStringLiteral("9 Oak Lane");
    c.ShipAddress.Addr1 = QStringLiteral("Dock 2");
    c.Email.clear();
    return c;
}

} // namespace

TEST(RequestDocuments, QueriesAreWrittenInTheSchemasOrder)
{
    TqbListQuery all;
    all.ActiveStatus = TqbActiveStatus::All;
    const TGolden cases[] = {
        {"connection test", qbCompanyQueryRq(),
         "    <CompanyQueryRq requestID=\"1\"/>\n"},
        {"customers, active only", qbCustomerQueryRq(ActiveOnly()),
         "    <CustomerQueryRq requestID=\"1\">\n"
         "      <ActiveStatus>ActiveOnly</ActiveStatus>\n"
         "    </CustomerQueryRq>\n"},
        {"customers, all", qbCustomerQueryRq(all),
         "    <CustomerQueryRq requestID=\"1\">\n"
         "      <ActiveStatus>All</ActiveStatus>\n"
         "    </CustomerQueryRq>\n"},
        {"customers by list ID (no filters beside them)", qbCustomerQueryRq(ById()),
         "    <CustomerQueryRq requestID=\"1\">\n"
         "      <ListID>80000001-1767621601</ListID>\n"
         "      <ListID>80000002-1767621602</ListID>\n"
         "    </CustomerQueryRq>\n"},
        {"items of every type, active only", qbItemQueryRq(ActiveOnly()),
         "    <ItemQueryRq requestID=\"1\">\n"
         "      <ActiveStatus>ActiveOnly</ActiveStatus>\n"
         "    </ItemQueryRq>\n"},
        {"sales-tax items by name, the name escaped", qbItemSalesTaxQueryRq(SalesTaxNamed(QStringLiteral("Tax <&> \"Calc\""))),
         "    <ItemSalesTaxQueryRq requestID=\"1\">\n"
         "      <ActiveStatus>ActiveOnly</ActiveStatus>\n"
         "      <NameFilter>\n"
         "        <MatchCriterion>Contains</MatchCriterion>\n"
         "        <Name>Tax &lt;&amp;&gt; &quot;Calc&quot;</Name>\n"
         "      </NameFilter>\n"
         "    </ItemSalesTaxQueryRq>\n"},
    };
    for (const TGolden& c : cases)
        EXPECT_EQ(c.Document.toStdString(), Envelope(c.Expected).toStdString()) << c.Operation;
}

TEST(RequestDocuments, CustomerChangesAreWrittenInTheSchemasOrder)
{
    const TGolden cases[] = {
        {"customer add: empty fields and the empty ship address left out", qbCustomerAddRq(SignShop()),
         "    <CustomerAddRq requestID=\"1\">\n"
         "      <CustomerAdd>\n"
         "        <Name>Smith &amp; Wesley Signs</Name>\n"
         "        <CompanyName>Smith &amp; Wesley Signs Ltd</CompanyName>\n"
         "        <BillAddress>\n"
         "          <Addr1>Smith &amp; Wesley Signs Ltd</Addr1>\n"
         "          <Addr2>Jo Smith</Addr2>\n"
         "          <Addr3>4 Elm Road</Addr3>\n"
         "          <City>Dover</City>\n"
         "          <State>DE</State>\n"
         "          <PostalCode>19901</PostalCode>\n"
         "        </BillAddress>\n"
         "        <Phone>302-555-0140</Phone>\n"
         "        <Email>jo@example.com</Email>\n"
         "        <Contact>Jo Smith</Contact>\n"
         "      </CustomerAdd>\n"
         "    </CustomerAddRq>\n"},
        {"customer mod: list ID and edit sequence first, every field sent, empty ones clearing",
         qbCustomerModRq(SignShopChanged()),
         "    <CustomerModRq requestID=\"1\">\n"
         "      <CustomerMod>\n"
         "        <ListID>80000004-1772463780</ListID>\n"
         "        <EditSequence>1772463780</EditSequence>\n"
         "        <Name>Smith &amp; Wesley Signs</Name>\n"
         "        <IsActive>true</IsActive>\n"
         "        <CompanyName>Smith &amp; Wesley Signs Ltd</CompanyName>\n"
         "        <FirstName></FirstName>\n"
         "        <LastName></LastName>\n"
         "        <BillAddress>\n"
         "          <Addr1>Smith &amp; Wesley Signs Ltd</Addr1>\n"
         "          <Addr2>Jo Smith</Addr2>\n"
         "          <Addr3>9 Oak Lane</Addr3>\n"
         "          <Addr4></Addr4>\n"
         "          <Addr5></Addr5>\n"
         "          <City>Dover</City>\n"
         "          <State>DE</State>\n"
         "          <PostalCode>19901</PostalCode>\n"
         "          <Country></Country>\n"
         "        </BillAddress>\n"
         "        <ShipAddress>\n"
         "          <Addr1>Dock 2</Addr1>\n"
         "          <Addr2></Addr2>\n"
         "          <Addr3></Addr3>\n"
         "          <Addr4></Addr4>\n"
         "          <Addr5></Addr5>\n"
         "          <City></City>\n"
         "          <State></State>\n"
         "          <PostalCode></PostalCode>\n"
         "          <Country></Country>\n"
         "        </ShipAddress>\n"
         "        <Phone>302-555-0140</Phone>\n"
         "        <AltPhone></AltPhone>\n"
         "        <Fax></Fax>\n"
         "        <Email></Email>\n"
         "        <Contact>Jo Smith</Contact>\n"
         "      </CustomerMod>\n"
         "    </CustomerModRq>\n"},
    };
    for (const TGolden& c : cases)
        EXPECT_EQ(c.Document.toStdString(), Envelope(c.Expected).toStdString()) << c.Operation;
}
