#include "XmlTextWriter.h"

namespace {

// Whether character data holds c as it is.
bool Plain(char16_t c)
{
    return c >= 0x20 ? (c != u'<' && c != u'>' && c != u'&' && c != u'"' && c < 0xFFFE)
                     : (c == u'\t' || c == u'\n' || c == u'\r');
}

} // namespace

void TXmlTextWriter::FinishStartElement()
{
    if (!fInStartElement)
        return;
    fText += u'>';
    fInStartElement = false;
}

void TXmlTextWriter::writeStartElement(const QString& aName)
{
    FinishStartElement();
    fText += u'<';
    fText += aName;
    fOpen.push_back(aName);
    fInStartElement = true;
}

void TXmlTextWriter::writeEndElement()
{
    if (fOpen.empty())
        return;
    if (fInStartElement) {
        fText += u"/>";
        fInStartElement = false;
    } else {
        fText += u"</";
        fText += fOpen.back();
        fText += u'>';
    }
    fOpen.pop_back();
}

void TXmlTextWriter::writeTextElement(const QString& aName, const QString& aText)
{
    writeStartElement(aName);
    writeCharacters(aText);
    writeEndElement();
}

void TXmlTextWriter::writeCharacters(const QString& aText)
{
    FinishStartElement();
    const auto* const text = reinterpret_cast<const char16_t*>(aText.utf16());
    const qsizetype n = aText.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (Plain(text[i]))
            continue;
        fText += QStringView(text + copied, i - copied);
        copied = i + 1;
        switch (text[i]) {
        case u'<':
            fText += u"&lt;";
            break;
        case u'>':
            fText += u"&gt;";
            break;
        case u'&':
            fText += u"&amp;";
            break;
        case u'"':
            fText += u"&quot;";
            break;
        default:
            fError = true; // left out
        }
    }
    fText += QStringView(text + copied, n - copied);
}

void TXmlTextWriter::writeEntityReference(const QString& aName)
{
    FinishStartElement();
    fText += u'&';
    fText += aName;
    fText += u';';
}
