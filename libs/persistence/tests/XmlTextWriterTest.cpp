#include "XmlTextWriter.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

// The same calls through both writers.
template <class Writer>
void WriteSample(Writer& w, const QString& aText)
{
    w.writeStartElement(QStringLiteral("Object"));
    w.writeTextElement(QStringLiteral("Id"), QStringLiteral("A1"));
    w.writeTextElement(QStringLiteral("Empty"), QString());
    w.writeStartElement(QStringLiteral("Nothing"));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("Text"), aText);
    w.writeStartElement(QStringLiteral("Pieces"));
    w.writeCharacters(aText);
    w.writeEntityReference(QStringLiteral("#13"));
    w.writeCharacters(QStringLiteral("end"));
    w.writeEndElement();
    w.writeEndElement();
}

} // namespace

// The stored text of embedded parts must stay what Qt's writer wrote, and
// a character XML cannot carry must be reported alike.
TEST(XmlTextWriterTest, WritesWhatQtsWriterWrites)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("<a href=\"x\">&amp; it's</a> > 2"),
        QStringLiteral("tab\tline\nreturn\r"),
        QString::fromUtf8("\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), // é € and a pair
        QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("after"),
        QStringLiteral("bell\afeed\fvertical\v"),
        QStringLiteral("end") + QChar(char16_t(0xFFFE)) + QChar(char16_t(0xFFFF)),
    };
    for (const QString& text : texts) {
        QString expected;
        QXmlStreamWriter qt(&expected);
        WriteSample(qt, text);
        QString written;
        TXmlTextWriter ours(&written);
        WriteSample(ours, text);
        EXPECT_EQ(ours.hasError(), qt.hasError()) << text.toStdString();
        EXPECT_EQ(written, expected) << text.toStdString();
    }
}
