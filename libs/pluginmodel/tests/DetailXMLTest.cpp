// The work-order and job-manifest detail XML of a line.
#include "TestSupport.h"

namespace {

// A line without upcharges gives an empty text. Each upcharge adds two items, an empty NewLine
// item and then its description under "Upcharge n", counted from 1 in the order of adding.
TEST(DetailXMLTest, UpchargeItemsAreNumberedAfterANewLineEach)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    EXPECT_EQ(line->InternalGetWorkOrderUpchargesDetailsXML(), QString());
    // Only the list of upcharges matters here, so adding to it need not price the line.
    line->RecalculateOff();
    line->AddUpcharge(NewUpcharge(utDollarAmount, 1, 1, QStringLiteral("Rush")).Get());
    line->AddUpcharge(NewUpcharge(utDesignMin, 1, 1, QStringLiteral("Install")).Get());
    EXPECT_EQ(line->InternalGetWorkOrderUpchargesDetailsXML(),
              QStringLiteral("<Item><D>NewLine</D><V></V></Item><Item><D>Upcharge 1</D><V>Rush</V></Item>"
                             "<Item><D>NewLine</D><V></V></Item><Item><D>Upcharge 2</D><V>Install</V></Item>"));
}

// Both the label and the value are escaped, and each call appends to the text it is given. The
// numbers come out in their shortest form: 12.5 and 2, without padding zeros.
TEST(DetailXMLTest, WorkOrderItemsAreEscapedAndNumbersWrittenAsText)
{
    QString xml;
    TkvpboPluginLineItem::AddWorkOrderXMLItem(xml, QStringLiteral("Size & \"shape\""), QStringLiteral("<4'>"));
    TkvpboPluginLineItem::AddWorkOrderXMLItem(xml, QStringLiteral("Width"), 12.5);
    TkvpboPluginLineItem::AddWorkOrderXMLItem(xml, QStringLiteral("Sides"), 2);
    EXPECT_EQ(xml, QStringLiteral("<Item><D>Size &amp; &quot;shape&quot;</D><V>&lt;4&apos;&gt;</V></Item>"
                                  "<Item><D>Width</D><V>12.5</V></Item><Item><D>Sides</D><V>2</V></Item>"));
}

// The quantity is handed over as text. A line that overrides none of the detail methods adds
// nothing of its own.
TEST(DetailXMLTest, JobManifestItemsHoldTheirFourFieldsInOrder)
{
    QString xml;
    TkvpboPluginLineItem::AddJobManifestXMLItem(xml, QStringLiteral("ID1"), QStringLiteral("Vinyls"),
                                                QStringLiteral("Black & white"), QStringLiteral("2.5"));
    EXPECT_EQ(xml, QStringLiteral("<Item><ID>ID1</ID><ListName>Vinyls</ListName>"
                                  "<Description>Black &amp; white</Description><Quantity>2.5</Quantity></Item>"));
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    EXPECT_EQ(line->InternalGetJobManifestDetailsXML(), QString());
    EXPECT_EQ(line->InternalGetWorkOrderDetailsXML(), QString());
    // Starting from 1 shows that the call sets its argument to zero even when it returns false.
    Currency perSquareFoot = C("1");
    EXPECT_FALSE(line->Final_Total_Per_SF(perSquareFoot));
    EXPECT_EQ(perSquareFoot, Currency());
}

} // namespace
