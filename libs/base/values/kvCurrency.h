#pragma once

// The money type of the whole system: a 64-bit count of ten-thousandths.
// Sums and differences are exact. A product or quotient with a floating
// factor is worked out from the exact values (the factor's exact binary
// value times the exact ten-thousandths) and rounded once to four decimals,
// halves to even. A value the type cannot hold (NaN, an infinity, beyond
// +-922337203685477.5807, a text that is not an amount) raises
// EkvCurrencyError; nothing wraps. It lives in the small value library, so
// that the persistence library below Quillbase can store and stream it.

#include "kvError.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <limits>
#include <optional>

// A value that no amount can hold, or arithmetic whose result no amount can
// hold. Message() says which value and why.
class EkvCurrencyError : public EkvError
{
public:
    using EkvError::EkvError;
    ~EkvCurrencyError() override;
};

class Currency
{
public:
    static constexpr qint64 Scale = 10000;
    // The range is symmetric, so that every amount can be negated.
    static constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
    static constexpr qint64 MinRaw = -MaxRaw;

    constexpr Currency() = default;

    // From a count of ten-thousandths (1.2345 is 12345).
    static constexpr Currency FromRaw(qint64 aRaw)
    {
        if (aRaw < MinRaw)
            OutOfRange();
        Currency c;
        c.fRaw = aRaw;
        return c;
    }
    static constexpr Currency Max() { return FromRaw(MaxRaw); }
    static constexpr Currency Min() { return FromRaw(MinRaw); }

    // From whole units (exact).
    static Currency FromUnits(qint64 aUnits) { return FromRaw(CheckedMul(aUnits, Scale)); }

    // From a floating value: its exact value rounded to the nearest
    // ten-thousandth, halves to even.
    static Currency FromDouble(long double aValue);

    // Parses an invariant decimal text of ASCII digits ("-12.5", "3",
    // "0.0001", "+7"). More than four decimals are rounded halves to even.
    // Parse raises EkvCurrencyError for a text that is not an amount or
    // that no amount can hold; FromString answers no value for both.
    static Currency Parse(const QString& aText);
    static std::optional<Currency> FromString(const QString& aText);

    constexpr qint64 Raw() const { return fRaw; }
    long double ToLongDouble() const { return static_cast<long double>(fRaw) / Scale; }
    double ToDouble() const { return static_cast<double>(ToLongDouble()); }
    constexpr bool IsZero() const { return fRaw == 0; }

    // Invariant text with exactly four decimals: "-12.5000".
    QString ToString() const { return ToString(4); }

    // Invariant text with 0 to 4 decimals; digits beyond are cut, never
    // rounded: round first with the rule the caller needs.
    QString ToString(int aDecimals) const;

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

    // The exact value brought to whole cents, a remainder of exactly half a
    // cent going away from zero (-0.005 gives -0.01).
    constexpr Currency RoundedToCentsHalfAwayFromZero() const
    {
        const qint64 step = 100;
        qint64 q = fRaw / step;
        const qint64 r = fRaw % step;
        if (r >= 50)
            ++q;
        else if (r <= -50)
            --q;
        return FromRaw(q * step);
    }

    // This amount x aNumerator / aDenominator (aDenominator > 0), computed
    // exactly and rounded once, halves to even: to four decimals, or to
    // whole cents.
    Currency MulDiv(qint64 aNumerator, qint64 aDenominator) const;
    Currency MulDivToCents(qint64 aNumerator, qint64 aDenominator) const;
    // aPercent percent of this amount (aPercent / 100 x amount), from the
    // exact binary value of aPercent, rounded once to four decimals, halves
    // to even.
    Currency Percent(long double aPercent) const;

    constexpr Currency operator-() const { return FromRaw(-fRaw); }
    constexpr Currency operator+(Currency o) const { return FromRaw(CheckedAdd(fRaw, o.fRaw)); }
    constexpr Currency operator-(Currency o) const { return FromRaw(CheckedSub(fRaw, o.fRaw)); }
    constexpr Currency& operator+=(Currency o) { return *this = *this + o; }
    constexpr Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr Currency operator*(qint64 n) const { return FromRaw(CheckedMul(fRaw, n)); }
    // Products and quotients with a floating factor: rounded once from the
    // exact values. A NaN or infinite factor and a division by zero raise.
    Currency operator*(long double f) const;
    Currency operator*(double f) const { return *this * static_cast<long double>(f); }
    Currency operator/(long double f) const;
    Currency operator/(double f) const { return *this / static_cast<long double>(f); }

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    [[noreturn]] static void OutOfRange();

    static constexpr qint64 CheckedAdd(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_add_overflow(a, b, &r))
            OutOfRange();
        return r;
    }
    static constexpr qint64 CheckedSub(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            OutOfRange();
        return r;
    }
    static constexpr qint64 CheckedMul(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            OutOfRange();
        return r;
    }

    qint64 fRaw = 0;
};

Q_DECLARE_METATYPE(Currency)
