/*
 * Prices a flatbed print job: the prints are packed onto sheets or a roll, the packing gives areas
 * in square inches, and the areas give costs, totals, minutes, milliliters and texts.
 * Calc_Materials packs afresh, while the area methods reuse the stored packing through
 * EnsurePacked, which does not notice changed inputs. Materials are reached through wrappers that
 * UpdateHarnessedItems points at the chosen IDs. When packing fails both results are null and the
 * material areas come out as zero. The last functions register the model's XML and its object
 * factories.
 */
#include "kvPlatenjetModel.h"

#include "Bin.h"
#include "BinPacker.h"
#include "Piece.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "Rolls.h"
#include "kvAssert.h"
#include "kvLoggedValue.h"
#include "kvPluginMaterials.h"
#include "kvQ1WorkOrderDetailsXML.h"
#include "kvUnits.h"
#include "kvuiDMCodeSite.h"

#include <QFile>

#include <climits>
#include <cmath>
#include <type_traits>

namespace {

// The order of the rows matters: UpdateHarnessedItems passes its IDs in the same order, from the
// ink to the printer. Laminates stands here twice because the top and the bottom laminate are
// chosen independently and each needs a wrapper of its own.
const std::vector<TkvMaterialWrappers::TRow> cWrappers = {
    {"TkvpboLiquidItem", "FlatbedInks"},
    {"TkvpboLiquidItem", "LiquidAdhesives"},
    {"TkvpboLiquidItem", "PrepSolutions"},
    {"TkvpboTwoDimensionalItem", "Laminates"},
    {"TkvpboTwoDimensionalItem", "Laminates"},
    {"TkvpboTwoDimensionalItem", "FlatbedMedia"},
    {"TkvpboTwoDimensionalItem", "TransferTapes"},
    {"TkvpboPrinter", "FlatbedPrinters"},
};

} // namespace

// ---------------------------------------------------------------------------
// TkvpboPlatenjetSettings

TkvpboPlatenjetSettings::TkvpboPlatenjetSettings(const TClassMetadata* aClass)
    : TkvpboVinylPluginSettings(aClass)
{
}

void TkvpboPlatenjetSettings::InitializeDefaults()
{
    TkvpboVinylPluginSettings::InitializeDefaults();
    SetLaminatorSqFtPerMin(25);
    SetDefPrintSpeedName(QString());
    SetDefInkID(QString());
    SetDefPrinterID(QString());
    SetDefPrintMediaID(QString());
    SetDefTrimDifficultyPercent(5);
    SetDefAdhesionPromoterID(QString());
    SetDefPrepSolutionID(QString());
    SetDefRipTimeInMinutes(30);
    // 0.20 has no exact form as a double; the text hands over the decimal digits as written.
    SetInkCostPerSqIn(Currency::Parse(QStringLiteral("0.20")));
    SetInkMarkupPercentage(100);
    SetDefSetupMinPerPiece(15);
    SetDefPrintMargin(0);
    SetDefPrintMarginUnits(euInches);
    SetDefTransferTapeID(QString());
}

TkvpboPrinter* TkvpboPlatenjetSettings::DefaultPrinter()
{
    auto* printer = dynamic_cast<TkvpboPrinter*>(fDefaultPrinterAttr->ValueObject());
    kvAssert(printer != nullptr, QStringLiteral("Assertion failure"));
    // Always the plug-in's own list: the wrapper's class defaults to the
    // wide-format printers, a list this plug-in does not have.
    printer->SetListName(QStringLiteral("FlatbedPrinters"));
    // Set on each call, so the printer follows a default that has changed since the last one.
    printer->SetListMemberID(DefPrinterID());
    return printer;
}

// ---------------------------------------------------------------------------
// TkvpboPlatenjetLineItem

TkvpboPlatenjetLineItem::TkvpboPlatenjetLineItem(const TClassMetadata* aClass)
    : TkvpboPluginLineItem(aClass)
    , fWrappers(cWrappers)
{
}

void TkvpboPlatenjetLineItem::InitializeDefaults()
{
    TkvpboPluginLineItem::InitializeDefaults();
    SetLength(1);
    SetWidth(1);
    // Inches remain when there are no host services, no system settings or no known default unit.
    TQLUnit units = euInches;
    if (HostServices)
        if (auto system = HostServices->GetSystemSettings())
            units = TQLUnit(system->GetDefaultUnits());
    SetUnits(units == euUnknown ? euInches : units);
    SetInkCoveragePercent(100);
    SetWhiteUnderprint(false);
    // Setup minutes and margin are copied from the settings here; the item then carries its own
    // values, and SetupMinutes and PackMaterial read those.
    SetSetupMinPerPiece(FBSettings()->DefSetupMinPerPiece());
    SetPrintMargin(FBSettings()->DefPrintMargin());
    fPackedBins = nullptr;
    fPackedRoll = nullptr;
}

