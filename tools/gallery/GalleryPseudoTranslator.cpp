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
    for (QString& line : lines)
        if (!line.isEmpty())
            line += QString(qMax<qsizetype>(1, qsizetype(std::ceil(line.size() * 0.4))), QLatin1Char('~'));
    return lines.join(QLatin1Char('\n'));
}
