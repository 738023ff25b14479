#include "kvServerLog.h"

#include <QtGlobal>

QString kvLogText(const QString& aText, qsizetype aMaxLength)
{
    const QStringView shown = QStringView(aText).left(aMaxLength);
    QString out;
    out.reserve(shown.size() + 16);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        // A character outside the basic plane is a pair: kept whole.
        if (c.isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) {
            out += c;
            out += shown[++i];
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            continue;
        case '\n':
            out += QLatin1String("\\n");
            continue;
        case '\r':
            out += QLatin1String("\\r");
            continue;
        case '\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // Controls, line and paragraph separators and the invisible format
        // characters (bidirectional overrides among them) are shown by code.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph || category == QChar::Other_Surrogate
            || category == QChar::Other_NotAssigned) {
            if (c.unicode() < 0x100)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    if (aText.size() > aMaxLength)
        out += QStringLiteral("... (%1 more characters)").arg(aText.size() - aMaxLength);
    return out;
}

void kvLogWarning(const QString& aText)
{
    qWarning("%s", qPrintable(kvLogText(aText, 2000)));
}
