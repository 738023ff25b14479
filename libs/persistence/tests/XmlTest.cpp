/*
 * Checks the XML form of persistent objects in both directions. The round trips write an object,
 * read the text back and compare the copy with the original, while one test pins the exact text.
 * The failure tests feed malformed, misplaced or too deeply nested elements and expect an
 * EPersistenceError that names the cause. They also compare gLiveObjects before and after, so that
 * objects built before the error are known to be released. gLog and gLiveObjects are shared state,
 * so a test clears the log or notes the count just before the part it measures.
 */
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"

#include <QRegularExpression>

using namespace PersistenceTest;

TEST(XmlTest, EveryAttributeKindRoundTrips)
{
    auto original = FullContact();
    const QByteArray utf8 = TPersistentXML::ObjectToUtf8(original.Get());
    EXPECT_TRUE(utf8.contains("\xe2\x82\xac")); // the euro sign in UTF-8
    auto copy = TPersistentXML::ObjectFromUtf8(utf8);
    ExpectSameValues(original.Get(), copy.Get());
    // The same trip through QString instead of UTF-8 bytes. The copy is a temporary that lives
    // until the end of the statement, so the pointer from Get is valid during the comparison.
    ExpectSameValues(original.Get(), TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(original.Get())).Get());
    EXPECT_EQ(copy->UpdateCount(), 0);
}

TEST(XmlTest, WritesReferencesPartsAndListsNested)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D1"));
    // The angle brackets show that text is escaped on writing.
    doc->SetValue(QStringLiteral("Number"), QStringLiteral("N<1>"));
    // The reference is made from a class name and an id alone; no contact C1 is created here. It
    // is therefore written as an element holding just the Id, while the line item, a part, is
    // written with all its values.
    doc->Attribute(QStringLiteral("Customer"))->SetReference(QStringLiteral("TTestContact"), QStringLiteral("C1"));
    auto line = New(QStringLiteral("TTestLine"), QStringLiteral("L1"));
    line->SetValue(QStringLiteral("Price"), 1.5);
    doc->Attribute(QStringLiteral("LineItems"))->Add(line.Get());
    // Compared as one string, so element order counts too. Amounts carry four decimals even when
    // unset (0.0000), an empty text keeps its opening and closing tags, and an empty list becomes
    // a single closed tag.
    EXPECT_EQ(TPersistentXML::ObjectToXML(doc.Get()),
              QStringLiteral("<TTestDoc><Id>D1</Id><Initialized>true</Initialized><Number>N&lt;1&gt;</Number>"
                             "<Total>0.0000</Total><Customer><TTestContact><Id>C1</Id></TTestContact></Customer>"
                             "<LineItems><TTestLine><Id>L1</Id><Initialized>true</Initialized><Description></Description>"
                             "<Price>1.5000</Price><Order>0</Order><Children/></TTestLine></LineItems></TTestDoc>"));
}

// Reading makes a new object through the live model and assigns the values
// without change handlers.
TEST(XmlTest, ReadingCreatesANewObjectOfAPluginClass)
{
    TPersistentModel plugin;
    plugin.LoadFromXML(R"(<Model><Class Name="TPluginGadget" Parent="TTestBase">
        <Attribute Name="Width" Kind="Float"/><Attribute Name="Steps" Kind="Parts" Class="TTestPhone"/>
      </Class></Model>)");
    // Has to come before the reading, which looks up TPluginGadget in the live model.
    TPersistentModel::Live()->Merge(plugin);

    // Cleared after the merge and right before the reading, so that the first entries are those of
    // the gadget's creation.
    gLog.clear();
    // No attribute is called Unknown; the element is passed over without an error.
    auto gadget = TPersistentXML::ObjectFromXML(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TPluginGadget><Id>G1</Id><Width>2.25</Width>"
        "<Steps><TTestPhone><Id>S1</Id><Number>1</Number></TTestPhone></Steps><Unknown>kept out</Unknown></TPluginGadget>"));
    ASSERT_TRUE(gadget);
    EXPECT_EQ(gadget->ClassName(), QStringLiteral("TPluginGadget"));
    EXPECT_EQ(gadget->Id(), QStringLiteral("G1"));
    EXPECT_EQ(gadget->Value(QStringLiteral("Width")).toDouble(), 2.25);
    EXPECT_EQ(gadget->Attribute(QStringLiteral("Steps"))->Item(0)->Owner(), gadget.Get());
    EXPECT_EQ(gadget->UpdateCount(), 0);
    for (const QString& entry : std::as_const(gLog))
        EXPECT_FALSE(entry.contains(QStringLiteral("Changed"))) << entry.toStdString();
    // The gadget's first entries carry its class name; those logged once the Id is assigned carry
    // the Id, as in G1.AfterAssign.
    EXPECT_EQ(gLog.mid(0, 3), (QStringList{"TPluginGadget.BeforeCreateAttributes", "TPluginGadget.AfterCreateAttributes",
                                           "TPluginGadget.Initialize"}));
    EXPECT_TRUE(gLog.contains(QStringLiteral("S1.AfterAssign")));
    // The owner finishes last: its AfterAssign follows that of its part S1, so a handler there can
    // count on complete parts.
    EXPECT_EQ(gLog.last(), QStringLiteral("G1.AfterAssign"));
    // The pattern ends at AfterCreate, so the earlier AfterCreateAttributes entry does not match.
    // The first creation has to be complete before the first assignment begins.
    const qsizetype created = gLog.indexOf(QRegularExpression(QStringLiteral(".*\\.AfterCreate$")));
    EXPECT_LT(created, gLog.indexOf(QRegularExpression(QStringLiteral(".*\\.BeforeAssign$"))));
}

