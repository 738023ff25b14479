#include "BrokerText.h"

#include "AttributeMetadata.h"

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
    if (aText.contains(QChar(u'\0')))
        return QStringLiteral("holds a NUL character");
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