TkvpboPluginSettingsClass TkvpboPlatenjetLineItem::PluginSettingsClass() const
{
    // FBSettings casts the settings to the class of this name, so the two have to change together.
    return QStringLiteral("TkvpboPlatenjetSettings");
}

TkvpboPlatenjetSettings* TkvpboPlatenjetLineItem::FBSettings()
{
    auto* settings = dynamic_cast<TkvpboPlatenjetSettings*>(Settings());
    kvAssert(settings != nullptr, QStringLiteral("Assertion failure"));
    return settings;
}

TkvpboLiquidItem* TkvpboPlatenjetLineItem::Ink()
{
    // The accessors from here on fetch one wrapper by its row. The cost and total methods of each
    // material test its Chosen method before they read prices from the wrapper.
    return fWrappers.As<TkvpboLiquidItem>(wInk);
}
TkvpboLiquidItem* TkvpboPlatenjetLineItem::AdhesionPromoter()
{
    return fWrappers.As<TkvpboLiquidItem>(wAdhesion);
}
TkvpboLiquidItem* TkvpboPlatenjetLineItem::PrepSolution()
{
    return fWrappers.As<TkvpboLiquidItem>(wPrep);
}
TkvpboTwoDimensionalItem* TkvpboPlatenjetLineItem::TopLaminate()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wTopLam);
}
TkvpboTwoDimensionalItem* TkvpboPlatenjetLineItem::BottomLaminate()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wBottomLam);
}
TkvpboTwoDimensionalItem* TkvpboPlatenjetLineItem::PrintMedia()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wMedia);
}
TkvpboTwoDimensionalItem* TkvpboPlatenjetLineItem::TransferTape()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wTape);
}
TkvpboPrinter* TkvpboPlatenjetLineItem::Printer()
{
    return fWrappers.As<TkvpboPrinter>(wPrinter);
}

TkvpboPrintSpeed* TkvpboPlatenjetLineItem::PrintSpeed()
{
    // Without a printer there is no speed to look up. The null goes on to PrintSpeedPerMinute,
    // which throws when it gets no rate.
    if (!PrinterChosen())
        return nullptr;
    return Printer()->FindPrintSpeedByDescription(PrintSpeedName());
}

bool TkvpboPlatenjetLineItem::InkChosen()
{
    return fWrappers.Chosen(wInk, InkID());
}
bool TkvpboPlatenjetLineItem::AdhesionPromoterChosen()
{
    return fWrappers.Chosen(wAdhesion, AdhesionPromoterID());
}
bool TkvpboPlatenjetLineItem::PrepSolutionChosen()
{
    return fWrappers.Chosen(wPrep, PrepSolutionID());
}
bool TkvpboPlatenjetLineItem::TopLaminateChosen()
{
    return fWrappers.Chosen(wTopLam, TopLaminateID());
}
bool TkvpboPlatenjetLineItem::BottomLaminateChosen()
{
    return fWrappers.Chosen(wBottomLam, BottomLaminateID());
}
bool TkvpboPlatenjetLineItem::PrintMediaChosen()
{
    return fWrappers.Chosen(wMedia, PrintMediaID());
}
bool TkvpboPlatenjetLineItem::TransferTapeChosen()
{
    return fWrappers.Chosen(wTape, TransferTapeID());
}
bool TkvpboPlatenjetLineItem::PrinterChosen()
{
    return fWrappers.Chosen(wPrinter, PrinterID());
}

void TkvpboPlatenjetLineItem::UpdateHarnessedItems()
{
    TkvpboPluginLineItem::UpdateHarnessedItems();
    // One ID for each row of cWrappers, in row order; a material added there needs its ID at the
    // same place here.
    fWrappers.Point({InkID(), AdhesionPromoterID(), PrepSolutionID(), TopLaminateID(), BottomLaminateID(),
                     PrintMediaID(), TransferTapeID(), PrinterID()});
}

// ---- packing

double TkvpboPlatenjetLineItem::MediaHeightInUnits()
{
    // The print's sides reach the packers in Units(), so the media's sides have to be brought to
    // the same unit first.
    auto height = PrintMedia()->Height();
    return QLConvertDistance(height->GetValue(), height->GetUnitType(), Units());
}

double TkvpboPlatenjetLineItem::MediaWidthInUnits()
{
    auto width = PrintMedia()->Width();
    return QLConvertDistance(width->GetValue(), width->GetUnitType(), Units());
}

bool TkvpboPlatenjetLineItem::PrintMediaIsSheet()
{
    TkvpboTwoDimensionalItem* media = PrintMedia();
    // Media counts as a sheet while its long side is at most three times its short side: 48 x 96
    // is a sheet, since 144 is at least 96, and 48 x 600 is a roll.
    const double shortSide = QLConvertDistance(media->ShortDimensionLength(), media->ShortDimensionUnits(), Units());
    const double longSide = QLConvertDistance(media->LongDimensionLength(), media->LongDimensionUnits(), Units());
    // Three short sides are compared with a tolerance: 16 x 3 is 48 exactly
    // in decimal, whatever the unit conversion leaves in the last bit.
    return kvFloatCompare(shortSide * 3, longSide, 1e-9) >= 0;
}

