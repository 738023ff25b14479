#include "kvuiDisplayFormats.h"

#include <QStringList>

#include <cmath>

namespace {

// A non-negative decimal number as its digits.
struct TDecimal
{
    QString Int;  // without leading zeros ("" for zero)
    QString Frac; // without trailing zeros
};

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
    int MinInt = 0;
    int MinFrac = 0;
    int MaxFrac = 0;
    bool Grouping = false;
    bool HasPlaceholders = false;
};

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
            const qsizetype stop = end < 0 ? aText.size() : end;
            *literal += aText.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            s.HasPlaceholders = true;
            s.Suffix.clear();
            literal = &s.Suffix;
            if (afterPoint) {
                ++s.MaxFrac;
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

QString Render(const TSection& aSection, const TDecimal& aValue, const QLocale& aLocale)
{
    QString digits = aValue.Int;
    while (digits.size() < aSection.MinInt)
        digits.prepend(QLatin1Char('0'));
    if (aSection.Grouping && !aLocale.groupSeparator().isEmpty())
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, aLocale.groupSeparator());
    QString frac = aValue.Frac;
    while (frac.size() < aSection.MinFrac)
        frac.append(QLatin1Char('0'));
    if (!frac.isEmpty())
        digits += aLocale.decimalPoint() + frac;
    return aSection.Prefix + digits + aSection.Suffix;
}

QString Format(const QString& aFormat, bool aNegative, const TDecimal& aValue, const QLocale& aLocale)
{
    const QStringList texts = aFormat.split(QLatin1Char(';'));
    const TSection positive = ReadSection(texts.value(0));
    const TDecimal rounded = Rounded(aValue, positive.MaxFrac);
    if (IsZero(rounded) && !texts.value(2).isEmpty())
        return Render(ReadSection(texts.value(2)), rounded, aLocale);
    if (!aNegative || IsZero(rounded))
        return Render(positive, rounded, aLocale);
    if (!texts.value(1).isEmpty()) {
        const TSection negative = ReadSection(texts.value(1));
        return Render(negative, Rounded(aValue, negative.MaxFrac), aLocale);
    }
    return aLocale.negativeSign() + Render(positive, rounded, aLocale);
}

QString Normalized(QString aText, const QLocale& aLocale, bool& aNegative)
{
    aText = aText.trimmed();
    aNegative = false;
    if (aText.startsWith(QLatin1Char('(')) && aText.endsWith(QLatin1Char(')'))) {
        aNegative = true;
        aText = aText.mid(1, aText.size() - 2).trimmed();
    }
    if (aText.endsWith(QLatin1Char('%')))
        aText.chop(1);
    aText = aText.trimmed();
    if (aText.startsWith(aLocale.negativeSign()) || aText.startsWith(QLatin1Char('-'))) {
        if (aNegative)
            return QString();
        aNegative = true;
        aText.remove(0, 1);
    }
    if (!aLocale.groupSeparator().isEmpty() && aLocale.groupSeparator() != aLocale.decimalPoint())
        aText.remove(aLocale.groupSeparator());
    aText.replace(aLocale.decimalPoint(), QStringLiteral("."));
    for (const QChar c : aText)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.'))
            return QString();
    return aText;
}

} // namespace

QString kvFormatFloat(const QString& aFormat, double aValue, const QLocale& aLocale)
{
    if (std::isnan(aValue))
        return QStringLiteral("NAN");
    if (std::isinf(aValue))
        return aValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const QString plain = QString::number(std::fabs(aValue), 'f', QLocale::FloatingPointShortest);
    if (aFormat.isEmpty())
        return aLocale.toString(aValue, 'g', QLocale::FloatingPointShortest);
    return Format(aFormat, std::signbit(aValue), FromText(plain), aLocale);
}

QString kvFormatCurrency(const QString& aFormat, const Currency& aValue, const QLocale& aLocale)
{
    const qint64 raw = aValue.Raw();
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    const QString frac = QStringLiteral("%1").arg(magnitude % quint64(Currency::Scale), 4, 10, QLatin1Char('0'));
    const TDecimal value = Trimmed(QString::number(magnitude / quint64(Currency::Scale)), frac);
    if (aFormat.isEmpty())
        return Format(QStringLiteral("0.####"), raw < 0, value, aLocale);
    return Format(aFormat, raw < 0, value, aLocale);
}

std::optional<double> kvParseDisplayFloat(const QString& aText, const QLocale& aLocale)
{
    bool negative = false;
    const QString plain = Normalized(aText, aLocale, negative);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (plain.isEmpty() || !ok)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<Currency> kvParseDisplayCurrency(const QString& aText, const QLocale& aLocale)
{
    bool negative = false;
    const QString plain = Normalized(aText, aLocale, negative);
    if (plain.isEmpty())
        return std::nullopt;
    return Currency::FromString(negative ? QLatin1Char('-') + plain : plain);
}
