#include "kvuiValidators.h"

#include "kvUtils.h"
#include "kvuiDisplayFormats.h"

#include <QLocale>

TkvNumberValidator::TkvNumberValidator(bool aWholeOnly, QObject* aParent)
    : QValidator(aParent)
    , fWholeOnly(aWholeOnly)
{
}

QValidator::State TkvNumberValidator::validate(QString& aInput, int&) const
{
    const QLocale locale; // the binding's reading
    if (fWholeOnly && aInput.contains(locale.decimalPoint()))
        return Invalid;
    switch (kvReadTypedNumber(aInput, locale).State) {
    case TkvTypedState::Number: return Acceptable;
    case TkvTypedState::Unfinished: return Intermediate;
    case TkvTypedState::Invalid: break;
    }
    return Invalid;
}

TkvDateValidator::TkvDateValidator(QObject* aParent)
    : QValidator(aParent)
{
}

QValidator::State TkvDateValidator::validate(QString& aInput, int&) const
{
    const QLocale locale;
    if (aInput.trimmed().isEmpty() || kvParseDate(aInput, locale).isValid())
        return Acceptable; // empty is no date
    // Digits, the format's separators and, where it names months, letters.
    const QString format = kvDateFormat(locale);
    const bool names = format.contains(QLatin1String("MMM"));
    for (const QChar c : aInput) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.isSpace() || (names && c.isLetter()) || c == QLatin1Char('-'))
            continue;
        if (c.isLetterOrNumber() || !format.contains(c))
            return Invalid;
    }
    return aInput.size() <= format.size() + 12 ? Intermediate : Invalid;
}