QString TkvpboPlatenjetLineItem::SizeProblem() const
{
    const double width = Width();
    const double length = Length();
    // NaN and infinity are refused along with zero and negative sides. An empty string means that
    // the size can be packed.
    if (!(std::isfinite(width) && width > 0) || !(std::isfinite(length) && length > 0))
        return QStringLiteral("The width and height of a print must be greater than zero.");
    return QString();
}

void TkvpboPlatenjetLineItem::PackMaterial()
{
    // The old result is cleared before the early returns below, so media that is no longer chosen
    // or a size that is refused cannot leave an earlier packing to be priced.
    fPackedBins = nullptr;
    fPackedRoll = nullptr;
    fPackingProblem.clear();
    // Set even if the packing then fails; otherwise each area asked for through EnsurePacked would
    // start another attempt.
    fPackAttempted = true;
    if (!PrintMediaChosen())
        return;
    // The packers raise a side too small to a minimum; a print of no size
    // is no print to pack.
    fPackingProblem = SizeProblem();
    if (!fPackingProblem.isEmpty())
        return;
    const double quantity = Quantity();
    // A count beyond int is capped first, because converting such a double to int is undefined.
    // Fractions are dropped: 7.9 prints are packed as 7.
    const int pieces = quantity >= INT_MAX ? INT_MAX : int(std::trunc(quantity));
    try {
        auto piece = std::make_shared<TPiece>(Width(), Length(), PrintMargin());
        if (PrintMediaIsSheet()) {
            auto bin = std::make_shared<TBin>(MediaHeightInUnits(), MediaWidthInUnits());
            TBinPacker packer;
            fPackedBins = packer.Pack(bin, piece, pieces);
        } else {
            TkvpboTwoDimensionalItem* media = PrintMedia();
            // On a roll only the short side limits the packing. The length taken comes back as the
            // result's GetWidth, which the job manifest reports in linear feet.
            const double rollHeight =
                QLConvertDistance(media->ShortDimensionLength(), media->ShortDimensionUnits(), Units());
            TRollPacker packer;
            fPackedRoll = packer.Pack(rollHeight, piece, pieces, true);
        }
    } catch (const EPackingError& e) {
        // A packing error ends as a problem text with no packing; other exceptions pass through to
        // the caller.
        fPackedBins = nullptr;
        fPackedRoll = nullptr;
        fPackingProblem = e.Message();
    }
    // Sheets that could not take every print: the print is larger than the
    // sheet whichever way it is turned.
    if (fPackedBins) {
        int packed = 0;
        for (int i = 0; i < fPackedBins->GetCount(); ++i)
            if (const IPackedBinPtr bin = fPackedBins->GetPackedBins(i))
                packed += bin->NumPieces();
        // If 100 prints are asked for and the sheets hold only 85, the whole result is dropped, so
        // that a part of the job is not priced as if it were all of it. A result that needs no
        // sheets for a positive count is dropped too.
        if (packed < pieces || (pieces > 0 && fPackedBins->GetBinsRequired() == 0))
            fPackedBins = nullptr;
    }
    // The general text is used only when neither the size check nor the packer has given a reason
    // of its own.
    if (!fPackedBins && !fPackedRoll && fPackingProblem.isEmpty())
        fPackingProblem = QStringLiteral("Print size below will not fit on selected media.");
}

void TkvpboPlatenjetLineItem::EnsurePacked()
{
    // Packs on first use only. A failed attempt counts as done, so the area methods then return
    // zero without trying again; fresh inputs need a call of PackMaterial itself.
    if (!fPackedBins && !fPackedRoll && !fPackAttempted)
        PackMaterial();
}

// ---- areas

double TkvpboPlatenjetLineItem::SqInFromUnits(double aValue)
{
    // The value is in the square of the item's unit: 2 square feet become 288 square inches.
    return QLConvertArea(aValue, QLGetSquareUnitFor(Units()), euSqInches);
}

double TkvpboPlatenjetLineItem::MaterialArea()
{
    EnsurePacked();
    if (fPackedBins) {
        // The media's sides come in Units() and are taken to inches here. Sheets count whole,
        // however little of the last one is used: 3 sheets of 48 x 96 inches are 13824 square
        // inches.
        const double h = QLConvertDistance(MediaHeightInUnits(), Units(), euInches);
        const double w = QLConvertDistance(MediaWidthInUnits(), Units(), euInches);
        return fPackedBins->GetBinsRequired() * h * w;
    }
    if (fPackedRoll)
        return SqInFromUnits(fPackedRoll->GetWidth() * fPackedRoll->GetHeight());
    // Nothing packed gives no area, and the costs built on this area become zero as well.
    return 0;
}

