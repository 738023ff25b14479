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

namespace {

TqbTxnLine Line(const TqbRef& aItem, const QString& aDesc, std::optional<double> aQuantity,
                std::optional<Currency> aRate, std::optional<Currency> aAmount = std::nullopt)
{
    return TqbTxnLine{aItem, aDesc, aQuantity, aRate, aAmount};
}

Currency Money(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

} // namespace

TEST(RequestDocuments, TransactionsAreWrittenInTheSchemasOrder)
{
    // An invoice with one mapped tax (the transaction's tax item) and a
    // discount line; quantities and rates as plain decimals.
    TqbTransaction invoice;
    invoice.Customer.ListID = QStringLiteral("80000008-1772464020");
    invoice.TxnDate = QDate(2026, 3, 5);
    invoice.RefNumber = QStringLiteral("QLT-1042");
    invoice.PONumber = QStringLiteral("PO 7");
    invoice.ItemSalesTax.ListID = QStringLiteral("80000006-1772463900");
    invoice.Memo = QStringLiteral("Storefront & window");
    invoice.Lines = {Line({QStringLiteral("80000001-1772463600"), {}}, QStringLiteral("Channel letters"), 2.0,
                          Money("1250.5")),
                     Line({QStringLiteral("80000003-1772463720"), {}}, QStringLiteral("Install"), 0.00001,
                          Money("0.0001")),
                     Line({QStringLiteral("80000005-1772463840"), {}}, QStringLiteral("Preferred"), std::nullopt,
                          Money("25.00"))};

    // An estimate by full names, numbered and dated by the accounting
    // program.
    TqbTransaction estimate;
    estimate.Customer.FullName = QStringLiteral("Blue Cafe");
    estimate.PONumber = QStringLiteral("PO 8");
    estimate.Lines = {Line({{}, QStringLiteral("Signs")}, QStringLiteral("Menu board"), 100000.0, Money("3"))};

    // A sales receipt with two taxes: one line per tax with its amount,
    // then the placeholder tax item; no purchase order number on a receipt.
    TqbTransaction receipt;
    receipt.Customer.ListID = QStringLiteral("80000009-1772464080");
    receipt.TxnDate = QDate(2026, 12, 31);
    receipt.RefNumber = QStringLiteral("7");
    receipt.PONumber = QStringLiteral("ignored");
    receipt.ItemSalesTax.FullName = QStringLiteral("Tax Calculated");
    receipt.Lines = {Line({{}, QStringLiteral("Banners")}, QStringLiteral("Banner 3' x 8'"), 1.5, Money("40")),
                     Line({{}, QStringLiteral("State Tax")}, QString(), std::nullopt, std::nullopt, Money("4.125")),
                     Line({{}, QStringLiteral("City Tax")}, QString(), std::nullopt, std::nullopt, Money("0.375"))};

    const TGolden cases[] = {
        {"invoice", qbTxnAddRq(TqbTxnKind::Invoice, invoice),
         "    <InvoiceAddRq requestID=\"1\">\n"
         "      <InvoiceAdd>\n"
         "        <CustomerRef>\n"
         "          <ListID>80000008-1772464020</ListID>\n"
         "        </CustomerRef>\n"
         "        <TxnDate>2026-03-05</TxnDate>\n"
         "        <RefNumber>QLT-1042</RefNumber>\n"
         "        <PONumber>PO 7</PONumber>\n"
         "        <ItemSalesTaxRef>\n"
         "          <ListID>80000006-1772463900</ListID>\n"
         "        </ItemSalesTaxRef>\n"
         "        <Memo>Storefront &amp; window</Memo>\n"
         "        <InvoiceLineAdd>\n"
         "          <ItemRef>\n"
         "            <ListID>80000001-1772463600</ListID>\n"
         "          </ItemRef>\n"
         "          <Desc>Channel letters</Desc>\n"
         "          <Quantity>2</Quantity>\n"
         "          <Rate>1250.5</Rate>\n"
         "        </InvoiceLineAdd>\n"
         "        <InvoiceLineAdd>\n"
         "          <ItemRef>\n"
         "            <ListID>80000003-1772463720</ListID>\n"
         "          </ItemRef>\n"
         "          <Desc>Install</Desc>\n"
         "          <Quantity>0.00001</Quantity>\n"
         "          <Rate>0.0001</Rate>\n"
         "        </InvoiceLineAdd>\n"
         "        <InvoiceLineAdd>\n"
         "          <ItemRef>\n"
         "            <ListID>80000005-1772463840</ListID>\n"
         "          </ItemRef>\n"
         "          <Desc>Preferred</Desc>\n"
         "          <Rate>25</Rate>\n"
         "        </InvoiceLineAdd>\n"
         "      </InvoiceAdd>\n"
         "    </InvoiceAddRq>\n"},
        {"estimate", qbTxnAddRq(TqbTxnKind::Estimate, estimate),
         "    <EstimateAddRq requestID=\"1\">\n"
         "      <EstimateAdd>\n"
         "        <CustomerRef>\n"
         "          <FullName>Blue Cafe</FullName>\n"
         "        </CustomerRef>\n"
         "        <PONumber>PO 8</PONumber>\n"
         "        <EstimateLineAdd>\n"
         "          <ItemRef>\n"
         "            <FullName>Signs</FullName>\n"
         "          </ItemRef>\n"
         "          <Desc>Menu board</Desc>\n"
         "          <Quantity>100000</Quantity>\n"
         "          <Rate>3</Rate>\n"
         "        </EstimateLineAdd>\n"
         "      </EstimateAdd>\n"
         "    </EstimateAddRq>\n"},
        {"sales receipt", qbTxnAddRq(TqbTxnKind::SalesReceipt, receipt),
         "    <SalesReceiptAddRq requestID=\"1\">\n"
         "      <SalesReceiptAdd>\n"
         "        <CustomerRef>\n"
         "          <ListID>80000009-1772464080</ListID>\n"
         "        </CustomerRef>\n"
         "        <TxnDate>2026-12-31</TxnDate>\n"
         "        <RefNumber>7</RefNumber>\n"
         "        <ItemSalesTaxRef>\n"
         "          <FullName>Tax Calculated</FullName>\n"
         "        </ItemSalesTaxRef>\n"
         "        <SalesReceiptLineAdd>\n"
         "          <ItemRef>\n"
         "            <FullName>Banners</FullName>\n"
         "          </ItemRef>\n"
         "          <Desc>Banner 3' x 8'</Desc>\n"
         "          <Quantity>1.5</Quantity>\n"
         "          <Rate>40</Rate>\n"
         "        </SalesReceiptLineAdd>\n"
         "        <SalesReceiptLineAdd>\n"
         "          <ItemRef>\n"
         "            <FullName>State Tax</FullName>\n"
         "          </ItemRef>\n"
         "          <Amount>4.12</Amount>\n"
         "        </SalesReceiptLineAdd>\n"
         "        <SalesReceiptLineAdd>\n"
         "          <ItemRef>\n"
         "            <FullName>City Tax</FullName>\n"
         "          </ItemRef>\n"
         "          <Amount>0.38</Amount>\n"
         "        </SalesReceiptLineAdd>\n"
         "      </SalesReceiptAdd>\n"
         "    </SalesReceiptAddRq>\n"},
        {"sales-tax placeholder item", qbItemSalesTaxAddRq(QStringLiteral("Tax Calculated"), QString()),
         "    <ItemSalesTaxAddRq requestID=\"1\">\n"
         "      <ItemSalesTaxAdd>\n"
         "        <Name>Tax Calculated</Name>\n"
         "      </ItemSalesTaxAdd>\n"
         "    </ItemSalesTaxAddRq>\n"},
    };
    for (const TGolden& c : cases)
        EXPECT_EQ(c.Document.toStdString(), Envelope(c.Expected).toStdString()) << c.Operation;
}
