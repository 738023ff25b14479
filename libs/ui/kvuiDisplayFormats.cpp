/*
 * Turns numbers into text by a format string, and reads typed numbers and dates back by the
 * locale. Output works on decimal digits: a value becomes a TDecimal, Format picks one of up to
 * three sections parted by semicolons (positive, negative, zero), ReadSection parses the section
 * and Render sets the digits between its literals. Typed numbers go through kvReadTypedNumber,
 * which sorts a text into number, unfinished or invalid and gives a number as plain digits with a
 * point. Both number parsers and the fault message build on that result.
 */
#include "kvuiDisplayFormats.h"

#include "kvUtils.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <cmath>
#include <optional>

namespace {

// A non-negative decimal number as its digits.
struct TDecimal
{
    QString Int;  // without leading zeros ("" for zero)
    QString Frac; // without trailing zeros
};

// Gives each value a single form, on which IsZero and the length test in Rounded rely: "007" and
// "50" become "7" and "5", and zero becomes two empty strings.
TDecimal Trimmed(QString aInt, QString aFrac)
{
    while (!aInt.isEmpty() && aInt.front() == QLatin1Char('0'))
        aInt.remove(0, 1);
    while (!aFrac.isEmpty() && aFrac.back() == QLatin1Char('0'))
        aFrac.chop(1);
    return {aInt, aFrac};
}

TDecimal FromText(const QString& aPlain)
{
    const qsizetype dot = aPlain.indexOf(QLatin1Char('.'));
    return dot < 0 ? Trimmed(aPlain, QString()) : Trimmed(aPlain.left(dot), aPlain.mid(dot + 1));
}

// Rounds to aPlaces decimals, halves away from zero.
TDecimal Rounded(TDecimal aValue, int aPlaces)
{
    if (aValue.Frac.size() <= aPlaces)
        return aValue;
    // The first dropped digit alone decides. 9.995 at two places keeps "999"; the last 5 rounds
    // up, the carry turns all the nines to "000" and a 1 goes in front. "1000" then splits into
    // "10" and "00", which is 10.
    const bool up = aValue.Frac.at(aPlaces) >= QLatin1Char('5');
    QString digits = aValue.Int + aValue.Frac.left(aPlaces);
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    // Counted back from the right end, because a carry may have made the whole part one digit
    // longer.
    const qsizetype intSize = digits.size() - aPlaces;
    return Trimmed(digits.left(intSize), digits.mid(intSize));
}

bool IsZero(const TDecimal& aValue)
{
    return aValue.Int.isEmpty() && aValue.Frac.isEmpty();
}

// One section of a format, read once.
struct TSection
{
    QString Prefix, Suffix;
    // The section names the currency sign ("$"): the locale puts it, with
    // its blanks, before the digits or after them. Where the format writes
    // it in the prefix, what the locale puts before the digits stands there.
    bool Money = false;
    // The offset of the sign in Prefix, or -1 when it comes after the first placeholder or the
    // point; Render then puts the locale's leading part at the end of the prefix.
    qsizetype MoneyAt = 0;
    int MinInt = 0;
    int MinFrac = 0;
    int MaxFrac = 0;
    bool Grouping = false;
    bool HasPlaceholders = false;
};

// A single pass in which literal points to the part that takes plain characters, first the prefix
// and later the suffix. "$#,##0.0#" gives Money at offset 0, Grouping, MinInt 1, MinFrac 1 and
// MaxFrac 2.
TSection ReadSection(const QString& aText)
{
    TSection s;
    bool afterPoint = false;
    bool seenZeroBeforePoint = false;
    QString* literal = &s.Prefix;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = aText.indexOf(c, i + 1);
            // A quote that is never closed runs to the end of the section.
            const qsizetype stop = end < 0 ? aText.size() : end;
            *literal += aText.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == QLatin1Char('$')) {
            s.Money = true;
            s.MoneyAt = literal == &s.Prefix ? s.Prefix.size() : -1;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            s.HasPlaceholders = true;
            // Text between two placeholders is dropped; only what follows the last one remains as
            // the suffix.
            s.Suffix.clear();
            literal = &s.Suffix;
            if (afterPoint) {
                ++s.MaxFrac;
                // A 0 also fixes the places before it: "0.#0" shows two decimals even for a whole
                // number.
                if (c == QLatin1Char('0'))
                    s.MinFrac = s.MaxFrac;
            } else if (c == QLatin1Char('0') || seenZeroBeforePoint) {
                // From the first 0 on, every place before the point shows.
                seenZeroBeforePoint = true;
                ++s.MinInt;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            literal = &s.Suffix;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            s.Grouping = true;
        } else {
            *literal += c;
        }
    }
    return s;
}

