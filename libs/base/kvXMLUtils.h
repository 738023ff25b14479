#pragma once

// The pieces from which the system writes XML by concatenation (tags,
// escaping, CDATA sections), the data envelope that wraps exchanged data
// with a version and a data type, and validation against the built-in
// schemas. Values are written invariantly: "." decimals, ISO-8601 dates.

#include <QDomDocument>
#include <QString>
#include <QVariant>

#include "kvError.h"

// The data types the envelope carries.
enum QuillaryXMLDataType : int {
    dtCheckinMergeData = 0,
};

// An envelope of a data type this build does not know.
class EkvXMLException : public EkvError
{
public:
    using EkvError::EkvError;
};

// Names of the built-in schema resources.
inline constexpr char kvQuillaryXMLSchemaName[] = "QUILLARYXMLSCHEMA";
inline constexpr char kvOldMergeFileSchemaName[] = "OLDMERGEFILESCHEMA";

QString kvXMLStartTag(const QString& aName);
QString kvXMLEndTag(const QString& aName);
void kvXMLAddStartTag(QString& aXML, const QString& aName);
void kvXMLAddEndTag(QString& aXML, const QString& aName);
// Start tag + value + end tag; the value escaped when aEscape is set.
QString kvXMLMakeTag(const QString& aName, const QString& aValue, bool aEscape = true);
// Appends kvXMLMakeTag of the value's text, escaped.
void kvXMLAddTag(QString& aXML, const QString& aName, const QVariant& aValue);
// Start tag + CDATA section + end tag; the value is not escaped (a "]]>"
// inside it is split across two sections so that it survives), only the
// characters XML does not allow are left out.
QString kvXMLMakeCDATATag(const QString& aName, const QString& aValue);
void kvXMLAddCDATATag(QString& aXML, const QString& aName, const QVariant& aValue);

// The text of a value as the XML carries it: empty for no value, numbers
// in plain decimal notation (kvNumberText: "." decimals, the shortest
// digits that read back the same, no exponent),
// Booleans "True"/"False", dates and date-times ISO-8601, money as its
// decimal amount.
QString kvXMLValueText(const QVariant& aValue);

// Replaces " & ' < > by their entities and leaves out the characters XML
// does not allow (kvXMLAllowedText), so that every text written between
// tags keeps the XML well-formed.
QString kvXMLSafeString(const QString& S);
// S without the characters XML 1.0 does not allow: control characters
// other than tab, line feed and carriage return, U+FFFE, U+FFFF and
// unpaired surrogates.
QString kvXMLAllowedText(const QString& S);
// Joins the lines of the text with the two characters \ and n, then
// replaces &apos; &amp; &quot; &lt; &gt; (in that order) by their
// characters.
QString kvXMLUnSafeString(const QString& S);
// ">" to "]" and then "<" to "[".
QString kvXMLToSquareBracketedXML(const QString& S);
// Drops the white space around each run of tags on a line.
QString kvLinarizeXML(const QString& S);

// The opening of the envelope up to and including "<Data>"; an unknown
// data type raises EkvXMLException "Unknown XML Data Type".
QString kvXMLStartQuillaryEnvelope(QuillaryXMLDataType aDataType);
QString kvXMLEndQuillaryEnvelope(QuillaryXMLDataType aDataType);

QString kvGetQuillaryXMLSchema();
QString kvGetOldMergeFileSchema();

// Validates aXML against the built-in schema named aSchemaName. aErrorText
// is empty when the text is valid, else the reason with the line where it
// failed; invalid input never raises. Returns the text loaded as a
// document (empty when it is not well-formed).
QDomDocument kvValidateXMLAgainstSchema(const QString& aXML, QString& aErrorText,
                                        const QString& aSchemaName = QString::fromLatin1(kvQuillaryXMLSchemaName));
// The same check of UTF-8 text, without loading a document: empty when the
// text is valid, else the reason.
QString kvSchemaValidationError(const QByteArray& aUtf8XML,
                                const QString& aSchemaName = QString::fromLatin1(kvQuillaryXMLSchemaName));