TEST(XmlTest, BadTextIsAClearError)
{
    // Empty or blank text is no error: the result is a null object.
    EXPECT_FALSE(TPersistentXML::ObjectFromXML(QString()));
    EXPECT_FALSE(TPersistentXML::ObjectFromXML(QStringLiteral("  \n")));
    // Several cases fail after an object has been made, such as the contact whose Age is abc. The
    // count must be back at this value after the loop.
    const int before = gLiveObjects;
    // Message is a fragment the error must contain: the class or value at fault, or "not valid"
    // where the text is not well-formed XML, as with two root elements.
    const struct
    {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"<TNoSuchClass><Id>1</Id></TNoSuchClass>", "TNoSuchClass"},
        {"<TTestContact><Name>x</Nam></TTestContact>", "not valid"},
        {"<TTestContact><Name>x</Name>", "not valid"},
        {"<TTestContact><Age>abc</Age></TTestContact>", "abc"},
        {"<TTestContact><Born>yesterday</Born></TTestContact>", "yesterday"},
        {"<TTestDoc><LineItems><TTestPhone/></LineItems></TTestDoc>", "TTestPhone"},
        // A part of the wrong class is refused before its values are read.
        {"<TTestDoc><LineItems><TTestContact><Age>abc</Age></TTestContact></LineItems></TTestDoc>",
         "a TTestContact cannot go into LineItems"},
        {"<TTestDoc><LineItems><TNoSuchClass><Id>1</Id></TNoSuchClass></LineItems></TTestDoc>", "unknown class"},
        {"<TTestDoc><Customer><TTestTag><Id>T</Id></TTestTag></Customer></TTestDoc>", "a TTestTag cannot go into Customer"},
        {"<TTestDoc><Customer><TTestContact><Id>1</Id></TTestContact><TTestContact><Id>2</Id></TTestContact></Customer>"
         "</TTestDoc>",
         "one object only"},
        {"<TTestTag/><TTestTag/>", "not valid"},
        {"<TTestContact><Address><TTestAddress/><TTestAddress/></Address></TTestContact>", "one object only"},
        {"plain text", "not valid"},
    };
    for (const auto& c : cases) {
        try {
            TPersistentXML::ObjectFromXML(QString::fromUtf8(c.Text));
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << c.Text << ": " << e.what();
        }
    }
    EXPECT_EQ(gLiveObjects, before);
}

TEST(XmlTest, FiveHundredNestedPartsRoundTrip)
{
    auto doc = New(QStringLiteral("TTestDoc"));
    // Points into the tree being built. A line stays alive after its own handle leaves scope
    // because the list it was added to holds it.
    TPersistentObject* parent = doc.Get();
    for (int i = 0; i < 500; ++i) {
        auto line = New(QString::fromLatin1(i % 2 ? "TTestDiscountLine" : "TTestLine"));
        line->SetValue(QStringLiteral("Description"), QStringLiteral("Line %1").arg(i));
        // Every tenth line opens a new level of nesting.
        parent->Attribute(QString::fromLatin1(parent == doc.Get() ? "LineItems" : "Children"))->Add(line.Get());
        if (i % 10 == 9)
            parent = line.Get();
    }
    auto copy = TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(doc.Get()));
    ExpectSameValues(doc.Get(), copy.Get());
}

// Hostile nesting ends in a clear error, not in a stack overflow.
TEST(XmlTest, NestingDeeperThanTheLimitIsAClearError)
{
    // One level is a TTestLine together with its Children element, so a text of depth 256 has 512
    // nested elements and must still be read.
    auto nested = [](int aDepth) {
        QByteArray text;
        for (int i = 0; i < aDepth; ++i)
            text += "<TTestLine><Children>";
        for (int i = 0; i < aDepth; ++i)
            text += "</Children></TTestLine>";
        return text;
    };
    const int before = gLiveObjects;
    EXPECT_TRUE(TPersistentXML::ObjectFromUtf8(nested(TPersistentXML::MaxDepth)));
    // The first depth pins the exact limit, the second a text far beyond it.
    for (int depth : {TPersistentXML::MaxDepth + 1, 10000}) {
        try {
            TPersistentXML::ObjectFromUtf8(nested(depth));
            ADD_FAILURE() << "no error at depth " << depth;
        } catch (const EPersistenceError& e) {
            // The number is spelled out here, so a change of MaxDepth needs this text changed as
            // well.
            EXPECT_TRUE(e.Message().contains(QLatin1String("nested more than 256 levels"))) << e.what();
        }
    }
    EXPECT_EQ(gLiveObjects, before);
}
