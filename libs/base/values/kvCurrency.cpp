#include "kvCurrency.h"

#include <QCoreApplication>

#include <cfloat>
#include <cmath>
#include <cstring>

EkvCurrencyError::~EkvCurrencyError() = default;

namespace {

using u128 = unsigned __int128;

const char* const kLargestAmount = "922337203685477.5807";

QString Tr(const char* aText)
{
    return QCoreApplication::translate("Currency", aText);
}

[[noreturn]] void Refuse(const QString& aMessage)
{
    throw EkvCurrencyError(aMessage);
}

[[noreturn]] void ResultOutOfRange()
{
    Refuse(Tr("The result is beyond the largest amount, %1.").arg(QLatin1String(kLargestAmount)));
}

int BitLength(u128 aValue)
{
    const quint64 high = static_cast<quint64>(aValue >> 64);
    if (high != 0)
        return 128 - __builtin_clzll(high);
    const quint64 low = static_cast<quint64>(aValue);
    return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// A finite floating value as its exact binary form: +-Mantissa x 2^Exponent,
// the mantissa odd (or 0).
struct TBinary
{
    bool Negative = false;
    quint64 Mantissa = 0;
    int Exponent = 0;
};

TBinary Decompose(long double aValue)
{
    TBinary b;
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    // The x87 extended format: a 64-bit mantissa with its leading bit
    // written out, then the sign and a 15-bit biased exponent.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &aValue, sizeof bytes);
    quint16 signAndExponent = 0;
    std::memcpy(&b.Mantissa, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    b.Negative = (signAndExponent & 0x8000) != 0;
    const int biased = signAndExponent & 0x7FFF;
    b.Exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
#else
    static_assert(LDBL_MANT_DIG <= 64, "the mantissa of a long double must fit in 64 bits");
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(aValue), &exponent);
    b.Negative = std::signbit(aValue);
    b.Mantissa = static_cast<quint64>(std::ldexp(fraction, 64));
    b.Exponent = exponent - 64;
#endif
    if (b.Mantissa != 0) {
        const int zeros = __builtin_ctzll(b.Mantissa);
        b.Mantissa >>= zeros;
        b.Exponent += zeros;
    }
    return b;
}

// aNum x 2^aShift / aDen rounded to a whole number, halves to even, with
// the sign aNegative, as a count of ten-thousandths. aNum < 2^127 and
// aDen >= 1; with a positive shift aDen < 2^64 as well. A result beyond
// the range of an amount raises.
qint64 RoundedQuotient(bool aNegative, u128 aNum, int aShift, u128 aDen)
{
    if (aNum == 0)
        return 0;
    u128 q = 0;
    u128 r = 0;
    bool roundUp = false;
    if (aShift > 0) {
        // aNum x 2^aShift >= 2^127 over less than 2^64 is beyond any amount.
        if (BitLength(aNum) + aShift > 127)
            ResultOutOfRange();
        aNum <<= aShift;
        aShift = 0;
    }
    if (aShift < 0 && aDen == 1) {
        const int t = -aShift;
        if (t >= 128)
            return 0; // below half a ten-thousandth
        q = aNum >> t;
        const u128 rest = aNum & ((u128(1) << t) - 1);
        const u128 half = u128(1) << (t - 1);
        roundUp = rest > half || (rest == half && (q & 1) != 0);
    } else {
        if (aShift < 0) {
            const int t = -aShift;
            if (BitLength(aDen) + t > 128)
                return 0; // the divisor is more than twice the dividend
            aDen <<= t;
        }
        if ((aNum >> 64) == 0 && (aDen >> 64) == 0) {
            const quint64 n = static_cast<quint64>(aNum);
            const quint64 d = static_cast<quint64>(aDen);
            q = n / d;
            r = n % d;
        } else {
            q = aNum / aDen;
            r = aNum % aDen;
        }
        const u128 rest = aDen - r;
        roundUp = r > rest || (r == rest && (q & 1) != 0);
    }
    if (roundUp)
        ++q;
    if (q > static_cast<u128>(Currency::MaxRaw))
        ResultOutOfRange();
    const qint64 magnitude = static_cast<qint64>(q);
    return aNegative ? -magnitude : magnitude;
}

u128 Magnitude(qint64 aValue)
{
    const quint64 bits = static_cast<quint64>(aValue);
    return u128(aValue < 0 ? quint64(0) - bits : bits);
}

void CheckFactor(long double aFactor)
{
    if (!std::isfinite(aFactor))
        Refuse(Tr("An amount cannot be multiplied or divided by %1.")
                   .arg(std::isnan(aFactor) ? QStringLiteral("NaN") : QStringLiteral("infinity")));
}

enum class TParseResult { Ok, NotAnAmount, OutOfRange };

TParseResult ParseAmount(const QString& aText, qint64& aRaw)
{
    const QString t = aText.trimmed();
    const qsizetype n = t.size();
    auto digitAt = [&t](qsizetype i) -> int {
        const char16_t c = t[i].unicode();
        return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
    };
    qsizetype i = 0;
    bool negative = false;
    if (n > 0 && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    constexpr quint64 maxWhole = quint64(Currency::MaxRaw / Currency::Scale);
    quint64 whole = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    for (int d; i < n && (d = digitAt(i)) >= 0; ++i) {
        anyDigit = true;
        if (!tooLarge) {
            whole = whole * 10 + quint64(d);
            tooLarge = whole > maxWhole;
        }
    }
    quint64 frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    bool stickyAfterRound = false;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        for (int d; i < n && (d = digitAt(i)) >= 0; ++i) {
            anyDigit = true;
            if (fracDigits < 4) {
                frac = frac * 10 + quint64(d);
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                stickyAfterRound = true;
            }
        }
    }
    if (i != n || !anyDigit)
        return TParseResult::NotAnAmount;
    if (tooLarge)
        return TParseResult::OutOfRange;
    for (; fracDigits < 4; ++fracDigits)
        frac *= 10;
    quint64 raw = whole * quint64(Currency::Scale) + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (stickyAfterRound || (raw % 2) != 0)))
        ++raw;
    if (raw > quint64(Currency::MaxRaw))
        return TParseResult::OutOfRange;
    aRaw = negative ? -qint64(raw) : qint64(raw);
    return TParseResult::Ok;
}

} // namespace