double TkvpboPlatenjetLineItem::WastePercent()
{
    EnsurePacked();
    // Both kinds of packing report the percentage used, and waste is what is left of 100. Without
    // a packing the waste is 0.
    if (fPackedBins)
        return 100 - fPackedBins->GetEfficiencyPercent();
    if (fPackedRoll)
        return 100 - fPackedRoll->EfficiencyPercent();
    return 0;
}

double TkvpboPlatenjetLineItem::UsedMaterialArea()
{
    // Together with WasteMaterialArea this adds up to MaterialArea: 13824 square inches with 25
    // percent waste split into 10368 used and 3456 wasted.
    return (1 - WastePercent() / 100) * MaterialArea();
}

double TkvpboPlatenjetLineItem::WasteMaterialArea()
{
    return WastePercent() / 100 * MaterialArea();
}

double TkvpboPlatenjetLineItem::PrintArea()
{
    // Worked out from the print's size and the quantity, not from the packing, so it does not
    // depend on the media. 100 prints of 10 x 5 inches give 5000 square inches, or 10000 when both
    // sides are printed.
    const double area = SqInFromUnits(Length() * Width()) * Quantity();
    return DoubleSidedPrint() ? 2 * area : area;
}

double TkvpboPlatenjetLineItem::InkArea()
{
    // The coverage is a percentage: 50 percent of 5000 square inches is 2500.
    return InkCoveragePercent() / 100.0 * PrintArea();
}

// ---- money

double TkvpboPlatenjetLineItem::WasteMarkup(qint32 aOwnMarkup)
{
    // aOwnMarkup is the markup of the material whose waste is being charged, so wmSameAsMedia
    // gives a laminate the laminate's own percentage. The result is a percentage, not a factor.
    switch (WasteMaterialMarkupMethod()) {
    case wmSameAsMedia:
        return aOwnMarkup;
    case wmCustomMarkup:
        return CustomWasteMarkupPercentage();
    case wmDoNotCharge:
        break;
    }
    return 0;
}

Currency TkvpboPlatenjetLineItem::PrintMediaCost()
{
    if (!PrintMediaChosen())
        return {};
    const double costPer = PrintMedia()->CostPer(euSqInches);
    // When waste is not charged, only the area under the prints counts as cost; otherwise the
    // whole sheets or the whole roll length do.
    const double area = WasteMaterialMarkupMethod() == wmDoNotCharge ? UsedMaterialArea() : MaterialArea();
    // kvLogged hands back the value it is given, so it can wrap the result in a return.
    return kvLogged("PrintMediaCost", kvAreaAmount(area, costPer));
}

Currency TkvpboPlatenjetLineItem::PrintMediaTotal()
{
    if (!PrintMediaChosen())
        return {};
    TkvpboTwoDimensionalItem* media = PrintMedia();
    Currency total = kvAreaAmount(UsedMaterialArea(), media->TotalPer(euSqInches));
    if (WasteMaterialMarkupMethod() != wmDoNotCharge) {
        // The used area is sold at TotalPer, but waste starts from cost and gets the percentage
        // from WasteMarkup: waste that costs 34.56 with a custom markup of 50 adds 51.84.
        const Currency waste = kvAreaAmount(WasteMaterialArea(), media->CostPer(euSqInches));
        total += waste * (1 + static_cast<long double>(WasteMarkup(media->MarkupPercentage())) / 100);
    }
    return kvLogged("PrintMediaTotal", total);
}

namespace {

Currency LaminateCost(TkvpboPlatenjetLineItem& aItem, TkvpboTwoDimensionalItem* aLaminate)
{
    // A laminate has no packing of its own; it is taken to cover the area of the packed media. At
    // 0.02 per square inch, 13824 square inches cost 276.48, and the 10368 used ones alone 207.36.
    const double costPer = aLaminate->CostPer(euSqInches);
    const double area =
        aItem.WasteMaterialMarkupMethod() == wmDoNotCharge ? aItem.UsedMaterialArea() : aItem.MaterialArea();
    return Currency::FromDouble(static_cast<long double>(area) * costPer);
}

} // namespace

Currency TkvpboPlatenjetLineItem::TopLaminateCost()
{
    return TopLaminateChosen() ? kvLogged("TopLaminateCost", LaminateCost(*this, TopLaminate())) : Currency();
}

Currency TkvpboPlatenjetLineItem::BottomLaminateCost()
{
    return BottomLaminateChosen() ? kvLogged("BottomLaminateCost", LaminateCost(*this, BottomLaminate())) : Currency();
}

