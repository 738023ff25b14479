/*
 * Turns a vehicle's outside dimensions into whole square inches of panel and window for each
 * surface. Lengths are converted to inches, multiplied and rounded once to a surface's gross area;
 * the window is a percentage of that whole number, and the panel is what remains. The same decimal
 * share rounding derives hood and roof lengths from a body style. Areas are computed afresh from
 * the stored fields on each call, so nothing has to be refreshed after a dimension changes.
 */
#include "kvAutofoilVehicle.h"

#include "kvuiDMCodeSite.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

qint32 kvRoundEven(double aValue)
{
    // NaN and infinities count as no area. The limits below are tested before the cast, because
    // converting an out-of-range double to an integer is undefined.
    if (!std::isfinite(aValue))
        return 0;
    // nearbyint follows the current floating-point rounding mode; halves go to even under the
    // default one.
    const double rounded = std::nearbyint(aValue);
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

namespace {

using i128 = __int128;

// A finite double as the decimal it reads as: the shortest digits that read
// back as it, Digits x 10^Exponent, of its magnitude.
struct TDecimal
{
    qint64 Digits = 0;
    int Exponent = 0;
};

// Reads the digits back from the shortest scientific text and drops the sign, which the caller
// keeps. 5770 is written 5.77e+03, giving Digits 577 and Exponent 3 - 2 = 1.
TDecimal DecimalOf(double aValue)
{
    char text[64]; // "d.ddddddddddddddddde-XXX"
    // One byte is held back for the terminator that atoi needs.
    const auto written = std::to_chars(text, text + sizeof text - 1, std::fabs(aValue), std::chars_format::scientific);
    *written.ptr = '\0';
    TDecimal decimal;
    int places = 0; // digits written, the first before the point
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') {
            decimal.Digits = decimal.Digits * 10 + (*p - '0');
            ++places;
        }
    decimal.Exponent = (*p == 'e' ? std::atoi(p + 1) : 0) - (places - 1);
    return decimal;
}

} // namespace

qint32 kvRoundEvenShare(double aValue, double aPercent)
{
    if (!std::isfinite(aValue) || !std::isfinite(aPercent))
        return 0;
    const bool negative = (aValue < 0) != (aPercent < 0);
    const qint32 most = std::numeric_limits<qint32>::max();
    // Saturates at the ends of qint32 and puts the sign back; rounding on the magnitude treats
    // both signs alike.
    const auto clamped = [&](i128 aMagnitude) {
        if (aMagnitude > most)
            return negative ? std::numeric_limits<qint32>::min() : most;
        return negative ? -qint32(aMagnitude) : qint32(aMagnitude);
    };
    const TDecimal value = DecimalOf(aValue);
    const TDecimal percent = DecimalOf(aPercent);
    // Seventeen digits each: the product stays below 10^34, well inside 128
    // bits. The percent takes two places more.
    i128 product = i128(value.Digits) * percent.Digits;
    // The 2 divides by 100. For 35 % of 5,770 the product is 577 x 35 = 20195 and the scale 1 + 0
    // - 2 = -1, so the share is 2019.5.
    const int scale = value.Exponent + percent.Exponent - 2;
    if (product == 0)
        return 0;
    if (scale >= 0) {
        for (int i = 0; i < scale; ++i) {
            // Leaving here also keeps the repeated multiplication within 128 bits when the
            // exponent is huge.
            if (product > most) // no need to go on: it is out of range already
                return clamped(product);
            product *= 10;
        }
        return clamped(product);
    }
    if (scale < -34) // the product is below a tenth
        return 0;
    i128 divisor = 1;
    for (int i = 0; i < -scale; ++i)
        divisor *= 10;
    i128 whole = product / divisor;
    // Comparing twice the remainder with the divisor finds the half exactly: 20195 / 10 leaves 5,
    // twice that equals 10, and the odd 2019 goes up to 2020.
    const i128 twice = (product % divisor) * 2;
    if (twice > divisor || (twice == divisor && whole % 2 != 0))
        ++whole;
    return clamped(whole);
}

TkvpboVehicle::TkvpboVehicle(const TClassMetadata* aClass)
    : TkvpboCustom(aClass)
{
}

void TkvpboVehicle::InitializeDefaults()
{
    TkvpboCustom::InitializeDefaults();
    SetUnits(euInches);
    SetHeight(50);
    SetWidth(80);
    SetLength(150);
    SetHoodLength(0);
    SetRoofLength(0);
    SetBodyStyle(bsNone);
    SetDSWindowPercent(0);
    SetPSWindowPercent(0);
    SetRearWindowPercent(0);
    SetRivets(rNone);
    SetCorrugation(cNone);
    SetCompoundCurves(ccEasy);
}

double TkvpboVehicle::Inches(double aValue) const
{
    return QLConvertDistance(aValue, Units(), euInches);
}

