#pragma once

// Cover letters and descriptions are stored in one format, Qt's rich-text
// HTML. Texts from older data may be plain text or RTF; they are shown as
// plain text, every character of their words kept.

#include <QString>

enum class TkvRichTextKind { Html, Rtf, Plain };

TkvRichTextKind kvRichTextKind(const QString& aStored);

// The stored text as Qt rich-text HTML: HTML as it is; plain text and the
// words of an RTF text as plain paragraphs.
QString kvRichTextToHtml(const QString& aStored);

// The text without its formatting (the body of a mail, a plain field).
QString kvRichTextToPlainText(const QString& aStored);

// The words of an RTF text: control words, font and colour tables and
// other destinations dropped, paragraphs and tabs kept, escaped characters
// decoded (Windows-1252 and \u code points).
QString kvRtfToPlainText(const QString& aRtf);