// The digits, the section's zeros and separators included.
QString PlainDigits(const TSection& aSection, const TDecimal& aValue, const QLocale& aLocale)
{
    QString digits = aValue.Int;
    while (digits.size() < aSection.MinInt)
        digits.prepend(QLatin1Char('0'));
    // Done after the padding, so the added zeros are grouped too. Going from right to left keeps
    // the places still to come valid: 1234567 gets its separators at 4 and then at 1.
    if (aSection.Grouping && !aLocale.groupSeparator().isEmpty())
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, aLocale.groupSeparator());
    QString frac = aValue.Frac;
    while (frac.size() < aSection.MinFrac)
        frac.append(QLatin1Char('0'));
    if (!frac.isEmpty())
        digits += aLocale.decimalPoint() + frac;
    return digits;
}

// The digits of an amount in a section with the currency sign, as the
// locale writes an amount (kvCurrencyString): its own digits and grouping
// (lakhs in India; none in the C locale, which leaves group separators
// out). None where the whole part is beyond what the locale writes or the
// section pads it with zeros: the plain digits stand there.
std::optional<QString> AmountDigits(const TSection& aSection, const TDecimal& aValue, const QLocale& aLocale)
{
    // An empty whole part is zero and must not reach toULongLong, which fails on an empty string.
    bool ok = aValue.Int.isEmpty();
    const qulonglong whole = ok ? 0 : aValue.Int.toULongLong(&ok);
    if (!ok || aSection.MinInt > std::max<qsizetype>(aValue.Int.size(), 1))
        return std::nullopt;
    QLocale locale(aLocale);
    if (!aSection.Grouping)
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Without a 0 before the point, a zero whole part is left out: 0.5 under "$#.00" shows only
    // its decimals.
    QString digits = aValue.Int.isEmpty() && aSection.MinInt == 0 ? QString() : locale.toString(whole);
    QString frac = aValue.Frac;
    while (frac.size() < aSection.MinFrac)
        frac.append(QLatin1Char('0'));
    if (!frac.isEmpty())
        digits += aLocale.decimalPoint();
    // Converted one digit at a time into the locale's own digits; as one number, "05" would lose
    // its leading zero.
    for (const QChar c : std::as_const(frac))
        digits += aLocale.toString(c.digitValue());
    return digits;
}

// aNegativePattern: a negative amount of a section with the currency sign,
// shown in the locale's negative currency pattern.
QString Render(const TSection& aSection, const TDecimal& aValue, const QLocale& aLocale, bool aNegativePattern = false)
{
    if (!aSection.Money)
        return aSection.Prefix + PlainDigits(aSection, aValue, aLocale) + aSection.Suffix;
    const std::optional<QString> amount = AmountDigits(aSection, aValue, aLocale);
    const QString digits = amount ? *amount : PlainDigits(aSection, aValue, aLocale);
    const TkvCurrencyAffixes affixes = kvCurrencyAffixes(aNegativePattern, aLocale);
    QString prefix = aSection.Prefix;
    prefix.insert(aSection.MoneyAt < 0 ? prefix.size() : aSection.MoneyAt, affixes.Prefix);
    return prefix + digits + affixes.Suffix + aSection.Suffix;
}

