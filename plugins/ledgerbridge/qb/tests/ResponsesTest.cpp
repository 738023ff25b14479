// Responses of the accounting program read back: records, status 1 on a
// query (nothing found, no error) and an error status (raised with the
// program's message and code).

#include "qbError.h"
#include "qbResponses.h"

#include <gtest/gtest.h>

namespace {

// The body is pasted in as it stands, with no escaping, so a caller writes entities such as
// &amp;amp; itself and supplies whole elements. The envelope around it lets the parser see a
// complete document, as it would from the program.
QByteArray Response(const char* aBody)
{
    return QByteArray("<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n") + aBody + "</QBXMLMsgsRs>\n</QBXML>\n";
}

} // namespace

TEST(Responses, CustomerRecordsAreReadWithIdsSequencesAndTimes)
{
    // The first record carries the full set of fields, the second leaves out times, address and
    // contact, so one document checks both that values are read and that gaps are tolerated.
    const QByteArray doc = Response(
        "<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<CustomerRet><ListID>80000001-1197755627</ListID>"
        "<TimeCreated>2007-12-15T11:13:47-08:00</TimeCreated><TimeModified>2008-06-10T23:35:56-05:00</TimeModified>"
        "<EditSequence>1213155356</EditSequence><Name>Palmer &amp; Sons</Name><FullName>Palmer &amp; Sons</FullName>"
        "<IsActive>true</IsActive><CompanyName>Palmer &amp; Sons Ltd</CompanyName>"
        "<BillAddress><Addr1>Palmer &amp; Sons Ltd</Addr1><Addr2>Kim Palmer</Addr2><Addr3>134 Mill Road</Addr3>"
        "<City>Storrs</City><State>CT</State><PostalCode>06268</PostalCode><Country>USA</Country></BillAddress>"
        "<Phone>860-555-1602</Phone><Fax>860-555-5182</Fax><Email>kim@example.com</Email><Contact>Kim Palmer</Contact>"
        "</CustomerRet>"
        "<CustomerRet><ListID>80000002-1197755700</ListID><EditSequence>7</EditSequence><Name>Job</Name>"
        "<FullName>Palmer &amp; Sons:Job</FullName><IsActive>false</IsActive></CustomerRet>"
        "</CustomerQueryRs>\n");
    // Parse gets the request's name without a suffix and finds the CustomerQueryRs element from
    // it; qbParseCustomers then turns the CustomerRet records inside into a list.
    const QList<TqbCustomer> customers = qbParseCustomers(TqbResponse::Parse(doc, QStringLiteral("CustomerQuery")));
    // ASSERT rather than EXPECT, because the at() calls below would run past the end of a shorter
    // list.
    ASSERT_EQ(customers.size(), 2);
    const TqbCustomer& c = customers.at(0);
    EXPECT_EQ(c.ListID, QStringLiteral("80000001-1197755627"));
    EXPECT_EQ(c.EditSequence, QStringLiteral("1213155356"));
    EXPECT_EQ(c.Name, QStringLiteral("Palmer & Sons"));
    EXPECT_EQ(c.CompanyName, QStringLiteral("Palmer & Sons Ltd"));
    // The offset in the text has to be honoured: 23:35:56 at -05:00 is 04:35:56 UTC on the
    // following day, June 11.
    EXPECT_EQ(c.TimeModified.toUTC(), QDateTime(QDate(2008, 6, 11), QTime(4, 35, 56), Qt::UTC));
    // The two times of one record may carry different offsets: here 11:13:47 at -08:00 is 19:13:47
    // UTC on the same day.
    EXPECT_EQ(c.TimeCreated.toUTC(), QDateTime(QDate(2007, 12, 15), QTime(19, 13, 47), Qt::UTC));
    EXPECT_EQ(c.BillAddress.Addr3, QStringLiteral("134 Mill Road"));
    // Postal codes stay text; read as a number, 06268 would lose its leading zero.
    EXPECT_EQ(c.BillAddress.PostalCode, QStringLiteral("06268"));
    EXPECT_EQ(c.Contact, QStringLiteral("Kim Palmer"));
    EXPECT_TRUE(c.IsActive);
    EXPECT_EQ(customers.at(1).FullName, QStringLiteral("Palmer & Sons:Job"));
    EXPECT_FALSE(customers.at(1).IsActive);
    // A missing time leaves an invalid QDateTime and does not stop the record from being read.
    EXPECT_FALSE(customers.at(1).TimeModified.isValid());
}

