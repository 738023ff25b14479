#include "kvXMLUtils.h"

#include "kvCurrency.h"
#include "kvNumberText.h"
#include "kvUtils.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cmath>
#include <mutex>

QString kvXMLStartTag(const QString& aName)
{
    return QLatin1Char('<') + aName + QLatin1Char('>');
}

QString kvXMLEndTag(const QString& aName)
{
    return QStringLiteral("</") + aName + QLatin1Char('>');
}

void kvXMLAddStartTag(QString& aXML, const QString& aName)
{
    aXML += kvXMLStartTag(aName);
}

void kvXMLAddEndTag(QString& aXML, const QString& aName)
{
    aXML += kvXMLEndTag(aName);
}

QString kvXMLMakeTag(const QString& aName, const QString& aValue, bool aEscape)
{
    return kvXMLStartTag(aName) + (aEscape ? kvXMLSafeString(aValue) : aValue) + kvXMLEndTag(aName);
}

void kvXMLAddTag(QString& aXML, const QString& aName, const QVariant& aValue)
{
    aXML += kvXMLMakeTag(aName, kvXMLValueText(aValue), true);
}

QString kvXMLMakeCDATATag(const QString& aName, const QString& aValue)
{
    QString value = kvXMLAllowedText(aValue);
    value.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return kvXMLStartTag(aName) + QStringLiteral("<![CDATA[") + value + QStringLiteral("]]>") + kvXMLEndTag(aName);
}

void kvXMLAddCDATATag(QString& aXML, const QString& aName, const QVariant& aValue)
{
    aXML += kvXMLMakeCDATATag(aName, kvXMLValueText(aValue));
}