QString Format(const QString& aFormat, bool aNegative, const TDecimal& aValue, const QLocale& aLocale)
{
    const QStringList texts = aFormat.split(QLatin1Char(';'));
    const TSection positive = ReadSection(texts.value(0));
    // Zero is judged after rounding to the first section's decimals. Under "0.00;;-" a value of
    // 0.004 shows the zero section's "-", and under plain "0.00" a value of -0.004 shows no minus
    // sign.
    const TDecimal rounded = Rounded(aValue, positive.MaxFrac);
    if (IsZero(rounded) && !texts.value(2).isEmpty())
        return Render(ReadSection(texts.value(2)), rounded, aLocale);
    if (!aNegative || IsZero(rounded))
        return Render(positive, rounded, aLocale);
    if (!texts.value(1).isEmpty()) {
        const TSection negative = ReadSection(texts.value(1));
        // Rounded again from the full value, since this section may show another number of
        // decimals than the first.
        return Render(negative, Rounded(aValue, negative.MaxFrac), aLocale);
    }
    // With no section for negatives the first one serves: an amount takes the locale's negative
    // currency pattern, any other number the locale's minus sign in front.
    if (positive.Money)
        return Render(positive, rounded, aLocale, true);
    return aLocale.negativeSign() + Render(positive, rounded, aLocale);
}

bool IsDigit(QChar aChar)
{
    return aChar >= QLatin1Char('0') && aChar <= QLatin1Char('9');
}

bool AllDigits(QStringView aText)
{
    return std::all_of(aText.begin(), aText.end(), IsDigit);
}

bool IsBlank(QChar aChar)
{
    return aChar == QLatin1Char(' ') || aChar == QChar(0x00A0) || aChar == QChar(0x202F);
}

// The locale's group separator; where it is a blank, any of the blanks a
// keyboard can type or a text can carry.
bool IsGroupSeparator(QChar aChar, const QString& aSeparator)
{
    // A separator that is empty or longer than one character matches nothing, so a grouped text is
    // then refused.
    if (aSeparator.size() != 1)
        return false;
    return aChar == aSeparator.front() || (IsBlank(aSeparator.front()) && IsBlank(aChar));
}

TkvTypedNumber Result(TkvTypedState aState, bool aMisgrouped = false)
{
    TkvTypedNumber r;
    r.State = aState;
    r.Misgrouped = aMisgrouped;
    return r;
}

} // namespace