TEST(Responses, ItemRecordsOfEveryTypeAreRead)
{
    // Each item type is its own element and keeps its description elsewhere: a service item in
    // SalesOrPurchase/Desc, a discount directly in ItemDesc. Several records also lack
    // EditSequence or IsActive, which must not stop them from being read.
    const QByteArray doc = Response(
        "<ItemQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<ItemServiceRet><ListID>1-1</ListID><EditSequence>1</EditSequence><Name>Banners</Name>"
        "<FullName>Signs:Banners</FullName><IsActive>true</IsActive>"
        "<SalesOrPurchase><Desc>Printed banners</Desc></SalesOrPurchase></ItemServiceRet>"
        "<ItemDiscountRet><ListID>2-1</ListID><Name>Discount</Name><FullName>Discount</FullName>"
        "<ItemDesc>Ten off</ItemDesc></ItemDiscountRet>"
        "<ItemSalesTaxRet><ListID>3-1</ListID><Name>State Tax</Name><IsActive>true</IsActive></ItemSalesTaxRet>"
        "<ItemGroupRet><ListID>4-1</ListID><Name>Kit</Name></ItemGroupRet>"
        "</ItemQueryRs>\n");
    const QList<TqbItem> items = qbParseItems(TqbResponse::Parse(doc, QStringLiteral("ItemQuery")));
    ASSERT_EQ(items.size(), 4);
    // The type comes from the element's name, ItemServiceRet giving Service, and the list keeps
    // the order of the document, so the indexes here follow the records above.
    EXPECT_EQ(items.at(0).Type, TqbItemType::Service);
    EXPECT_EQ(items.at(0).FullName, QStringLiteral("Signs:Banners"));
    EXPECT_EQ(items.at(0).Description, QStringLiteral("Printed banners"));
    EXPECT_EQ(items.at(1).Type, TqbItemType::Discount);
    EXPECT_EQ(items.at(1).Description, QStringLiteral("Ten off"));
    EXPECT_EQ(items.at(2).Type, TqbItemType::SalesTax);
    EXPECT_EQ(items.at(2).FullName, QStringLiteral("State Tax")); // a sales-tax item has no full name of its own
    EXPECT_EQ(items.at(3).Type, TqbItemType::Group);
}

TEST(Responses, StatusOneOnAQueryIsAnEmptyAnswer)
{
    const QByteArray doc = Response(
        "<CustomerQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
        "statusMessage=\"A query request did not find a matching object in QuickBooks\" />\n");
    // Parse must return normally here. Status 1 is not zero, yet on a query it only means that no
    // record matched, so raising it would turn an empty search into a failure.
    const TqbResponse r = TqbResponse::Parse(doc, QStringLiteral("CustomerQuery"));
    EXPECT_TRUE(r.NothingFound());
    // The answer element has no children, so reading records from it gives an empty list and
    // callers need no separate check of NothingFound.
    EXPECT_TRUE(qbParseCustomers(r).isEmpty());
}