Currency TkvpboPlatenjetLineItem::TopLaminateTotal()
{
    if (!TopLaminateChosen())
        return {};
    TkvpboTwoDimensionalItem* laminate = TopLaminate();
    const Currency waste = kvAreaAmount(WasteMaterialArea(), laminate->CostPer(euSqInches));
    return kvLogged("TopLaminateTotal",
                  kvAreaAmount(UsedMaterialArea(), laminate->TotalPer(euSqInches)) +
                      waste * (1 + static_cast<long double>(WasteMarkup(laminate->MarkupPercentage())) / 100));
}

Currency TkvpboPlatenjetLineItem::BottomLaminateTotal()
{
    if (!BottomLaminateChosen())
        return {};
    TkvpboTwoDimensionalItem* laminate = BottomLaminate();
    const Currency waste = kvAreaAmount(WasteMaterialArea(), laminate->CostPer(euSqInches));
    return kvLogged("BottomLaminateTotal",
                  kvAreaAmount(UsedMaterialArea(), laminate->TotalPer(euSqInches)) +
                      waste * (1 + static_cast<long double>(WasteMarkup(laminate->MarkupPercentage())) / 100));
}

namespace {

// B, plus B again for a double hit, plus 1.5 x B under a white base.
Currency InkAmount(Currency aBase, bool aDoubleHit, bool aWhite)
{
    // Both additions start from the base and not from the running amount: a base of 10 with a
    // double hit and a white base gives 10 + 10 + 15 = 35.
    Currency amount = aBase;
    if (aDoubleHit)
        amount += aBase;
    if (aWhite)
        amount += aBase * 1.5L;
    return amount;
}

} // namespace

Currency TkvpboPlatenjetLineItem::InkCost()
{
    if (!InkChosen())
        return {};
    // InkArea already includes the coverage and both sides of a double-sided print, so neither may
    // be applied again here.
    const Currency base = kvAreaAmount(InkArea(), Ink()->CostPer(euSqInches));
    return kvLogged("InkCost", InkAmount(base, DoubleHitPrint(), WhiteUnderprint()));
}

Currency TkvpboPlatenjetLineItem::InkTotal()
{
    if (!InkChosen())
        return {};
    const Currency base = kvAreaAmount(InkArea(), Ink()->TotalPer(euSqInches));
    return kvLogged("InkTotal", InkAmount(base, DoubleHitPrint(), WhiteUnderprint()));
}

Currency TkvpboPlatenjetLineItem::AdhesionPromoterCost()
{
    // The promoter is charged for the used area only; its minutes and milliliters follow the same
    // area.
    return AdhesionPromoterChosen()
        ? kvLogged("AdhesionPromoterCost", kvAreaAmount(UsedMaterialArea(), AdhesionPromoter()->CostPer(euSqInches)))
        : Currency();
}

Currency TkvpboPlatenjetLineItem::AdhesionPromoterTotal()
{
    return AdhesionPromoterChosen()
        ? kvLogged("AdhesionPromoterTotal", kvAreaAmount(UsedMaterialArea(), AdhesionPromoter()->TotalPer(euSqInches)))
        : Currency();
}

Currency TkvpboPlatenjetLineItem::PrepSolutionCost()
{
    // Prep solution is charged for the whole material, waste included, unlike the adhesion
    // promoter and the transfer tape. Its minutes and milliliters use the same area, so the three
    // have to change together.
    return PrepSolutionChosen()
        ? kvLogged("PrepSolutionCost", kvAreaAmount(MaterialArea(), PrepSolution()->CostPer(euSqInches)))
        : Currency();
}

Currency TkvpboPlatenjetLineItem::PrepSolutionTotal()
{
    return PrepSolutionChosen()
        ? kvLogged("PrepSolutionTotal", kvAreaAmount(MaterialArea(), PrepSolution()->TotalPer(euSqInches)))
        : Currency();
}

Currency TkvpboPlatenjetLineItem::TransferTapeCost()
{
    return TransferTapeChosen()
        ? kvLogged("TransferTapeCost", kvAreaAmount(UsedMaterialArea(), TransferTape()->CostPer(euSqInches)))
        : Currency();
}

Currency TkvpboPlatenjetLineItem::TransferTapeTotal()
{
    return TransferTapeChosen()
        ? kvLogged("TransferTapeTotal", kvAreaAmount(UsedMaterialArea(), TransferTape()->TotalPer(euSqInches)))
        : Currency();
}

void TkvpboPlatenjetLineItem::Calc_Materials(Currency& aCost, Currency& aTotal)
{
    // Packs again without asking EnsurePacked, so that the sums below follow the current size,
    // media and quantity. It has to come first, because the terms below read the stored packing.
    PackMaterial();
    aCost = PrintMediaCost() + InkCost() + TopLaminateCost() + BottomLaminateCost() + AdhesionPromoterCost() +
        PrepSolutionCost() + TransferTapeCost();
    aTotal = PrintMediaTotal() + InkTotal() + TopLaminateTotal() + BottomLaminateTotal() + AdhesionPromoterTotal() +
        PrepSolutionTotal() + TransferTapeTotal();
}

// ---- minutes

