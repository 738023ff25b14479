#include "kvAutofoilVehicle.h"

#include "kvuiDMCodeSite.h"

#include <cmath>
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
    double Hood;
    double Roof;
    qint32 DSWindow;
    qint32 PSWindow;
    qint32 RearWindow;
    TkvRivets Rivets;
    TkvCorrugation Corrugation;
    TkvCompoundCurves Curves;
};

// By TkvBodyStyle: shares of the length for hood and roof.
const TBodyStyleRow cBodyStyles[] = {
    {0.3, 0.3, 25, 25, 50, rNone, cNone, ccMedium},          // coupe
    {0.3, 0.7, 65, 65, 50, rNone, cNone, ccMedium},          // wagon
    {0.25, 0.2, 20, 20, 50, rNone, cNone, ccMedium},         // pickup
    {0.25, 0.2 * 1.5, 20, 30, 50, rNone, cNone, ccMedium},   // extended pickup
    {0.15, 0.85, 50, 50, 50, rNone, cNone, ccEasy},          // van
    {0.5, 0.95, 0, 0, 0, rSome, cSome, ccEasy},              // box
};

} // namespace

void TkvpboVehicle::UpdateDimensionsForBodyStyle()
{
    const QString method = QStringLiteral("UpdateDimensionsForBodyStyle");
    CSFlow.EnterMethod(method);
    const int style = BodyStyle();
    if (style >= bsCoupe && style <= bsBox) {
        const TBodyStyleRow& row = cBodyStyles[style];
        SetHoodLength(kvRoundEven(Length() * row.Hood));
        SetRoofLength(kvRoundEven(Length() * row.Roof));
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
