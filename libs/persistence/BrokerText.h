#pragma once

// What the broker checks of the texts it stores. Private to the library.

#include <QString>
#include <QStringView>
#include <QVariant>

class TAttributeMetadata;

// What keeps a text from being stored alike by both engines, or nothing: a
// NUL character (PostgreSQL cuts the text there), or half of a surrogate
// pair (which UTF-8 cannot hold: PostgreSQL gets a "?" in its place).
QString BrokerTextFault(QStringView aText);
// The same for a value: nothing for a value that is no text.
QString BrokerValueFault(const QVariant& aValue);
// The most characters a string attribute's column holds.
int BrokerStringSize(const TAttributeMetadata& aAttribute);
