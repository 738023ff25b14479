#pragma once

// The money type of the whole system: a 64-bit count of ten-thousandths.
// Sums and differences are exact; a product or quotient is computed in
// floating point and brought back to four decimals, halves to even, the
// way every stored amount is formed. It lives in the small value library,
// so that the persistence library below Quillbase can store and stream it.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <compare>
#include <optional>

class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;

    // From a count of ten-thousandths (1.2345 is 12345).
    static constexpr Currency FromRaw(qint64 aRaw)
    {
        Currency c;
        c.fRaw = aRaw;
        return c;
    }

    // From whole units (exact).
    static constexpr Currency FromUnits(qint64 aUnits) { return FromRaw(aUnits * Scale); }

    // From a floating value: scaled by 10,000 in extended precision and
    // rounded to the nearest ten-thousandth, halves to even.
    static Currency FromDouble(long double aValue)
    {
        return FromRaw(static_cast<qint64>(std::nearbyintl(aValue * static_cast<long double>(Scale))));
    }

    // Parses an invariant decimal text ("-12.5", "3", "0.0001"). More than
    // four decimals are rounded halves to even; anything else is no value.
    static std::optional<Currency> FromString(const QString& aText)
    {
        const QString t = aText.trimmed();
        if (t.isEmpty())
            return std::nullopt;
        int i = 0;
        bool negative = false;
        if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
            negative = t[0] == QLatin1Char('-');
            ++i;
        }
        qint64 whole = 0;
        bool anyDigit = false;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            whole = whole * 10 + t[i].digitValue();
            anyDigit = true;
        }
        qint64 frac = 0;
        int fracDigits = 0;
        int roundDigit = -1;
        bool stickyAfterRound = false;
        if (i < t.size() && t[i] == QLatin1Char('.')) {
            ++i;
            for (; i < t.size() && t[i].isDigit(); ++i) {
                anyDigit = true;
                const int d = t[i].digitValue();
                if (fracDigits < 4) {
                    frac = frac * 10 + d;
                    ++fracDigits;
                } else if (roundDigit < 0) {
                    roundDigit = d;
                } else if (d != 0) {
                    stickyAfterRound = true;
                }
            }
        }
        if (i != t.size() || !anyDigit)
            return std::nullopt;
        while (fracDigits < 4) {
            frac *= 10;
            ++fracDigits;
        }
        qint64 raw = whole * Scale + frac;
        if (roundDigit > 5 || (roundDigit == 5 && (stickyAfterRound || (raw % 2) != 0)))
            ++raw;
        return FromRaw(negative ? -raw : raw);
    }

    constexpr qint64 Raw() const { return fRaw; }
    long double ToLongDouble() const { return static_cast<long double>(fRaw) / Scale; }
    double ToDouble() const { return static_cast<double>(ToLongDouble()); }
    constexpr bool IsZero() const { return fRaw == 0; }

    // Invariant text with exactly four decimals: "-12.5000".
    QString ToString() const { return ToString(4); }

    // Invariant text with 0 to 4 decimals; digits beyond are cut, never
    // rounded: round first with the rule the caller needs.
    QString ToString(int aDecimals) const
    {
        aDecimals = qBound(0, aDecimals, 4);
        const qint64 a = fRaw < 0 ? -fRaw : fRaw;
        QString s = QString::number(a / Scale);
        if (aDecimals > 0) {
            const QString f = QStringLiteral("%1").arg(a % Scale, 4, 10, QLatin1Char('0'));
            s += QLatin1Char('.') + f.left(aDecimals);
        }
        return fRaw < 0 ? QLatin1Char('-') + s : s;
    }

    // The exact value brought to whole cents, a remainder of exactly half a
    // cent going to the even cent.
    constexpr Currency RoundedToCentsHalfEven() const
    {
        const qint64 step = 100;
        qint64 q = fRaw / step;
        qint64 r = fRaw % step;
        if (r < 0) {
            r += step;
            --q;
        }
        if (r > 50 || (r == 50 && (q % 2) != 0))
            ++q;
        return FromRaw(q * step);
    }

    constexpr Currency operator-() const { return FromRaw(-fRaw); }
    constexpr Currency operator+(Currency o) const { return FromRaw(fRaw + o.fRaw); }
    constexpr Currency operator-(Currency o) const { return FromRaw(fRaw - o.fRaw); }
    Currency& operator+=(Currency o)
    {
        fRaw += o.fRaw;
        return *this;
    }
    Currency& operator-=(Currency o)
    {
        fRaw -= o.fRaw;
        return *this;
    }
    constexpr Currency operator*(qint64 n) const { return FromRaw(fRaw * n); }
    // Products and quotients with a floating factor go through floating point
    // and come back as a four-decimal amount (halves to even).
    Currency operator*(long double f) const { return FromDouble(ToLongDouble() * f); }
    Currency operator*(double f) const { return *this * static_cast<long double>(f); }
    Currency operator/(long double f) const { return FromDouble(ToLongDouble() / f); }
    Currency operator/(double f) const { return *this / static_cast<long double>(f); }

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    qint64 fRaw = 0;
};

Q_DECLARE_METATYPE(Currency)
