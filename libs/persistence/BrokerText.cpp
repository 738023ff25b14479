#include "BrokerText.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"

#include <cstring>

namespace {

// What a text holding a NUL character is refused for, wherever it is.
QString NulFault(qsizetype aCharacter)
{
    return QStringLiteral("holds a NUL character (U+0000) at character %1, which the database cannot take")
        .arg(aCharacter);
}

} // namespace

void BrokerRefuseNul(const QString& aWhat, qsizetype aCharacter)
{
    throw EPersistenceError(aWhat + QLatin1Char(' ') + NulFault(aCharacter));
}

qsizetype BrokerNulCharacter(QByteArrayView aUtf8)
{
    // An empty text may have no bytes at all to look at.
    if (aUtf8.isEmpty())
        return 0;
    const void* nul = std::memchr(aUtf8.data(), 0, size_t(aUtf8.size()));
    if (!nul)
        return 0;
    // Counted as a QString counts them, as for a text that is one.
    const qsizetype before = static_cast<const char*>(nul) - aUtf8.data();
    return QString::fromUtf8(aUtf8.first(before)).size() + 1;
}

QString BrokerTextFault(QStringView aText)
{
    // One pass the compiler can vectorise over every text stored; the
    // exact fault only for a text that has a NUL or a surrogate.
    const char16_t* const text = aText.utf16();
    size_t suspects = 0; // a count, which vectorises where a flag does not
    for (qsizetype i = 0; i < aText.size(); ++i)
        suspects += (text[i] == 0) | ((text[i] & 0xF800) == 0xD800);
    if (suspects == 0)
        return QString();
    if (const qsizetype nul = aText.indexOf(QChar(u'\0')); nul >= 0)
        return NulFault(nul + 1);
    if (!aText.isValidUtf16())
        return QStringLiteral("is not valid Unicode");
    return QString();
}

QString BrokerValueFault(const QVariant& aValue)
{
    return aValue.metaType().id() == QMetaType::QString
               ? BrokerTextFault(*static_cast<const QString*>(aValue.constData()))
               : QString();
}

int BrokerStringSize(const TAttributeMetadata& a)
{
    return a.Size() > 0 ? a.Size() : 255;
}
