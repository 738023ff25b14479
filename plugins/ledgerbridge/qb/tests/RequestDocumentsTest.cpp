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