// Takes off the outer marks from the outside in (brackets, percent sign, plus or minus) and then
// checks the digits. With a comma for groups and a point for decimals, "(1,234.50)" gives Plain
// "-1234.50", "1,23" is unfinished because a digit may follow, and "1,23.5" is invalid.
TkvTypedNumber kvReadTypedNumber(const QString& aText, const QLocale& aLocale)
{
    QString text = aText.trimmed();
    bool negative = false;
    bool open = false; // a bracket not closed yet
    bool closed = false;
    if (text.startsWith(QLatin1Char('('))) {
        negative = true;
        text.remove(0, 1);
        if (text.endsWith(QLatin1Char(')'))) {
            text.chop(1);
            closed = true;
        } else {
            open = true;
        }
        text = text.trimmed();
    } else if (text.endsWith(QLatin1Char(')'))) {
        return Result(TkvTypedState::Invalid);
    }
    // The percent sign is taken off without scaling: "5%" reads as 5.
    const bool percent = text.endsWith(QLatin1Char('%')) || text.endsWith(aLocale.percent());
    if (percent) {
        text.chop(text.endsWith(QLatin1Char('%')) ? 1 : aLocale.percent().size());
        text = text.trimmed();
    }
    const QString minus = aLocale.negativeSign();
    const QString plus = aLocale.positiveSign();
    // The ASCII signs are accepted beside the locale's own. One sign at most is taken off, so the
    // second one in "--1" fails the digit check below.
    for (const QString& sign : {minus, QStringLiteral("-"), plus, QStringLiteral("+")}) {
        if (!sign.isEmpty() && text.startsWith(sign)) {
            if (negative)
                return Result(TkvTypedState::Invalid); // "(-1)"
            negative = sign == minus || sign == QLatin1String("-");
            text.remove(0, sign.size());
            break;
        }
    }
    // Nothing may follow the digits but what was taken off above.
    const bool ended = closed || percent;
    const QString decimal = aLocale.decimalPoint();
    // A group separator equal to the decimal mark is ignored; otherwise one character would have
    // two meanings.
    const QString group = aLocale.groupSeparator() == decimal ? QString() : aLocale.groupSeparator();
    const qsizetype point = text.indexOf(decimal);
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(text).mid(point + decimal.size());
    const bool fractionGrouped = std::any_of(fraction.begin(), fraction.end(),
                                             [&](QChar c) { return IsGroupSeparator(c, group); });
    // Such as "1.234,5" where the point is the decimal mark. Flagged as misgrouped, so that the
    // message explains the two marks.
    if (fractionGrouped || fraction.contains(decimal))
        return Result(TkvTypedState::Invalid, true);
    if (!AllDigits(fraction))
        return Result(TkvTypedState::Invalid);

    // The whole part: digits, or groups of three after a first of one to three.
    QString digits;
    bool unfinished = false;
    qsizetype groupStart = 0;
    bool grouped = false;
    // Runs one step past the last character, so that the end of the text closes the last group
    // just as a separator does. In "1,234" the comma closes a group of one and the end a group of
    // three.
    for (qsizetype i = 0; i <= whole.size(); ++i) {
        const bool atEnd = i == whole.size();
        if (!atEnd && IsDigit(whole.at(i))) {
            digits += whole.at(i);
            continue;
        }
        if (!atEnd && !IsGroupSeparator(whole.at(i), group))
            return Result(TkvTypedState::Invalid);
        const qsizetype length = i - groupStart;
        if (!grouped) {
            if (!atEnd && (length == 0 || length > 3))
                return Result(TkvTypedState::Invalid, true); // ",123", "1234,567"
        } else if (length > 3) {
            return Result(TkvTypedState::Invalid, true);
        } else if (length < 3) {
            // A short last group may still be typed on; a short one before
            // another separator, the decimal mark or the end never can.
            if (!atEnd || point >= 0 || ended)
                return Result(TkvTypedState::Invalid, true);
            unfinished = true;
        }
        if (!atEnd)
            grouped = true;
        groupStart = i + 1;
    }
    // Comes before the test for an open bracket, so "(1,23" is reported as misgrouped as well as
    // unfinished.
    if (unfinished)
        return Result(TkvTypedState::Unfinished, true);
    // An empty field or a lone sign may still grow into a number; after a closing bracket or a
    // percent sign it no longer can.
    if (digits.isEmpty() && fraction.isEmpty())
        return Result(ended ? TkvTypedState::Invalid : TkvTypedState::Unfinished);
    if (open)
        return Result(TkvTypedState::Unfinished);
    TkvTypedNumber r = Result(TkvTypedState::Number);
    // A missing whole part is written as 0, so ".5" gives "0.5". Zeros at the end of the fraction
    // are kept as typed.
    r.Plain = (negative ? QStringLiteral("-") : QString()) + (digits.isEmpty() ? QStringLiteral("0") : digits);
    if (!fraction.isEmpty())
        r.Plain += QLatin1Char('.') + fraction.toString();
    return r;
}

QString kvTypedNumberFault(const QString& aText, const char* aWhat, const QLocale& aLocale)
{
    const TkvTypedNumber typed = kvReadTypedNumber(aText, aLocale);
    // Compared before the translation, since aWhat is both the key for this rule and the source
    // text of the word shown.
    const bool whole = qstrcmp(aWhat, "whole number") == 0;
    // An unfinished text counts as a fault here, although it is acceptable while typing.
    if (typed.State == TkvTypedState::Number && !(whole && typed.HasFraction()))
        return QString();
    const QString what = QCoreApplication::translate("kvuiDisplayFormats", aWhat);
    // All values go into one arg call, so a "%2" typed by the user is not mistaken for a place
    // marker.
    if (typed.Misgrouped)
        return QCoreApplication::translate("kvuiDisplayFormats",
                                           "'%1' is not a valid %2: \"%3\" only separates groups of three digits "
                                           "before the decimal mark \"%4\".")
            .arg(aText, what, aLocale.groupSeparator(), aLocale.decimalPoint());
    return QCoreApplication::translate("kvuiDisplayFormats", "'%1' is not a valid %2.").arg(aText, what);
}


