#include "kvCurrency.h"
#include "kvNumberText.h"
#include "kvQ1WorkOrderDetailsXML.h"
#include "kvXMLUtils.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

TEST(kvXMLUtils, EscapesAndUnescapes)
{
    const QString original = QStringLiteral("a<b & \"c\" 'd' >");
    const QString escaped = kvXMLSafeString(original);
    EXPECT_EQ(escaped, QStringLiteral("a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt;"));
    EXPECT_EQ(kvXMLUnSafeString(escaped), original);
    // The ampersand comes back before the less-than entity is looked for.
    EXPECT_EQ(kvXMLUnSafeString(QStringLiteral("&amp;lt;")), QStringLiteral("<"));
    // Lines are joined with a backslash and an n; a final break adds nothing.
    EXPECT_EQ(kvXMLUnSafeString(QStringLiteral("one\r\ntwo\rthree\nfour\n")),
              QStringLiteral("one\\ntwo\\nthree\\nfour"));
    EXPECT_EQ(kvXMLUnSafeString(QStringLiteral("a\n\nb")), QStringLiteral("a\\n\\nb"));
    EXPECT_EQ(kvXMLToSquareBracketedXML(QStringLiteral("<a>x</a>")), QStringLiteral("[a]x[/a]"));
    EXPECT_EQ(kvLinarizeXML(QStringLiteral("<r>\n  <a>1</a>\n\t<b/>\n</r>\n")), QStringLiteral("<r><a>1</a><b/></r>"));
}

// A text from older data may hold control characters; the tags written
// from it stay well-formed, with every character XML allows kept.
TEST(kvXMLUtils, LeavesOutWhatXmlDoesNotAllow)
{
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString text = QStringLiteral("Install\x01 sign\x0b\x1f\tbay 2\r\n") + QChar(0xFFFE) + QChar(0xD800) +
                         QStringLiteral("x") + QChar(0xDC00) + pair + QStringLiteral(" \u00e9 <&>");
    const QString kept = QStringLiteral("Install sign\tbay 2\r\nx") + pair + QStringLiteral(" \u00e9 <&>");
    EXPECT_EQ(kvXMLAllowedText(text), kept);

    QString xml = QStringLiteral("<R>");
    kvXMLAddTag(xml, QStringLiteral("S"), text);
    kvXMLAddCDATATag(xml, QStringLiteral("C"), text);
    AddDetailLine(xml, text, text);
    xml += QStringLiteral("</R>");
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(doc.setContent(xml, &error)) << error.toStdString();
    // The parser reads a carriage return and line feed as one line feed.
    const QString read = QString(kept).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("S")).text(), read);
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("C")).text(), read);
}

TEST(kvXMLUtils, WritesTagsWithInvariantValues)
{
    QString xml;
    kvXMLAddTag(xml, QStringLiteral("N"), 2);
    kvXMLAddTag(xml, QStringLiteral("E"), QVariant());
    kvXMLAddTag(xml, QStringLiteral("S"), QStringLiteral("R&D"));
    EXPECT_EQ(xml, QStringLiteral("<N>2</N><E></E><S>R&amp;D</S>"));

    struct Case { QVariant value; const char* text; };
    const Case cases[] = {
        {QVariant(2.5), "2.5"},
        {QVariant(0.1 + 0.2), "0.30000000000000004"},
        {QVariant(-1250.0), "-1250"},
        {QVariant(true), "True"},
        {QVariant(QDate(2024, 3, 7)), "2024-03-07"},
        {QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))), "2024-03-07T14:05:09"},
        {QVariant::fromValue(Currency::FromRaw(125000)), "12.5"},
        {QVariant::fromValue(Currency::FromRaw(-30000)), "-3"},
        {QVariant(qint64(1) << 40), "1099511627776"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvXMLValueText(c.value), QString::fromUtf8(c.text)) << c.text;

    EXPECT_EQ(kvXMLMakeTag(QStringLiteral("T"), QStringLiteral("<b>"), false), QStringLiteral("<T><b></T>"));
    EXPECT_EQ(kvXMLMakeCDATATag(QStringLiteral("C"), QStringLiteral("a<b")), QStringLiteral("<C><![CDATA[a<b]]></C>"));
    // A section end inside the value must not end the section early.
    const QString tricky = QStringLiteral("x]]>y");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(kvXMLMakeCDATATag(QStringLiteral("C"), tricky)));
    EXPECT_EQ(doc.documentElement().text(), tricky);
}