qint32 TkvpboVehicle::SideSqIn() const
{
    return kvRoundEven(Inches(Length()) * Inches(Height()));
}

qint32 TkvpboVehicle::BackSqIn() const
{
    return kvRoundEven(Inches(Width()) * Inches(Height()));
}

qint32 TkvpboVehicle::DSWindowSqIn() const
{
    return kvRoundEvenShare(SideSqIn(), DSWindowPercent());
}

qint32 TkvpboVehicle::PSWindowSqIn() const
{
    return kvRoundEvenShare(SideSqIn(), PSWindowPercent());
}

qint32 TkvpboVehicle::RearWindowSqIn() const
{
    return kvRoundEvenShare(BackSqIn(), RearWindowPercent());
}

// Subtracting the rounded window keeps panel plus window equal to the side: 11,592 with a 20 %
// window is 2,318 and 9,274.
qint32 TkvpboVehicle::DSPanelSqIn() const
{
    return SideSqIn() - DSWindowSqIn();
}

qint32 TkvpboVehicle::PSPanelSqIn() const
{
    return SideSqIn() - PSWindowSqIn();
}

qint32 TkvpboVehicle::RearPanelSqIn() const
{
    return BackSqIn() - RearWindowSqIn();
}

qint32 TkvpboVehicle::HoodSqIn() const
{
    return kvRoundEven(Inches(Width()) * Inches(HoodLength()));
}

qint32 TkvpboVehicle::RoofSqIn() const
{
    return kvRoundEven(Inches(Width()) * Inches(RoofLength()));
}

namespace {

struct TBodyStyleRow
{
    qint32 Hood; // hundredths of the length
    qint32 Roof;
    qint32 DSWindow;
    qint32 PSWindow;
    qint32 RearWindow;
    TkvRivets Rivets;
    TkvCorrugation Corrugation;
    TkvCompoundCurves Curves;
};

// By TkvBodyStyle: shares of the length for hood and roof, in hundredths,
// so that a product that is a half in decimal is a half here too.
const TBodyStyleRow cBodyStyles[] = {
    {30, 30, 25, 25, 50, rNone, cNone, ccMedium},          // coupe
    {30, 70, 65, 65, 50, rNone, cNone, ccMedium},          // wagon
    {25, 20, 20, 20, 50, rNone, cNone, ccMedium},          // pickup
    {25, 20 * 3 / 2, 20, 30, 50, rNone, cNone, ccMedium},  // extended pickup: the pickup's roof x 1.5
    {15, 85, 50, 50, 50, rNone, cNone, ccEasy},            // van
    {50, 95, 0, 0, 0, rSome, cSome, ccEasy},               // box
};

} // namespace

void TkvpboVehicle::UpdateDimensionsForBodyStyle()
{
    const QString method = QStringLiteral("UpdateDimensionsForBodyStyle");
    CSFlow.EnterMethod(method);
    const int style = BodyStyle();
    // The style indexes the table directly, so rows must match the enum's values, and a new style
    // needs both a row and a wider range here. Outside the range, all fields stay as they are.
    if (style >= bsCoupe && style <= bsBox) {
        const TBodyStyleRow& row = cBodyStyles[style];
        // Taken in the vehicle's own unit without conversion, and rounded to whole units: a wagon
        // 170 long gets a hood of 51 and a roof of 119. Values entered earlier are overwritten.
        SetHoodLength(kvRoundEvenShare(Length(), row.Hood));
        SetRoofLength(kvRoundEvenShare(Length(), row.Roof));
        SetDSWindowPercent(row.DSWindow);
        SetPSWindowPercent(row.PSWindow);
        SetRearWindowPercent(row.RearWindow);
        SetRivets(row.Rivets);
        SetCorrugation(row.Corrugation);
        SetCompoundCurves(row.Curves);
    }
    CSFlow.ExitMethod(method);
}

QString TkvpboVehicle::DimensionProblem() const
{
    const struct
    {
        double Value;
        const char* Caption;
    } dimensions[] = {{Length(), "Length"}, {Height(), "Height"}, {Width(), "Width"}};
    // Stated as a negated condition so that NaN is reported too.
    for (const auto& dimension : dimensions)
        if (!(std::isfinite(dimension.Value) && dimension.Value > 0))
            return QStringLiteral("The vehicle's %1 must be greater than zero.").arg(QLatin1String(dimension.Caption));
    const struct
    {
        double Value;
        const char* Caption;
    } lengths[] = {{HoodLength(), "Hood Length"}, {RoofLength(), "Roof Length"}};
    // Zero is allowed here, unlike above: it means a surface without area, as in the defaults.
    for (const auto& length : lengths)
        if (!(std::isfinite(length.Value) && length.Value >= 0))
            return QStringLiteral("The vehicle's %1 cannot be negative.").arg(QLatin1String(length.Caption));
    return QString();
}