void Currency::OutOfRange()
{
    ResultOutOfRange();
}

Currency Currency::FromDouble(long double aValue)
{
    if (std::isnan(aValue))
        Refuse(Tr("A value that is not a number cannot be an amount."));
    if (std::isinf(aValue))
        Refuse(Tr("An infinite value cannot be an amount."));
    const TBinary b = Decompose(aValue);
    try {
        return FromRaw(RoundedQuotient(b.Negative, u128(b.Mantissa) * Scale, b.Exponent, 1));
    } catch (const EkvCurrencyError&) {
        Refuse(Tr("%1 is beyond the largest amount, %2.")
                   .arg(QString::number(static_cast<double>(aValue), 'g', 17), QLatin1String(kLargestAmount)));
    }
}

Currency Currency::Parse(const QString& aText)
{
    qint64 raw = 0;
    switch (ParseAmount(aText, raw)) {
    case TParseResult::Ok:
        return FromRaw(raw);
    case TParseResult::OutOfRange:
        Refuse(Tr("\"%1\" is beyond the largest amount, %2.").arg(aText, QLatin1String(kLargestAmount)));
    case TParseResult::NotAnAmount:
        break;
    }
    Refuse(Tr("\"%1\" is not an amount.").arg(aText));
}

std::optional<Currency> Currency::FromString(const QString& aText)
{
    qint64 raw = 0;
    if (ParseAmount(aText, raw) != TParseResult::Ok)
        return std::nullopt;
    return FromRaw(raw);
}

QString Currency::ToString(int aDecimals) const
{
    aDecimals = qBound(0, aDecimals, 4);
    const quint64 a = fRaw < 0 ? quint64(0) - quint64(fRaw) : quint64(fRaw);
    // Written from the right into a buffer: every amount of a document
    // stored or streamed passes here.
    char text[32];
    char* const end = text + sizeof text;
    char* p = end;
    if (aDecimals > 0) {
        char fraction[4];
        quint64 f = a % quint64(Scale);
        for (int i = 3; i >= 0; --i) {
            fraction[i] = char('0' + f % 10);
            f /= 10;
        }
        p -= aDecimals;
        std::memcpy(p, fraction, size_t(aDecimals));
        *--p = '.';
    }
    quint64 whole = a / quint64(Scale);
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (fRaw < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

namespace {

// aRaw x aNumerator / (aDenominator x aStep) rounded once, halves to even,
// as a count of steps.
qint64 RatioInSteps(qint64 aRaw, qint64 aNumerator, qint64 aDenominator, qint64 aStep)
{
    if (aDenominator == 0)
        Refuse(Tr("An amount cannot be divided by zero."));
    const bool negative = ((aRaw < 0) != (aNumerator < 0)) != (aDenominator < 0);
    return RoundedQuotient(negative, Magnitude(aRaw) * Magnitude(aNumerator), 0, Magnitude(aDenominator) * aStep);
}

} // namespace

Currency Currency::MulDiv(qint64 aNumerator, qint64 aDenominator) const
{
    return FromRaw(RatioInSteps(fRaw, aNumerator, aDenominator, 1));
}

Currency Currency::MulDivToCents(qint64 aNumerator, qint64 aDenominator) const
{
    return FromRaw(CheckedMul(RatioInSteps(fRaw, aNumerator, aDenominator, 100), 100));
}

Currency Currency::Percent(long double aPercent) const
{
    CheckFactor(aPercent);
    const TBinary b = Decompose(aPercent);
    return FromRaw(RoundedQuotient((fRaw < 0) != b.Negative, Magnitude(fRaw) * b.Mantissa, b.Exponent, 100));
}

Currency Currency::operator*(long double f) const
{
    CheckFactor(f);
    const TBinary b = Decompose(f);
    return FromRaw(RoundedQuotient((fRaw < 0) != b.Negative, Magnitude(fRaw) * b.Mantissa, b.Exponent, 1));
}

Currency Currency::operator/(long double f) const
{
    CheckFactor(f);
    if (f == 0)
        Refuse(Tr("An amount cannot be divided by zero."));
    const TBinary b = Decompose(f);
    return FromRaw(RoundedQuotient((fRaw < 0) != b.Negative, Magnitude(fRaw), -b.Exponent, b.Mantissa));
}
