/*
 * Prices and times a line of sandblasted signs. The stored material IDs are passed to a set of
 * wrappers, through which the material rates are read, while the time rates come from the
 * plug-in's settings. Amounts and minutes build on three areas derived from one another: one face
 * of all signs, that area times the sides, and the leafed share of the result. Two overrides sum
 * the amounts and the minutes in place of the base class's figures. The functions at the end load
 * the model XML from a Qt resource and register the factories that create the classes.
 */
#include "kvGritcarveModel.h"

#include "PersistentModel.h"
#include "kvAssert.h"
#include "kvPluginMaterials.h"
#include "kvUnits.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// NaN and infinity fail as well as zero and negatives. Callers test !Positive(x), which catches
// NaN where x <= 0 would let it through.
bool Positive(double aValue)
{
    return std::isfinite(aValue) && aValue > 0;
}

// Coats below none count as none.
double Coats(qint32 aCoats)
{
    return std::max(aCoats, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// TkvpboGritcarveSettings

TkvpboGritcarveSettings::TkvpboGritcarveSettings(const TClassMetadata* aClass)
    : TkvpboVinylPluginSettings(aClass)
{
}

void TkvpboGritcarveSettings::InitializeDefaults()
{
    // The base goes first so that the values below have the last word. The two 4x8 figures are
    // minutes for a whole sheet of SheetSquareInches, and the leaf figure is minutes for
    // CapitalMSqIn.
    TkvpboVinylPluginSettings::InitializeDefaults();
    SetPaintTime4x8Minutes(17);
    SetSizeAndLeaf_8In_CapitalM_InMinutes(15);
    SetDefPrimerID(QString());
    SetDefBackgroundPaintID(QString());
    SetDefDecorativePaintID(QString());
    SetDefLeafID(QString());
    SetDefSizeID(QString());
    SetDefMaskID(QString());
    SetBlastingMin4x8Sign(90);
}

// ---------------------------------------------------------------------------
// TkvpboGritcarveLineItem

TkvpboGritcarveLineItem::TkvpboGritcarveLineItem(const TClassMetadata* aClass)
    : TkvpboPluginLineItem(aClass)
    , fWrappers({
          {"TkvpboTwoDimensionalItem", "Substrates_AcctLink"},
          {"TkvpboTwoDimensionalItem", "83A0F0D33ED04A63AE0A1FBAE0D86799"},
          {"TkvpboLiquidItem", "Paints"},
          {"TkvpboLiquidItem", "Paints"},
          {"TkvpboLiquidItem", "Paints"},
          {"TkvpboTwoDimensionalItem", "AD02C3F3E6934A8D932A38675E8DDBAF"},
          {"TkvpboTwoDimensionalItem", "TransferTapes"},
          {"TkvpboLiquidItem", "Paints"},
      })
{
}

void TkvpboGritcarveLineItem::InitializeDefaults()
{
    // The 1 x 1 in size set below passes SizeProblem, so a new sign already has a face to price.
    TkvpboPluginLineItem::InitializeDefaults();
    SetSides(1);
    SetWidth(1);
    SetHeight(1);
    SetUnits(euInches);
    SetPrepTime(60);
    SetPrepTimeUnits(euMinutes);
    SetLeafCoverage(0);
    SetDetailLevel(sbdlAverage);
    SetBGCoats(1);
    SetPrimerCoats(1);
    SetDecorativeCoats(1);
}

TkvpboPluginSettingsClass TkvpboGritcarveLineItem::PluginSettingsClass() const
{
    // This is the name GritcarveModelRegister gives the settings factory. SBSettings relies on the
    // two agreeing, since it casts the settings to that class.
    return QStringLiteral("TkvpboGritcarveSettings");
}

TkvpboGritcarveSettings* TkvpboGritcarveLineItem::SBSettings()
{
    auto* settings = dynamic_cast<TkvpboGritcarveSettings*>(Settings());
    // Callers use the result without a null check, so settings of another class have to be stopped
    // here.
    kvAssert(settings != nullptr, QStringLiteral("Assertion failure"));
    return settings;
}

TkvSandblastPaintDetailLevel TkvpboGritcarveLineItem::DetailLevel() const
{
    // A level stored outside the five is read as the nearest one.
    return TkvSandblastPaintDetailLevel(std::clamp(fDetailLevelAttr->AsInteger(), int(sbdlSimple),
                                                   int(sbdlVeryComplicated)));
}

int TkvpboGritcarveLineItem::DetailFactor() const
{
    // Relies on the levels being numbered from 0 without gaps: average is 3 x 1 + 5 = 8.
    // DetailLevel clamps first, so a stored 9 counts as 4 and gives 17.
    return 3 * DetailLevel() + 5;
}

TkvpboListMember* TkvpboGritcarveLineItem::Wrapper(TWrapper aWhich)
{
    return fWrappers.Wrapper(aWhich);
}

TkvpboTwoDimensionalItem* TkvpboGritcarveLineItem::Substrate()
{
    // The static casts in these accessors depend on the constructor's list: its entries stand in
    // TWrapper order, with the sheet class for substrate, mask, leaf and tape and the liquid class
    // for the rest. Reordering either one alone would cast to the wrong class.
    return static_cast<TkvpboTwoDimensionalItem*>(Wrapper(wSubstrate));
}
TkvpboTwoDimensionalItem* TkvpboGritcarveLineItem::SandblastMask()
{
    return static_cast<TkvpboTwoDimensionalItem*>(Wrapper(wMask));
}
TkvpboLiquidItem* TkvpboGritcarveLineItem::Primer()
{
    return static_cast<TkvpboLiquidItem*>(Wrapper(wPrimer));
}
TkvpboLiquidItem* TkvpboGritcarveLineItem::BGPaint()
{
    return static_cast<TkvpboLiquidItem*>(Wrapper(wBGPaint));
}
TkvpboLiquidItem* TkvpboGritcarveLineItem::DecorativePaint()
{
    return static_cast<TkvpboLiquidItem*>(Wrapper(wDecorative));
}
TkvpboTwoDimensionalItem* TkvpboGritcarveLineItem::Leaf()
{
    return static_cast<TkvpboTwoDimensionalItem*>(Wrapper(wLeaf));
}
TkvpboTwoDimensionalItem* TkvpboGritcarveLineItem::TransferTape()
{
    return static_cast<TkvpboTwoDimensionalItem*>(Wrapper(wTape));
}
TkvpboLiquidItem* TkvpboGritcarveLineItem::Size()
{
    return static_cast<TkvpboLiquidItem*>(Wrapper(wSize));
}

QString TkvpboGritcarveLineItem::StoredID(TWrapper aWhich) const
{
    // With no default label, a compiler can warn when a new TWrapper value has no case here.
    // wCount is listed just to complete the switch.
    switch (aWhich) {
    case wSubstrate:
        return SubstrateID();
    case wMask:
        return SandblastMaskID();
    case wPrimer:
        return PrimerID();
    case wBGPaint:
        return BGPaintID();
    case wDecorative:
        return DecorativePaintID();
    case wLeaf:
        return LeafID();
    case wTape:
        return TransferTapeID();
    case wSize:
        return SizeID();
    case wCount:
        break;
    }
    return QString();
}

bool TkvpboGritcarveLineItem::Chosen(TWrapper aWhich)
{
    // The wrapper set is given the ID now stored on the line, so clearing an ID makes its material
    // unchosen.
    return fWrappers.Chosen(aWhich, StoredID(aWhich));
}

bool TkvpboGritcarveLineItem::SubstrateChosen()
{
    return Chosen(wSubstrate);
}
bool TkvpboGritcarveLineItem::SandblastMaskChosen()
{
    return Chosen(wMask);
}
bool TkvpboGritcarveLineItem::PrimerChosen()
{
    return Chosen(wPrimer);
}
bool TkvpboGritcarveLineItem::BGPaintChosen()
{
    return Chosen(wBGPaint);
}
bool TkvpboGritcarveLineItem::DecorativePaintChosen()
{
    return Chosen(wDecorative);
}
bool TkvpboGritcarveLineItem::LeafChosen()
{
    return Chosen(wLeaf);
}
bool TkvpboGritcarveLineItem::TransferTapeChosen()
{
    return Chosen(wTape);
}
bool TkvpboGritcarveLineItem::SizeChosen()
{
    return Chosen(wSize);
}

void TkvpboGritcarveLineItem::UpdateHarnessedItems()
{
    TkvpboPluginLineItem::UpdateHarnessedItems();
    // Substrate, mask, primer, background, decorative, leaf, tape, size.
    QStringList ids;
    // The list is built by index, so it follows TWrapper order, as the wrappers in the constructor
    // do. A new material needs its enum value, its constructor entry and its StoredID case at
    // matching places.
    for (int i = 0; i < wCount; ++i)
        ids << StoredID(TWrapper(i));
    fWrappers.Point(ids);
}

// ---- areas

QString TkvpboGritcarveLineItem::SizeProblem() const
{
    if (!Positive(Width()) || !Positive(Height()))
        return QStringLiteral("The width and height of a sign must be greater than zero.");
    return QString();
}

double TkvpboGritcarveLineItem::SqInOf(double aWidth, double aHeight) const
{
    // Both sides are converted before they are multiplied, so no area unit is needed: 4 ft x 5 ft
    // is 48 x 60 = 2880 sq in.
    return QLConvertDistance(aWidth, Units(), euInches) * QLConvertDistance(aHeight, Units(), euInches);
}

// The quantity is already included, so callers must not multiply by it again. Three 12 x 12 in
// signs give 432 sq in.
double TkvpboGritcarveLineItem::FaceArea()
{
    if (!SizeProblem().isEmpty())
        return 0;
    return SqInOf(Width(), Height()) * Quantity();
}

double TkvpboGritcarveLineItem::DecoratedArea()
{
    // Negative sides count as none. Three two-sided 12 x 12 in signs give 2 x 432 = 864 sq in.
    return std::max(Sides(), 0) * FaceArea();
}

double TkvpboGritcarveLineItem::LeafArea()
{
    // Coverage outside 0 to 100 is pulled to the nearer end. Dividing by 100.0 rather than 100
    // keeps the fraction, which integer division would drop to 0 for 50 percent.
    return std::clamp(LeafCoverage(), 0, 100) / 100.0 * DecoratedArea();
}

// ---- money

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::AreaAmount(TWrapper aWhich, double aSqIn,
                                                                           double aTimes)
{
    // An unchosen material yields a zero amount, which lets Calc_Materials add all of them without
    // checks.
    if (!Chosen(aWhich))
        return {};
    auto* wrapper = Wrapper(aWhich);
    double costPer;
    double totalPer;
    // The wrapper's class decides how the rate is read: a liquid by its coverage, a sheet by its
    // size.
    if (auto* liquid = dynamic_cast<TkvpboLiquidItem*>(wrapper)) {
        costPer = liquid->CostPer(euSqInches);
        totalPer = liquid->TotalPer(euSqInches);
    } else {
        auto* sheet = static_cast<TkvpboTwoDimensionalItem*>(wrapper);
        costPer = sheet->CostPer(euSqInches);
        totalPer = sheet->TotalPer(euSqInches);
    }
    // A member without a size or coverage has no rate to price with.
    const auto amount = [&](double aPer) {
        // The area and its multiplier are combined before the amount is formed, so rounding
        // happens once: 4608 sq in x 2 at 0.001 gives 9.216. A rate that is not finite becomes a
        // zero amount and stays out of the totals.
        return std::isfinite(aPer) ? kvAreaAmount(aSqIn * aTimes, aPer) : Currency();
    };
    return {amount(costPer), amount(totalPer)};
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::SubstrateAmount()
{
    return AreaAmount(wSubstrate, FaceArea());
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::SandblastMaskAmount()
{
    // The mask is priced on one face of every sign, its cost on the same
    // area as its sale price. FaceArea already holds the quantity: the cost
    // is not multiplied by the sides or by the quantity again, which would
    // count the quantity twice and leave cost and price on different areas.
    return AreaAmount(wMask, FaceArea());
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::TransferTapeAmount()
{
    // Tape goes on the decorated faces, so unlike the mask its amount grows with the sides.
    return AreaAmount(wTape, DecoratedArea());
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::PrimerAmount()
{
    // Primer and background paint cover both faces whatever the sides.
    return AreaAmount(wPrimer, FaceArea(), 2 * Coats(PrimerCoats()));
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::DecorativePaintAmount()
{
    return AreaAmount(wDecorative, DecoratedArea(), Coats(DecorativeCoats()));
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::BGPaintAmount()
{
    return AreaAmount(wBGPaint, FaceArea(), 2 * Coats(BGCoats()));
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::SizeAmount()
{
    // Size is priced by its own ID and the leafed area. Whether a leaf is chosen plays no part
    // here.
    return AreaAmount(wSize, LeafArea());
}

TkvpboGritcarveLineItem::TMaterialAmount TkvpboGritcarveLineItem::LeafAmount()
{
    return AreaAmount(wLeaf, LeafArea());
}

void TkvpboGritcarveLineItem::Calc_Materials(Currency& aCost, Currency& aTotal)
{
    TkvpboPluginLineItem::Calc_Materials(aCost, aTotal);
    // The base's results are dropped before summing, otherwise they would be added to the sign's
    // own materials.
    aCost = Currency();
    aTotal = Currency();
    for (const TMaterialAmount& amount : {SubstrateAmount(), SandblastMaskAmount(), TransferTapeAmount(),
                                          PrimerAmount(), DecorativePaintAmount(), BGPaintAmount(), SizeAmount(),
                                          LeafAmount()}) {
        aCost += amount.Cost;
        aTotal += amount.Total;
    }
}

// ---- minutes

double TkvpboGritcarveLineItem::MaskWeedingMinutes()
{
    if (!SandblastMaskChosen())
        return 0;
    // WeedMinutes is the time for a full sheet of 4608 sq in, scaled to the area: at 20 minutes,
    // 2880 sq in takes 12.5.
    return DecoratedArea() * SBSettings()->WeedMinutes() / TkvpboVinylPluginSettings::SheetSquareInches;
}

double TkvpboGritcarveLineItem::MaskingMinutes()
{
    // This step is laying the transfer tape, so it hangs on the tape and not on the sandblast
    // mask.
    if (!TransferTapeChosen())
        return 0;
    return DecoratedArea() * SBSettings()->MaskMinutes() / TkvpboVinylPluginSettings::SheetSquareInches;
}

double TkvpboGritcarveLineItem::MaskApplicationMinutes()
{
    if (!SandblastMaskChosen())
        return 0;
    return DecoratedArea() * SBSettings()->ApplyMinutes() / TkvpboVinylPluginSettings::SheetSquareInches;
}

double TkvpboGritcarveLineItem::PreparationMinutes()
{
    const TkvTimeUnit units = PrepTimeUnits();
    // A stored unit outside the time units is read as minutes. The range test relies on the time
    // units lying together between euHours and euSeconds.
    if (units < euHours || units > euSeconds)
        return PrepTime();
    return kvConvertTime(PrepTime(), units, euMinutes);
}

double TkvpboGritcarveLineItem::BlastingMinutes()
{
    const double minutes = FaceArea() * SBSettings()->BlastingMin4x8Sign() /
        TkvpboVinylPluginSettings::SheetSquareInches * std::max(Sides(), 0);
    // The minimum is for the line as a whole, since FaceArea holds the quantity. It applies even
    // when the sign has no valid size or no mask: one 12 x 12 in face works out at 144 x 90 / 4608
    // = 2.8125 minutes and is raised to 45.
    return std::max(minutes, MinBlastingMinutes);
}

double TkvpboGritcarveLineItem::CoatMinutes(double aSqIn, qint32 aCoats)
{
    // The minimum area is also per line and not per sign: one 10 x 10 in sign is timed on 1296 sq
    // in, giving 17 x 1296 / 4608 = 4.78125 minutes, but twenty of them on their full 2000. Zero
    // coats still give zero minutes.
    return SBSettings()->PaintTime4x8Minutes() * std::max(aSqIn, MinPaintedSqIn) /
        TkvpboVinylPluginSettings::SheetSquareInches * Coats(aCoats);
}

double TkvpboGritcarveLineItem::PrimingMinutes()
{
    // Without the Chosen test, the minimum area in CoatMinutes would charge time for a primer
    // nobody picked. The time is taken on FaceArea whatever the sides, while PrimerAmount prices
    // both faces.
    return PrimerChosen() ? CoatMinutes(FaceArea(), PrimerCoats()) : 0;
}

double TkvpboGritcarveLineItem::BackgroundPaintingMinutes()
{
    return BGPaintChosen() ? CoatMinutes(FaceArea(), BGCoats()) : 0;
}

double TkvpboGritcarveLineItem::DecorativePaintingMinutes()
{
    // The detail factor multiplies the finished coat time, minimum area included. At average
    // detail, one coat on 4608 sq in takes 8 x 17 = 136 minutes.
    return DecorativePaintChosen() ? DetailFactor() * CoatMinutes(DecoratedArea(), DecorativeCoats()) : 0;
}

double TkvpboGritcarveLineItem::LeafingMinutes()
{
    if (!LeafChosen())
        return 0;
    // The rate is for 64 sq in, and there is no minimum: 1440 sq in at 15 minutes takes 1440 x 15
    // / 64 = 337.5.
    return LeafArea() * SBSettings()->SizeAndLeaf_8In_CapitalM_InMinutes() / TkvpboGritcarveSettings::CapitalMSqIn;
}

double TkvpboGritcarveLineItem::Calc_TotalProductionMinutes()
{
    // The base's minutes are replaced by the sign's own.
    TkvpboPluginLineItem::Calc_TotalProductionMinutes();
    // Preparation and blasting do not depend on a chosen material, so a small sign with no
    // materials and default settings still takes 60 + 45 = 105 minutes.
    return MaskWeedingMinutes() + MaskingMinutes() + MaskApplicationMinutes() + PreparationMinutes() +
        BlastingMinutes() + PrimingMinutes() + BackgroundPaintingMinutes() + DecorativePaintingMinutes() +
        LeafingMinutes();
}

// ---- texts

QString TkvpboGritcarveLineItem::GetAutoDescriptionText()
{
    if (!SubstrateChosen())
        return QString();
    // Fixed-point in the user's decimal mark, without thousands separators.
    QLocale locale;
    // The option is added to those the locale already has, on a local copy, so the application's
    // default locale is unchanged.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString abbr = QLGetQLUnitAbbreviation(Units());
    QString text = locale.toString(Width(), 'f', 2) + QLatin1Char(' ') + abbr + QStringLiteral(" x ") +
        locale.toString(Height(), 'f', 2) + QLatin1Char(' ') + abbr + QLatin1Char(' ') + Substrate()->Description();
    if (Sides() > 1)
        text += QStringLiteral(", %1 sided").arg(Sides());
    text += QStringLiteral(".  ");
    if (DecorativePaintChosen())
        text += QStringLiteral("Painted with ") + DecorativePaint()->UniqueListName() + QStringLiteral(".  ");
    // Leaf chosen at zero coverage adds no amount or minutes, so the text leaves it out too.
    if (LeafChosen() && LeafCoverage() > 0)
        text += QStringLiteral("Accented with ") + Leaf()->UniqueListName() + QStringLiteral(".  ");
    return text;
}

bool TkvpboGritcarveLineItem::Final_Total_Per_SF(Currency& aFinalTotal)
{
    // Cleared first, so a caller that gets false finds zero and not an old price.
    aFinalTotal = Currency();
    if (!SizeProblem().isEmpty())
        return false;
    // The sides do not enter the area.
    const double sqFt = QLConvertArea(Width() * Height() * Quantity(), QLGetSquareUnitFor(Units()), euSqFeet);
    // SizeProblem does not look at the quantity. A quantity of zero or less ends here, ahead of
    // the division.
    if (!Positive(sqFt))
        return false;
    // Two 36 x 24 in signs make 1728 sq in or 12 sq ft, so a total of 300 comes to 25 per square
    // foot.
    aFinalTotal = Total() / static_cast<long double>(sqFt);
    return true;
}

// ---------------------------------------------------------------------------

static void InitGritcarveModelResources()
{
    // Qt resources in a static library can be left out by the linker unless they are initialized
    // explicitly. The macro cannot be used inside a namespace, so this function stays at global
    // scope.
    Q_INIT_RESOURCE(kvGritcarveModel);
}

QByteArray GritcarveModelXML()
{
    // Has to run before the open below, which looks the file up among the registered resources.
    InitGritcarveModelResources();
    QFile file(QStringLiteral(":/gritcarve/kvGritcarveModel.xml"));
    kvAssert(file.open(QIODevice::ReadOnly), QStringLiteral("The sandblasted sign model resource is missing"));
    return file.readAll();
}

TObjectFactory GritcarveLineItemFactory()
{
    return MakeObjectFactory<TkvpboGritcarveLineItem>();
}

TObjectFactory GritcarveSettingsFactory()
{
    return MakeObjectFactory<TkvpboGritcarveSettings>();
}

void GritcarveModelRegister()
{
    // Both factories are registered before the XML is loaded, so they are in place when its
    // classes arrive. NewObject finds a class by the same name.
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboGritcarveLineItem"), GritcarveLineItemFactory());
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboGritcarveSettings"), GritcarveSettingsFactory());
    TPersistentModel::Live()->LoadFromXML(GritcarveModelXML(), QStringLiteral("Gritcarve"));
}