QString kvXMLValueText(const QVariant& aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return QString();
    const QMetaType type = aValue.metaType();
    if (type == QMetaType::fromType<Currency>()) {
        QString text = aValue.value<Currency>().ToString(4);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return kvNumberText(aValue.toDouble());
    case QMetaType::Float:
        return kvNumberText(aValue.toFloat());
    case QMetaType::QDate:
        return aValue.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = aValue.toDateTime();
        return dt.toString(dt.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case QMetaType::QTime:
        return aValue.toTime().toString(Qt::ISODate);
    default:
        return aValue.toString();
    }
}

namespace {

// Whether XML 1.0 allows the character at aText[aAt]: no control character
// but tab, line feed and carriage return, no U+FFFE or U+FFFF, a surrogate
// only as half of a pair.
bool XmlAllows(const QString& aText, qsizetype aAt)
{
    const char16_t c = aText[aAt].unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (QChar::isHighSurrogate(c))
        return aAt + 1 < aText.size() && QChar::isLowSurrogate(aText[aAt + 1].unicode());
    if (QChar::isLowSurrogate(c))
        return aAt > 0 && QChar::isHighSurrogate(aText[aAt - 1].unicode());
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

QString kvXMLAllowedText(const QString& S)
{
    QString result;
    result.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i)
        if (XmlAllows(S, i))
            result += S[i];
    return result;
}

QString kvXMLSafeString(const QString& S)
{
    QString result;
    result.reserve(S.size() + S.size() / 8);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        switch (c.unicode()) {
        case '"':
            result += QStringLiteral("&quot;");
            break;
        case '&':
            result += QStringLiteral("&amp;");
            break;
        case '\'':
            result += QStringLiteral("&apos;");
            break;
        case '<':
            result += QStringLiteral("&lt;");
            break;
        case '>':
            result += QStringLiteral("&gt;");
            break;
        default:
            if (XmlAllows(S, i))
                result += c;
        }
    }
    return result;
}

QString kvXMLUnSafeString(const QString& S)
{
    // Lines end at CR, LF or CR LF; a break at the very end opens no line.
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < S.size() && S[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    QString result = lines.join(QStringLiteral("\\n"));
    result.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return result;
}

QString kvXMLToSquareBracketedXML(const QString& S)
{
    QString result = S;
    result.replace(QLatin1Char('>'), QLatin1Char(']'));
    result.replace(QLatin1Char('<'), QLatin1Char('['));
    return result;
}

QString kvLinarizeXML(const QString& S)
{
    static const QRegularExpression pattern(QStringLiteral("([\\t\\s\\n]*)(<.*>)([\\t\\s\\n]*)"));
    QString result = S;
    result.replace(pattern, QStringLiteral("\\2"));
    return result;
}

QString kvXMLStartQuillaryEnvelope(QuillaryXMLDataType aDataType)
{
    QString dataTypeName;
    switch (aDataType) {
    case dtCheckinMergeData:
        dataTypeName = QStringLiteral("CheckinMergeData");
        break;
    }
    if (dataTypeName.isEmpty())
        throw EkvXMLException(QStringLiteral("Unknown XML Data Type"));
    return QStringLiteral("<QuillaryEnvelope><Version>3.5</Version><DataType>") + dataTypeName
        + QStringLiteral("</DataType><Data>");
}

QString kvXMLEndQuillaryEnvelope(QuillaryXMLDataType)
{
    return QStringLiteral("</Data></QuillaryEnvelope>");
}

QString kvGetQuillaryXMLSchema()
{
    return kvLoadTextFileResource(QString::fromLatin1(kvQuillaryXMLSchemaName));
}

QString kvGetOldMergeFileSchema()
{
    return kvLoadTextFileResource(QString::fromLatin1(kvOldMergeFileSchemaName));
}

namespace {

// Keeps the first error libxml2 reports, with its line.
struct TErrorSink
{
    QString First;

    void Take(const xmlError* aError)
    {
        if (!aError || !First.isEmpty())
            return;
        const QString message = QString::fromUtf8(aError->message ? aError->message : "unknown error").trimmed();
        First = aError->line > 0
            ? QCoreApplication::translate("kvXMLUtils", "Line %1: %2").arg(aError->line).arg(message)
            : message;
    }
};

#if LIBXML_VERSION >= 21200
void CollectError(void* aSink, const xmlError* aError)
#else
void CollectError(void* aSink, xmlErrorPtr aError)
#endif
{
    static_cast<TErrorSink*>(aSink)->Take(aError);
}

void EnsureLibXml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

} // namespace

QString kvSchemaValidationError(const QByteArray& aUtf8XML, const QString& aSchemaName)
{
    EnsureLibXml();
    const QByteArray schemaText = kvLoadTextFileResource(aSchemaName).toUtf8();
    if (schemaText.isEmpty())
        return QCoreApplication::translate("kvXMLUtils", "The schema \"%1\" is not built in.").arg(aSchemaName);

    TErrorSink schemaErrors;
    xmlSchemaParserCtxtPtr parserContext =
        xmlSchemaNewMemParserCtxt(schemaText.constData(), static_cast<int>(schemaText.size()));
    xmlSchemaSetParserStructuredErrors(parserContext, CollectError, &schemaErrors);
    xmlSchemaPtr schema = xmlSchemaParse(parserContext);
    xmlSchemaFreeParserCtxt(parserContext);
    if (!schema)
        return QCoreApplication::translate("kvXMLUtils", "The schema \"%1\" cannot be read: %2")
            .arg(aSchemaName, schemaErrors.First);

    QString errorText;
    xmlParserCtxtPtr xmlContext = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(xmlContext, aUtf8XML.constData(), static_cast<int>(aUtf8XML.size()), "data.xml",
                                      "UTF-8", ParseOptions);
    if (!doc) {
        TErrorSink parseErrors;
        parseErrors.Take(xmlCtxtGetLastError(xmlContext));
        errorText = parseErrors.First.isEmpty()
            ? QCoreApplication::translate("kvXMLUtils", "The text is not well-formed XML.")
            : parseErrors.First;
    } else {
        TErrorSink validationErrors;
        xmlSchemaValidCtxtPtr validContext = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validContext, CollectError, &validationErrors);
        const int result = xmlSchemaValidateDoc(validContext, doc);
        xmlSchemaFreeValidCtxt(validContext);
        if (result != 0) {
            errorText = validationErrors.First.isEmpty()
                ? QCoreApplication::translate("kvXMLUtils", "The text does not match the schema.")
                : validationErrors.First;
        }
        xmlFreeDoc(doc);
    }
    xmlFreeParserCtxt(xmlContext);
    xmlSchemaFree(schema);
    return errorText;
}

QDomDocument kvValidateXMLAgainstSchema(const QString& aXML, QString& aErrorText, const QString& aSchemaName)
{
    QDomDocument document;
    document.setContent(aXML);
    aErrorText = kvSchemaValidationError(aXML.toUtf8(), aSchemaName);
    return document;
}