double TkvpboPlatenjetLineItem::PrintSpeedPerMinute()
{
    const std::optional<double> perMinute = kvPrintSpeedSqInPerMinute(PrintSpeed());
    // A speed in square inches, or none, is no speed of a printer.
    if (!perMinute)
        throw EkvAssertionFailed(QStringLiteral("Assertion failure"), QStringLiteral(__FILE__), __LINE__);
    return kvLogged("PrintSpeedPerMinute", *perMinute);
}

double TkvpboPlatenjetLineItem::PrintingMinutes()
{
    const double perMinute = PrintSpeedPerMinute();
    // A speed of practically zero gives no minutes instead of a division by zero. 5000 square
    // inches at 500 a minute take 10 minutes, 20 with a double hit and 30 with a white base as
    // well.
    const double a = kvFloatCompare(perMinute, 0, 0.0001) == 0 ? 0 : PrintArea() / perMinute;
    double minutes = DoubleHitPrint() ? 2 * a : a;
    if (WhiteUnderprint())
        minutes += a;
    return kvLogged("PrintingMinutes", minutes);
}

double TkvpboPlatenjetLineItem::PrintMaskingMinutes()
{
    if (!TransferTapeChosen())
        return 0;
    return kvLogged("PrintMaskingMinutes", UsedMaterialArea() * FBSettings()->MaskMinPerSqIn());
}

double TkvpboPlatenjetLineItem::PrepSolutionMinutes()
{
    if (!PrepSolutionChosen())
        return 0;
    // Takes 1.5 minutes for each SheetSqIn of material and never less than 1.5: half of one still
    // takes 1.5, three take 4.5. With nothing packed the minimum still applies.
    return kvLogged("PrepSolutionMinutes", std::max(MaterialArea() / SheetSqIn * 1.5, 1.5));
}

double TkvpboPlatenjetLineItem::AdhesionPromoterMinutes()
{
    if (!AdhesionPromoterChosen())
        return 0;
    return kvLogged("AdhesionPromoterMinutes", std::max(UsedMaterialArea() / SheetSqIn * 1.5, 1.5));
}

double TkvpboPlatenjetLineItem::TopLaminatingMinutes()
{
    // A laminator speed of zero counts as no laminating time, which keeps the division below from
    // running on zero.
    if (!TopLaminateChosen() || kvFloatCompare(LaminatorSqFtPerMin(), 0, 1e-12) == 0)
        return 0;
    // The area is turned into square feet first because the speed is given in them: 50 square feet
    // at 25 a minute take 2 minutes.
    return kvLogged("TopLaminatingMinutes", UsedMaterialArea() / SqFtSqIn / LaminatorSqFtPerMin());
}

double TkvpboPlatenjetLineItem::BottomLaminatingMinutes()
{
    if (!BottomLaminateChosen() || kvFloatCompare(LaminatorSqFtPerMin(), 0, 1e-12) == 0)
        return 0;
    return kvLogged("BottomLaminatingMinutes", UsedMaterialArea() / SqFtSqIn / LaminatorSqFtPerMin());
}

double TkvpboPlatenjetLineItem::TrimmingMinutes()
{
    // Zero means no trimming at all; the formula below would still give one minute for each
    // SqYdSqIn.
    if (TrimDifficultyPercent() == 0)
        return 0;
    // Each step of difficulty adds a tenth of a minute for each SqYdSqIn: a difficulty of 5 gives
    // 1.5 minutes, one of 10 gives 2.
    return kvLogged("TrimmingMinutes", UsedMaterialArea() / SqYdSqIn * (TrimDifficultyPercent() * 10 / 100.0 + 1));
}

double TkvpboPlatenjetLineItem::SetupMinutes()
{
    // The number of sheets must be known before it is used below. 15 minutes with 3 sheets and
    // both sides printed become 15 x 3 x 2 = 90; a roll is set up once, whatever its length.
    EnsurePacked();
    double minutes = SetupMinPerPiece();
    if (MaterialSetupChargeForEachSheet() && fPackedBins)
        minutes *= fPackedBins->GetBinsRequired();
    if (DoubleSidedPrint())
        minutes *= 2;
    return kvLogged("SetupMinutes", minutes);
}

double TkvpboPlatenjetLineItem::Calc_TotalProductionMinutes()
{
    // PrintingMinutes throws when the print speed has no rate, and nothing here catches it, so
    // such a job gets no total time.
    return TkvpboPluginLineItem::Calc_TotalProductionMinutes() + PrintingMinutes() + PrintMaskingMinutes() +
        PrepSolutionMinutes() + AdhesionPromoterMinutes() + TopLaminatingMinutes() + BottomLaminatingMinutes() +
        TrimmingMinutes() + RipTimeInMinutes() + SetupMinutes();
}

