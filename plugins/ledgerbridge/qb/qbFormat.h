#pragma once

// Values as qbXML writes them, whatever the user's locale: "." decimals and
// never an exponent or a group separator; dates as yyyy-MM-dd; times as
// yyyy-MM-ddTHH:mm:ss with the offset from UTC. And the lengths the
// accounting program accepts in its text fields.

#include "kvCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A field of the accounting program: its element name, the most
// characters it holds (for a number, the most digits before its decimal
// point), and what the user calls it.
struct TqbField
{
    const char* Element;
    int MaxLength;
    const char* Caption;
};

namespace qbFields {
inline constexpr TqbField CustomerName{"Name", 41, "customer name"};
inline constexpr TqbField ItemName{"Name", 31, "item name"};
inline constexpr TqbField CompanyName{"CompanyName", 41, "company name"};
inline constexpr TqbField FirstName{"FirstName", 25, "first name"};
inline constexpr TqbField LastName{"LastName", 25, "last name"};
inline constexpr TqbField Contact{"Contact", 41, "contact name"};
inline constexpr TqbField Phone{"Phone", 21, "phone number"};
inline constexpr TqbField AltPhone{"AltPhone", 21, "alternate phone number"};
inline constexpr TqbField Fax{"Fax", 21, "fax number"};
inline constexpr TqbField Email{"Email", 1023, "e-mail address"};
inline constexpr TqbField AddressLine{"Addr", 41, "address line"};
inline constexpr TqbField City{"City", 31, "city"};
inline constexpr TqbField State{"State", 21, "state"};
inline constexpr TqbField PostalCode{"PostalCode", 13, "postal code"};
inline constexpr TqbField Country{"Country", 31, "country"};
inline constexpr TqbField RefNumber{"RefNumber", 11, "reference number"};
inline constexpr TqbField PONumber{"PONumber", 25, "purchase order number"};
inline constexpr TqbField Memo{"Memo", 4095, "memo"};
inline constexpr TqbField Desc{"Desc", 4095, "line description"};
inline constexpr TqbField ItemDesc{"ItemDesc", 4095, "item description"};
inline constexpr TqbField Quantity{"Quantity", 10, "quantity"};
inline constexpr TqbField Rate{"Rate", 10, "rate"};
inline constexpr TqbField Amount{"Amount", 10, "amount"};
} // namespace qbFields

// The characters of a text as the accounting program counts them: a
// character outside the basic plane (an emoji) is one, not two.
qsizetype qbCharacterCount(const QString& aText);
// At most aField.MaxLength characters of aText, a character outside the
// basic plane counting as one (kept whole or left out whole).
QString qbCut(const QString& aText, const TqbField& aField);
// Whether aText fits aField.
bool qbFits(const QString& aText, const TqbField& aField);
// Raises EqbError naming the field, its limit and the value when aText
// does not fit: such a value is never sent.
void qbCheckLength(const QString& aText, const TqbField& aField);
// Raises EqbError naming the field, its limit and the value when the
// number written as aNumber (as the functions below write it) has more
// digits before its decimal point than aField holds.
void qbCheckDigits(const QString& aNumber, const TqbField& aField);

// A quantity: plain decimal, at most five decimals (what the accounting
// program keeps). A NaN or infinite quantity raises EqbError.
QString qbQuantityText(double aQuantity);
// A price or rate: plain decimal with up to four decimals, no trailing
// zeros ("12.5", "0.0001", "3").
QString qbPriceText(Currency aPrice);
// An amount: two decimals, half a cent going to the even cent ("12.50").
QString qbAmountText(Currency aAmount);
QString qbDateText(const QDate& aDate);
QString qbDateTimeText(const QDateTime& aTime);
QString qbBoolText(bool aValue);

// The accounting program's time stamp (yyyy-MM-ddTHH:mm:ss, optionally
// followed by Z or an offset such as -08:00; without one, local time).
// Raises EqbError naming aWhat when the text is not such a time.
QDateTime qbParseDateTime(const QString& aText, const QString& aWhat);
QDate qbParseDate(const QString& aText, const QString& aWhat);
// A decimal text of the accounting program ("12.50", "-3") as an amount.
Currency qbParseAmount(const QString& aText, const QString& aWhat);
