#pragma once

// What the broker checks of the texts it stores. Private to the library.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <type_traits>

class TAttributeMetadata;

// The one refusal of a text holding a NUL character, which the engines and
// libpq read as the text's end: EPersistenceError saying that aWhat holds
// one at aCharacter (counted from 1), which the database cannot take.
[[noreturn]] void BrokerRefuseNul(const QString& aWhat, qsizetype aCharacter);
// The character (counted from 1) of the first NUL of a text in UTF-8, or 0.
qsizetype BrokerNulCharacter(QByteArrayView aUtf8);

// The name of a text from a QString, or from a callable giving it.
template <typename TWhat>
QString BrokerTextName(const TWhat& aWhat)
{
    if constexpr (std::is_invocable_v<const TWhat&>)
        return aWhat();
    else
        return aWhat;
}

// Refuses aText, before anything runs, when it holds a NUL character. aWhat
// names the text: a QString, or a callable giving it, called only then
// (naming a text costs more than looking at it).
template <typename TWhat>
void BrokerCheckNul(QStringView aText, const TWhat& aWhat)
{
    if (const qsizetype nul = aText.indexOf(QChar(u'\0')); nul >= 0)
        BrokerRefuseNul(BrokerTextName(aWhat), nul + 1);
}
// The same for a text in UTF-8.
template <typename TWhat>
void BrokerCheckNul(QByteArrayView aUtf8, const TWhat& aWhat)
{
    if (const qsizetype character = BrokerNulCharacter(aUtf8); character > 0)
        BrokerRefuseNul(BrokerTextName(aWhat), character);
}

// What keeps a text from being stored alike by both engines, or nothing: a
// NUL character (PostgreSQL cuts the text there), or half of a surrogate
// pair (which UTF-8 cannot hold: PostgreSQL gets a "?" in its place).
QString BrokerTextFault(QStringView aText);
// The same for a value: nothing for a value that is no text.
QString BrokerValueFault(const QVariant& aValue);
// The most characters a string attribute's column holds.
int BrokerStringSize(const TAttributeMetadata& aAttribute);