Currency TkvpboPlatenjetLineItem::Calc_ProductionLabor()
{
    const Currency labor = TkvpboPluginLineItem::Calc_ProductionLabor();
    return kvLogged("ProductionLabor",
                    kvPrinterProductionLabor(labor, PrintingMinutes(), ProductionRate().Get(), Printer()));
}

// ---- milliliters

double TkvpboPlatenjetLineItem::InkMilliliters()
{
    if (!InkChosen())
        return 0;
    // Double hit and white base each add one base amount, so both together use three times the ink
    // of a plain print. InkAmount weights the white base differently, at 1.5 times the base price.
    const double base = InkArea() * kvLiquidMLPerSqIn(Ink());
    double ml = base;
    if (DoubleHitPrint())
        ml += base;
    if (WhiteUnderprint())
        ml += base;
    return ml;
}

double TkvpboPlatenjetLineItem::AdhesionPromoterMilliliters()
{
    return AdhesionPromoterChosen() ? UsedMaterialArea() * kvLiquidMLPerSqIn(AdhesionPromoter()) : 0;
}

double TkvpboPlatenjetLineItem::PrepSolutionMilliliters()
{
    return PrepSolutionChosen() ? MaterialArea() * kvLiquidMLPerSqIn(PrepSolution()) : 0;
}

// ---- texts

QString TkvpboPlatenjetLineItem::GetAutoDescriptionText()
{
    const QString abbr = QLGetQLUnitAbbreviation(Units());
    QString text = kvFixedText(Width()) + QLatin1Char(' ') + abbr + QStringLiteral(" x ") + kvFixedText(Length()) +
        QLatin1Char(' ') + abbr + QLatin1Char(' ') + (PrintMediaChosen() ? PrintMedia()->Description() : QString());
    if (DoubleSidedPrint())
        text += QStringLiteral(", double sided");
    if (TopLaminateChosen())
        text += QStringLiteral(".  Top-Laminated with ") + TopLaminate()->UniqueListName() + QLatin1Char('.');
    if (BottomLaminateChosen())
        text += QStringLiteral(".  Bottom-Laminated with ") + BottomLaminate()->UniqueListName() + QLatin1Char('.');
    return text;
}

QString TkvpboPlatenjetLineItem::InternalGetWorkOrderDetailsXML()
{
    const QString newLine = QLatin1String(kvWorkOrderDetailNewLine);
    const QString abbr = QLGetQLUnitAbbreviation(Units());
    QString xml;
    // Printer, speed and double sided are written even when nothing is chosen, while materials
    // appear only when chosen. The blank-line entries are added regardless, so the groups stay
    // separated.
    AddWorkOrderXMLItem(xml, QStringLiteral("Printer"), PrinterChosen() ? Printer()->UniqueListName() : QString());
    AddWorkOrderXMLItem(xml, QStringLiteral("Print Speed"), PrintSpeedName());
    AddWorkOrderXMLItem(xml, QStringLiteral("Double Sided"),
                        DoubleSidedPrint() ? QStringLiteral("Yes") : QStringLiteral("No"));
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (PrintMediaChosen())
        AddWorkOrderXMLItem(xml, QStringLiteral("Media"), PrintMedia()->UniqueListName());
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (InkChosen()) {
        QString ink = Ink()->UniqueListName();
        // The combination has to be tested first; a job with both would otherwise stop at the
        // double hit and lose the white base.
        if (DoubleHitPrint() && WhiteUnderprint())
            ink += QStringLiteral(" (Double Hit, White Base)");
        else if (DoubleHitPrint())
            ink += QStringLiteral(" (Double Hit)");
        else if (WhiteUnderprint())
            ink += QStringLiteral(" (White Base)");
        AddWorkOrderXMLItem(xml, QStringLiteral("Ink"), ink);
    }
    AddWorkOrderXMLItem(xml, QStringLiteral("Width x Height"),
                        kvFixedText(Width()) + QLatin1Char(' ') + abbr + QStringLiteral(" x ") + kvFixedText(Length()) +
                            QLatin1Char(' ') + abbr);
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (PrepSolutionChosen())
        AddWorkOrderXMLItem(xml, QStringLiteral("Prep Solution"), PrepSolution()->UniqueListName());
    if (AdhesionPromoterChosen())
        AddWorkOrderXMLItem(xml, QStringLiteral("Adhesion Promoter"), AdhesionPromoter()->UniqueListName());
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (TopLaminateChosen())
        AddWorkOrderXMLItem(xml, QStringLiteral("Top Laminate"), TopLaminate()->UniqueListName());
    if (BottomLaminateChosen())
        AddWorkOrderXMLItem(xml, QStringLiteral("Bottom Laminate"), BottomLaminate()->UniqueListName());
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (TransferTapeChosen())
        AddWorkOrderXMLItem(xml, QStringLiteral("Transfer Tape"), TransferTape()->UniqueListName());
    return xml;
}

