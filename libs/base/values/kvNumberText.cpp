#include "kvNumberText.h"

#include <charconv>
#include <cmath>

namespace {

template <typename T>
QString PlainText(T aValue)
{
    if (std::isnan(aValue))
        return QStringLiteral("nan");
    if (std::isinf(aValue))
        return aValue < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The longest fixed text of a double is the smallest subnormal: "0."
    // followed by 323 zeros and its digits.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, aValue, std::chars_format::fixed);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace

QString kvNumberText(double aValue)
{
    return PlainText(aValue);
}

QString kvNumberText(float aValue)
{
    return PlainText(aValue);
}
