#include "GalleryPseudoTranslator.h"

#include <cmath>

QString TGalleryPseudoTranslator::translate(const char*, const char* aSourceText, const char*, int) const
{
    if (!aSourceText || !*aSourceText)
        return QString();
    return Lengthen(QString::fromUtf8(aSourceText));
}

QString TGalleryPseudoTranslator::Lengthen(const QString& aText)
{
    QStringList lines = aText.split(QLatin1Char('\n'));
    // The padding comes in words of ten at the most (a space for every
    // eleventh character), as a longer sentence has more words, not one word
    // as long as a line: wrapped texts still wrap.
    for (QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype padding = qMax<qsizetype>(1, qsizetype(std::ceil(line.size() * 0.4)));
        for (qsizetype i = 0; i < padding; ++i)
            line += QLatin1Char(i % 11 == 10 && i + 1 < padding ? ' ' : '~');
    }
    return lines.join(QLatin1Char('\n'));
}