QString TkvpboPlatenjetLineItem::InternalGetJobManifestDetailsXML()
{
    QString xml;
    // The quantities below come from the packing, which may not have been made yet when the
    // manifest is asked for.
    EnsurePacked();
    if (PrintMediaChosen()) {
        // Stays empty if the packing failed; the media is then still listed, without an amount.
        QString quantity;
        if (fPackedBins)
            quantity = QStringLiteral("%1 sheets").arg(fPackedBins->GetBinsRequired());
        else if (fPackedRoll)
            quantity = kvFixedText(QLConvertDistance(fPackedRoll->GetWidth(), Units(), euFeet)) +
                QStringLiteral(" linear feet");
        AddJobManifestXMLItem(xml, PrintMediaID(), QStringLiteral("FlatbedMedia"),
                              QStringLiteral("Print On: %1").arg(PrintMedia()->UniqueListName()), quantity);
    }
    const TQLUnit square = QLGetSquareUnitFor(Units());
    // The used area is kept in square inches and goes back to the square of the item's own unit
    // for display. Both laminates share this text, since they cover the same area.
    const QString laminateQuantity = kvFixedText(QLConvertArea(UsedMaterialArea(), euSqInches, square)) +
        QLatin1Char(' ') + QLGetQLUnitAbbreviation(square);
    if (TopLaminateChosen())
        AddJobManifestXMLItem(xml, TopLaminateID(), QStringLiteral("Laminates"),
                              QStringLiteral("Laminate: %1").arg(TopLaminate()->UniqueListName()), laminateQuantity);
    if (BottomLaminateChosen())
        AddJobManifestXMLItem(xml, BottomLaminateID(), QStringLiteral("Laminates"),
                              QStringLiteral("Laminate: %1").arg(BottomLaminate()->UniqueListName()),
                              laminateQuantity);
    if (InkChosen())
        AddJobManifestXMLItem(xml, InkID(), QStringLiteral("FlatbedInks"),
                              QStringLiteral("Ink: %1").arg(Ink()->UniqueListName()),
                              kvFixedText(InkMilliliters()) + QStringLiteral(" ml"));
    if (PrepSolutionChosen())
        AddJobManifestXMLItem(xml, PrepSolutionID(), QStringLiteral("PrepSolutions"),
                              QStringLiteral("Surface Prep: %1").arg(PrepSolution()->UniqueListName()),
                              kvFixedText(PrepSolutionMilliliters()) + QStringLiteral(" ml"));
    if (AdhesionPromoterChosen())
        AddJobManifestXMLItem(xml, AdhesionPromoterID(), QStringLiteral("LiquidAdhesives"),
                              QStringLiteral("Adhesion Promoter: %1").arg(AdhesionPromoter()->UniqueListName()),
                              kvFixedText(AdhesionPromoterMilliliters()) + QStringLiteral(" ml"));
    return xml;
}

bool TkvpboPlatenjetLineItem::Final_Total_Per_SF(Currency& aFinalTotal)
{
    // Cleared first, so a caller that ignores a false result reads zero and not an old amount.
    aFinalTotal = Currency();
    // Counts one side of each print, even when both are printed: 10 prints of 12 x 24 inches are
    // 20 square feet, and a total of 100 gives 5 per square foot.
    const double sqFt = QLConvertArea(Length() * Width() * Quantity(), QLGetSquareUnitFor(Units()), euSqFeet);
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // areas.
    if (!(sqFt > 0) || !std::isfinite(sqFt))
        return false;
    aFinalTotal = Total() / static_cast<long double>(sqFt);
    return true;
}

// ---------------------------------------------------------------------------

static void InitPlatenjetModelResources()
{
    // The macro declares a function and so cannot stand inside a namespace. It is needed when
    // resources come from a static library, where the linker may otherwise leave them out.
    Q_INIT_RESOURCE(kvPlatenjetModel);
}

QByteArray PlatenjetModelXML()
{
    InitPlatenjetModelResources();
    QFile file(QStringLiteral(":/platenjet/kvPlatenjetModel.xml"));
    // The file is opened inside the check itself, so taking the check away would leave it closed
    // and the returned XML empty.
    kvAssert(file.open(QIODevice::ReadOnly), QStringLiteral("The flatbed printing model resource is missing"));
    return file.readAll();
}

TObjectFactory PlatenjetLineItemFactory()
{
    return MakeObjectFactory<TkvpboPlatenjetLineItem>();
}

TObjectFactory PlatenjetSettingsFactory()
{
    return MakeObjectFactory<TkvpboPlatenjetSettings>();
}

void PlatenjetModelRegister()
{
    // Both factories are in place before the XML is loaded. The settings class is registered under
    // the string that PluginSettingsClass returns, so a new name has to go into both places.
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboPlatenjetLineItem"), PlatenjetLineItemFactory());
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboPlatenjetSettings"), PlatenjetSettingsFactory());
    TPersistentModel::Live()->LoadFromXML(PlatenjetModelXML(), QStringLiteral("Platenjet"));
}