namespace {

QString MergeItem(const QString& aId, const QString& aOperation = QStringLiteral("Add"))
{
    return QStringLiteral("<MergeItems><MergeItem><Operation>%1</Operation><ClassName>TQLboCustomer</ClassName>"
                          "<Id>%2</Id><Object><TQLboCustomer><Name>A &amp; B</Name></TQLboCustomer></Object>"
                          "</MergeItem></MergeItems>")
        .arg(aOperation, aId);
}

const QString Id32 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

} // namespace

TEST(kvXMLUtils, EnvelopeValidatesAgainstTheBuiltInSchema)
{
    const QString opening = kvXMLStartQuillaryEnvelope(dtCheckinMergeData);
    const QString closing = kvXMLEndQuillaryEnvelope(dtCheckinMergeData);
    EXPECT_EQ(opening, QStringLiteral("<QuillaryEnvelope><Version>3.5</Version><DataType>CheckinMergeData</DataType><Data>"));
    EXPECT_EQ(closing, QStringLiteral("</Data></QuillaryEnvelope>"));
    ASSERT_FALSE(kvGetQuillaryXMLSchema().isEmpty());
    ASSERT_FALSE(kvGetOldMergeFileSchema().isEmpty());

    QString error = QStringLiteral("stale");
    const QDomDocument valid = kvValidateXMLAgainstSchema(opening + MergeItem(Id32) + closing, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(valid.documentElement().tagName(), QStringLiteral("QuillaryEnvelope"));

    struct Case { const char* what; QString xml; };
    const Case invalid[] = {
        {"an Id of 31 characters", opening + MergeItem(Id32.left(31)) + closing},
        {"an unknown operation", opening + MergeItem(Id32, QStringLiteral("Rename")) + closing},
        {"an empty data element", opening + closing},
        {"the wrong root", QStringLiteral("<Envelope><Version>3.5</Version><DataType>CheckinMergeData</DataType><Data>")
                               + MergeItem(Id32) + QStringLiteral("</Data></Envelope>")},
        {"the data element alone as root", QStringLiteral("<Data>") + MergeItem(Id32) + QStringLiteral("</Data>")},
        {"a version that is no number", QStringLiteral("<QuillaryEnvelope><Version>three</Version><DataType>CheckinMergeData"
                                                       "</DataType><Data>") + MergeItem(Id32) + closing},
        {"another data type", QStringLiteral("<QuillaryEnvelope><Version>3.5</Version><DataType>Backup</DataType><Data>")
                                  + MergeItem(Id32) + closing},
    };
    for (const Case& c : invalid) {
        kvValidateXMLAgainstSchema(c.xml, error);
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Line "))) << c.what << ": " << error.toStdString();
    }

    // Not well-formed: the error names the line where reading stopped.
    kvValidateXMLAgainstSchema(opening + QStringLiteral("\n\n<MergeItems>") + closing, error);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Line 3:"))) << error.toStdString();

    kvValidateXMLAgainstSchema(QStringLiteral("<QuillaryMergeFile><MergeItem><Operation>Delete</Operation><ID>7</ID>"
                                              "</MergeItem></QuillaryMergeFile>"),
                               error, QString::fromLatin1(kvOldMergeFileSchemaName));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    kvValidateXMLAgainstSchema(opening + MergeItem(Id32) + closing, error, QStringLiteral("NOSUCHSCHEMA"));
    EXPECT_FALSE(error.isEmpty());

    try {
        kvXMLStartQuillaryEnvelope(static_cast<QuillaryXMLDataType>(7));
        FAIL() << "an unknown data type has no envelope";
    } catch (const EkvXMLException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown XML Data Type"));
    }
}

TEST(WorkOrderDetails, EscapesCaptionsAndValues)
{
    QString xml;
    AddDetailLine(xml, QStringLiteral("Ink"), QStringLiteral("Cyan & \"Magenta\" <UV>"));
    AddDetailLine(xml, QStringLiteral("Width \"W\""), 24.5);
    EXPECT_EQ(xml, QStringLiteral("<Item><D>Ink</D><V>Cyan &amp; &quot;Magenta&quot; &lt;UV&gt;</V></Item>"
                                  "<Item><D>Width &quot;W&quot;</D><V>24.5</V></Item>"));

    const QStringList lines = kvWorkOrderDetailLines(QStringLiteral("<WorkOrderDetails>") + xml + QStringLiteral("</WorkOrderDetails>"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Ink: Cyan & \"Magenta\" <UV>  Width \"W\": 24.5  "));
}

TEST(WorkOrderDetails, NewLineItemsCloseThePrintedLines)
{
    auto render = [](std::initializer_list<std::pair<const char*, const char*>> aItems) {
        QString xml;
        for (const auto& [caption, value] : aItems)
            AddDetailLine(xml, QString::fromUtf8(caption), QString::fromUtf8(value));
        return kvWorkOrderDetailLines(QStringLiteral("<WorkOrderDetails>") + xml + QStringLiteral("</WorkOrderDetails>"));
    };
    EXPECT_EQ(render({{"Printer", "P1"}, {"Print Speed", "Fast"}, {"NewLine", ""}, {"Media", "Vinyl"}}),
              (QStringList{QStringLiteral("Printer: P1  Print Speed: Fast  "), QStringLiteral("Media: Vinyl  ")}));
    EXPECT_EQ(render({{"Printer", "P1"}, {"Media", "Vinyl"}}), QStringList{QStringLiteral("Printer: P1  Media: Vinyl  ")});
    EXPECT_EQ(render({{"Note", "two\nlines"}}), QStringList{QStringLiteral("Note: two\\nlines  ")});
    EXPECT_TRUE(kvWorkOrderDetailLines(QStringLiteral("<WorkOrderDetails><Item>")).isEmpty());
}

TEST(NumberTexts, PlainDecimalsInTheShortestFormThatReadsBack)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {100000, "100000"}, {0.0001, "0.0001"}, {8.2, "8.2"}, {1e21, "1000000000000000000000"},
        {-0.5, "-0.5"}, {1e-7, "0.0000001"}, {0.1 + 0.2, "0.30000000000000004"}, {123456789.125, "123456789.125"},
    };
    for (const Case& c : cases) {
        const QString text = kvNumberText(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
        bool ok = false;
        EXPECT_EQ(text.toDouble(&ok), c.value) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    EXPECT_EQ(kvNumberText(8.2f), QStringLiteral("8.2"));
    EXPECT_EQ(kvXMLValueText(QVariant(8.2f)), QStringLiteral("8.2"));
    EXPECT_EQ(kvXMLValueText(QVariant(100000.0)), QStringLiteral("100000"));

    // A printed work order shows the figure, not an exponent.
    QString xml;
    AddDetailLine(xml, QStringLiteral("Stitches"), 100000.0);
    AddDetailLine(xml, QStringLiteral("Overlap"), 0.0001);
    EXPECT_EQ(kvWorkOrderDetailLines(QStringLiteral("<WorkOrderDetails>") + xml + QStringLiteral("</WorkOrderDetails>")),
              QStringList{QStringLiteral("Stitches: 100000  Overlap: 0.0001  ")});
    EXPECT_EQ(GetOneDimItemWorkOrderDetailsXML(250000), QStringLiteral("<Item><D>Length</D><V>250000</V></Item>"));
}

TEST(WorkOrderDetails, FirstGenerationBuilders)
{
    EXPECT_EQ(GetTwoDimItemWorkOrderDetailsXML(24, 36),
              QStringLiteral("<Item><D>Width x Height</D><V>24 x 36</V></Item>"));
    EXPECT_EQ(GetThreeDimItemWorkOrderDetailsXML(1.005, 2, 3.25),
              QStringLiteral("<Item><D>Width x Height x Depth</D><V>1.01 x 2 x 3.25</V></Item>"));

    TQ1WFItemDetails wf;
    wf.Printer = QStringLiteral("Jet 1");
    wf.Size = {48, 96, euInches};
    wf.TopLaminate = QStringLiteral("Gloss");
    const QString wrap = QStringLiteral("<WorkOrderDetails>") + GetWFItemWorkOrderDetailsXML(wf)
        + QStringLiteral("</WorkOrderDetails>");
    const QStringList lines = kvWorkOrderDetailLines(wrap);
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Width x Height: 48 x 96 ") + QLGetQLUnitName(euInches)));
    EXPECT_EQ(lines[2], QStringLiteral("Top Laminate: Gloss  "));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Trimming: ")));

    TQ1WGItemDetails wg;
    wg.Vinyls[0].Name = QStringLiteral("Red");
    wg.Vinyls[2].Name = QStringLiteral("Blue");
    const QString wgXml = GetWGItemWorkOrderDetailsXML(wg);
    EXPECT_EQ(wgXml.count(QStringLiteral("<D>Vinyl #1</D>")), 2);
    EXPECT_EQ(wgXml.count(QStringLiteral("<D>NewLine</D>")), 3);
}