QString kvFormatFloat(const QString& aFormat, double aValue, const QLocale& aLocale)
{
    if (std::isnan(aValue))
        return QStringLiteral("NAN");
    if (std::isinf(aValue))
        return aValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The shortest digits that read back as the same double, so rounding follows the number as
    // people write it: 1.005 under "0.00" shows 1.01, though the stored double lies slightly below
    // 1.005.
    const QString plain = QString::number(std::fabs(aValue), 'f', QLocale::FloatingPointShortest);
    if (aFormat.isEmpty())
        return aLocale.toString(aValue, 'g', QLocale::FloatingPointShortest);
    return Format(aFormat, std::signbit(aValue), FromText(plain), aLocale);
}

QString kvFormatCurrency(const QString& aFormat, const Currency& aValue, const QLocale& aLocale)
{
    const qint64 raw = aValue.Raw();
    // Negated as unsigned, because the lowest qint64 has no positive counterpart and negating it
    // as signed would overflow.
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    // Padded to four digits to keep the leading zeros: a remainder of 50 is "0050", which Trimmed
    // cuts to "005".
    const QString frac = QStringLiteral("%1").arg(magnitude % quint64(Currency::Scale), 4, 10, QLatin1Char('0'));
    const TDecimal value = Trimmed(QString::number(magnitude / quint64(Currency::Scale)), frac);
    if (aFormat.isEmpty())
        return Format(QStringLiteral("0.####"), raw < 0, value, aLocale);
    return Format(aFormat, raw < 0, value, aLocale);
}

std::optional<double> kvParseDisplayFloat(const QString& aText, const QLocale& aLocale)
{
    const TkvTypedNumber typed = kvReadTypedNumber(aText, aLocale);
    bool ok = false;
    const double value = typed.Plain.toDouble(&ok);
    if (typed.State != TkvTypedState::Number || !ok)
        return std::nullopt;
    return value;
}

std::optional<Currency> kvParseDisplayCurrency(const QString& aText, const QLocale& aLocale)
{
    const TkvTypedNumber typed = kvReadTypedNumber(aText, aLocale);
    if (typed.State != TkvTypedState::Number)
        return std::nullopt;
    // Passed on as decimal text and not by way of a double, which cannot hold most decimal
    // fractions exactly.
    return Currency::FromString(typed.Plain);
}

// Tells whether the literals of a format are all ones that kvReadTypedNumber knows how to take
// off. "#,##0.00;(#,##0.00)" passes; "0.00 kg" fails on its letters, and a section with the
// currency sign fails because the reader does not take off currency signs.
bool kvFormatReadsBack(const QString& aFormat)
{
    for (const QString& section : aFormat.split(QLatin1Char(';'))) {
        const TSection s = ReadSection(section);
        if (s.Money)
            return false;
        for (const QChar c : s.Prefix + s.Suffix)
            if (!IsBlank(c) && !QStringLiteral("%()-").contains(c))
                return false;
    }
    return true;
}

QDate kvParseDate(const QString& aText, const QLocale& aLocale)
{
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return QDate();
    // Day and month with one digit or two, whatever the shown format pads.
    QString format = kvDateFormat(aLocale);
    // The lookarounds spare longer runs such as "ddd" and "MMM", which stand for names and not for
    // numbers.
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    format.replace(day, QStringLiteral("d")).replace(month, QStringLiteral("M"));
    QDate date = aLocale.toDate(text, format);
    if (date.isValid())
        return date;
    // Tried only after the four-digit form has failed, so a year typed in full is not read as two
    // digits.
    format.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    date = aLocale.toDate(text, format);
    if (date.isValid()) {
        // Qt reads a two-digit year in the 1900s: moved into the century
        // that ends 20 years from now.
        const int latest = QDate::currentDate().year() + 20;
        // In 2025 the latest year is 2045: "24" is read as 1924 and moves to 2024, while "60"
        // stays 1960 because 2060 lies beyond the limit.
        int year = date.year();
        while (year + 100 <= latest)
            year += 100;
        return QDate(year, date.month(), date.day());
    }
    // The last resort is the ISO form, such as "2024-04-01", whatever the locale; if that fails
    // too, the date returned is invalid.
    return QDate::fromString(text, Qt::ISODate);
}
