#include "kvAutofoilVehicle.h"

#include "kvuiDMCodeSite.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

qint32 kvRoundEven(double aValue)
{
    if (!std::isfinite(aValue))
        return 0;
    const double rounded = std::nearbyint(aValue);
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

qint32 kvRoundEvenShare(double aLength, qint32 aHundredths)
{
    if (!std::isfinite(aLength))
        return 0;
    // The shortest digits that read back as the length: "d.ddd...e+XX".
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text - 1, std::fabs(aLength), std::chars_format::scientific);
    *written.ptr = '\0';
    qint64 digits = 0;
    int places = 0; // digits after the point
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            ++places;
        }
    // The length is digits x 10^scale; the share adds two more places.
    const int scale = (*p == 'e' ? std::atoi(p + 1) : 0) - (places - 1) - 2;
    using i128 = __int128;
    i128 value = i128(digits) * aHundredths;
    if (scale > 0) {
        if (scale > 12) // far beyond any whole number an Integer holds
            return kvRoundEven(aLength * aHundredths / 100.0);
        for (int i = 0; i < scale; ++i)
            value *= 10;
    } else if (scale < 0) {
        if (scale < -30) // below a millionth of a unit
            return 0;
        i128 divisor = 1;
        for (int i = 0; i < -scale; ++i)
            divisor *= 10;
        i128 whole = value / divisor;
        const i128 twice = (value % divisor) * 2;
        if (twice > divisor || (twice == divisor && whole % 2 != 0))
            ++whole;
        value = whole;
    }
    if (value > std::numeric_limits<qint32>::max())
        return aLength < 0 ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
    return aLength < 0 ? -qint32(value) : qint32(value);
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
    return kvRoundEven(DSWindowPercent() / 100.0 * SideSqIn());
}

qint32 TkvpboVehicle::PSWindowSqIn() const
{
    return kvRoundEven(PSWindowPercent() / 100.0 * SideSqIn());
}

qint32 TkvpboVehicle::RearWindowSqIn() const
{
    return kvRoundEven(RearWindowPercent() / 100.0 * BackSqIn());
}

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
    if (style >= bsCoupe && style <= bsBox) {
        const TBodyStyleRow& row = cBodyStyles[style];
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
    for (const auto& dimension : dimensions)
        if (!(std::isfinite(dimension.Value) && dimension.Value > 0))
            return QStringLiteral("The vehicle's %1 must be greater than zero.").arg(QLatin1String(dimension.Caption));
    const struct
    {
        double Value;
        const char* Caption;
    } lengths[] = {{HoodLength(), "Hood Length"}, {RoofLength(), "Roof Length"}};
    for (const auto& length : lengths)
        if (!(std::isfinite(length.Value) && length.Value >= 0))
            return QStringLiteral("The vehicle's %1 cannot be negative.").arg(QLatin1String(length.Caption));
    return QString();
}
