#include "kvRichText.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Windows-1252 characters 0x80-0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QChar Cp1252(int aByte)
{
    if (aByte >= 0x80 && aByte < 0xA0)
        return QChar(kCp1252High[aByte - 0x80]);
    return QChar(aByte);
}

bool IsSkippedDestination(const QString& aWord)
{
    static const QStringList skipped{
        QStringLiteral("fonttbl"),  QStringLiteral("colortbl"), QStringLiteral("stylesheet"),
        QStringLiteral("info"),     QStringLiteral("pict"),     QStringLiteral("header"),
        QStringLiteral("footer"),   QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),  QStringLiteral("generator"), QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"), QStringLiteral("latentstyles"), QStringLiteral("datastore"),
    };
    return skipped.contains(aWord);
}

} // namespace

TkvRichTextKind kvRichTextKind(const QString& aStored)
{
    const QString start = aStored.left(64).trimmed();
    if (start.startsWith(QLatin1String("{\\rtf")))
        return TkvRichTextKind::Rtf;
    // Markup begins with a tag; a plain text may hold a "<" of its own.
    if (start.size() > 1 && start.startsWith(QLatin1Char('<'))
        && (start.at(1).isLetter() || start.at(1) == QLatin1Char('!')) && Qt::mightBeRichText(aStored))
        return TkvRichTextKind::Html;
    return TkvRichTextKind::Plain;
}

QString kvRtfToPlainText(const QString& aRtf)
{
    QString out;
    struct TGroup { bool Skip = false; int UnicodeSkip = 1; };
    QList<TGroup> stack{TGroup{}};
    int pendingSkip = 0; // characters after \uN to drop
    const int n = int(aRtf.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = aRtf[i];
        TGroup& group = stack.last();
        if (c == QLatin1Char('{')) {
            const TGroup inner = group;
            stack.append(inner);
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (stack.size() > 1)
                stack.removeLast();
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!group.Skip)
                out += c;
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n)
            break;
        const QChar next = aRtf[i + 1];
        if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
            if (!group.Skip)
                out += next;
            ++i;
            continue;
        }
        if (next == QLatin1Char('\'')) {
            bool ok = false;
            const int byte = aRtf.mid(i + 2, 2).toInt(&ok, 16);
            i += 3;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (ok && !group.Skip)
                out += Cp1252(byte);
            continue;
        }
        if (next == QLatin1Char('*')) {
            group.Skip = true;
            ++i;
            continue;
        }
        if (!next.isLetter()) {
            // \~ is a non-breaking space, \- an optional hyphen, \_ a hyphen.
            if (!group.Skip && next == QLatin1Char('~'))
                out += QChar(0x00A0);
            else if (!group.Skip && next == QLatin1Char('_'))
                out += QLatin1Char('-');
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && aRtf[j].isLetter())
            ++j;
        const QString word = aRtf.mid(i + 1, j - i - 1);
        int k = j;
        if (k < n && (aRtf[k] == QLatin1Char('-') || aRtf[k].isDigit())) {
            ++k;
            while (k < n && aRtf[k].isDigit())
                ++k;
        }
        const QString param = aRtf.mid(j, k - j);
        if (k < n && aRtf[k] == QLatin1Char(' '))
            ++k;
        i = k - 1;
        if (IsSkippedDestination(word)) {
            group.Skip = true;
            continue;
        }
        if (group.Skip)
            continue;
        if (word == QLatin1String("par") || word == QLatin1String("line"))
            out += QLatin1Char('\n');
        else if (word == QLatin1String("tab"))
            out += QLatin1Char('\t');
        else if (word == QLatin1String("uc"))
            group.UnicodeSkip = param.toInt();
        else if (word == QLatin1String("u")) {
            int code = param.toInt();
            if (code < 0)
                code += 65536;
            out += QChar(char16_t(code));
            pendingSkip = group.UnicodeSkip;
        }
    }
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

namespace {

// A plain text as HTML with one paragraph a line, empty lines kept.
QString PlainAsHtml(const QString& aText)
{
    QTextDocument doc;
    doc.setPlainText(aText);
    return doc.toHtml();
}

} // namespace

QString kvRichTextToHtml(const QString& aStored)
{
    switch (kvRichTextKind(aStored)) {
    case TkvRichTextKind::Html:
        return aStored;
    case TkvRichTextKind::Rtf:
        return PlainAsHtml(kvRtfToPlainText(aStored));
    case TkvRichTextKind::Plain:
        break;
    }
    return PlainAsHtml(aStored);
}

QString kvRichTextToPlainText(const QString& aStored)
{
    switch (kvRichTextKind(aStored)) {
    case TkvRichTextKind::Html:
        return QTextDocumentFragment::fromHtml(aStored).toPlainText();
    case TkvRichTextKind::Rtf:
        return kvRtfToPlainText(aStored);
    case TkvRichTextKind::Plain:
        break;
    }
    return aStored;
}