TEST(Responses, AnErrorStatusRaisesTheProgramsMessageAndCode)
{
    // The document also holds a CustomerAddRq element ahead of the answer. The parser has to pass
    // over it and pick the element ending in Rs, since only that one has a status.
    const QByteArray doc = Response(
        "<CustomerAddRq requestID=\"1\"/>"
        "<CustomerAddRs requestID=\"1\" statusCode=\"3100\" statusSeverity=\"Error\" "
        "statusMessage=\"The name &quot;Blue Cafe&quot; of the list element is already in use.\" />\n");
    try {
        // The result is dropped because the call is expected to throw; the FAIL after it is
        // reached only when it does not.
        TqbResponse::Parse(doc, QStringLiteral("CustomerAdd"));
        FAIL() << "an error status was taken for an answer";
    } catch (const EqbError& e) {
        EXPECT_EQ(e.Code(), 3100);
        // Entities in the status message arrive decoded, &amp;quot; as a plain quote, and the
        // status code is appended in parentheses, so the text alone still shows the code.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The name \"Blue Cafe\" of the list element is already in use. (QuickBooks status 3100)"));
    }
}

TEST(Responses, DocumentsThatAreNoAnswerAreRefusedWithATextForTheUser)
{
    // Each row is a document that gives no usable answer to a CustomerQuery, with the start of the
    // message expected for it. Unreadable text, a missing answer element and a missing status code
    // are told apart by that message.
    const struct
    {
        const char* What;
        QByteArray Document;
        const char* Message;
    } cases[] = {
        {"not XML", "<QBXML><QBXMLMsgsRs>", "The response from QuickBooks could not be read"},
        {"empty", "", "The response from QuickBooks could not be read"},
        {"another request's answer",
         Response("<ItemQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>"),
         "QuickBooks gave no answer to the CustomerQuery request: the response holds no CustomerQueryRs"},
        {"no status code", Response("<CustomerQueryRs statusSeverity=\"Info\"/>"),
         "QuickBooks gave no answer to the CustomerQuery request: its status code is missing"},
    };
    for (const auto& c : cases) {
        try {
            // Parsing and reading sit in the same try, so the refusal may come from either step.
            qbParseCustomers(TqbResponse::Parse(c.Document, QStringLiteral("CustomerQuery")));
            // ADD_FAILURE records the failure and goes on, so one bad row does not hide the rows
            // after it.
            ADD_FAILURE() << c.What << ": read as an answer";
        } catch (const EqbError& e) {
            // Only the beginning is compared, which leaves room for further detail after the fixed
            // text.
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(c.Message))) << c.What << ": " << e.what();
        }
    }
}

TEST(Responses, AnUnreadableTimeFailsOnlyItsOwnCustomer)
{
    // Three customers: a time in month-first form, no time at all, and a proper one. The
    // unreadable text must not fail the whole answer, or the third customer would be lost with the
    // first.
    const QByteArray doc = Response(
        "<CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<CustomerRet><Name>Month first</Name><TimeModified>12/15/2007 11:13:47</TimeModified></CustomerRet>"
        "<CustomerRet><Name>No time</Name></CustomerRet>"
        "<CustomerRet><Name>Fine</Name><TimeModified>2007-12-15T11:13:47-08:00</TimeModified></CustomerRet>"
        "</CustomerQueryRs>");
    // No exception is expected here. The trouble with a time is reported later, when ModifiedTime
    // is called on the customer concerned.
    const QList<TqbCustomer> customers = qbParseCustomers(TqbResponse::Parse(doc, QStringLiteral("CustomerQuery")));
    ASSERT_EQ(customers.size(), 3);
    // Entry i belongs to customer i. The first message quotes the text that was sent, the second
    // names the customer, as there is no text to quote.
    const char* failures[] = {"QuickBooks sent \"12/15/2007 11:13:47\" as TimeModified, which is not a date and time.",
                              "QuickBooks sent no TimeModified for the customer \"No time\"."};
    for (int i = 0; i < 2; ++i) {
        try {
            customers.at(i).ModifiedTime();
            ADD_FAILURE() << failures[i];
        } catch (const EqbError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(failures[i]));
        }
    }
    // The good record is unaffected by its neighbours: 11:13:47 at -08:00 is 19:13:47 UTC.
    EXPECT_EQ(customers.at(2).ModifiedTime().toUTC(), QDateTime(QDate(2007, 12, 15), QTime(19, 13, 47), Qt::UTC));
}
