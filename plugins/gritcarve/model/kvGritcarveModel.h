#pragma once

// The line item of sandblasted signs and its settings: identical flat signs
// cut from a substrate, covered with a mask that is cut, weeded and applied,
// blasted, then primed, painted with a background and a decorative paint,
// and optionally accented with leaf laid on a size over part of the face.

#include "ClassMetadata.h"
#include "kvMaterialWrappers.h"
#include "kvPluginModel.h"

// How much detail the decorative painting has.
enum TkvSandblastPaintDetailLevel : int {
    sbdlSimple = 0,
    sbdlAverage = 1,
    sbdlModerate = 2,
    sbdlComplicated = 3,
    sbdlVeryComplicated = 4,
};

class TkvpboGritcarveSettings : public TkvpboVinylPluginSettings
{
    KV_PBO_INTEGER(PaintTime4x8Minutes)
    KV_PBO_FLOAT(SizeAndLeaf_8In_CapitalM_InMinutes)
    KV_PBO_STRING(DefPrimerID)
    KV_PBO_STRING(DefBackgroundPaintID)
    KV_PBO_STRING(DefDecorativePaintID)
    KV_PBO_STRING(DefLeafID)
    KV_PBO_STRING(DefSizeID)
    KV_PBO_STRING(DefMaskID)
    KV_PBO_INTEGER(BlastingMin4x8Sign)

public:
    // An 8 in capital M is taken as this many square inches of leaf.
    static constexpr double CapitalMSqIn = 64;

    explicit TkvpboGritcarveSettings(const TClassMetadata* aClass);

    double BlastingMinPerSqIn() const { return BlastingMin4x8Sign() / SheetSquareInches; }
    double LeafMinutesPerSqIn() const { return SizeAndLeaf_8In_CapitalM_InMinutes() / CapitalMSqIn; }

protected:
    void InitializeDefaults() override;
};

class TkvpboGritcarveLineItem : public TkvpboPluginLineItem
{
    KV_PBO_STRING(SubstrateID)
    KV_PBO_FLOAT(Width)
    KV_PBO_FLOAT(Height)
    KV_PBO_INTEGER(Sides)
    KV_PBO_STRING(SandblastMaskID)
    KV_PBO_FLOAT(PrepTime)
    KV_PBO_STRING(PrimerID)
    KV_PBO_STRING(BGPaintID)
    KV_PBO_STRING(DecorativePaintID)
    KV_PBO_INTEGER(PrimerCoats)
    KV_PBO_INTEGER(BGCoats)
    KV_PBO_INTEGER(DecorativeCoats)
    KV_PBO_STRING(LeafID)
    KV_PBO_INTEGER(LeafCoverage)
    KV_PBO_STRING(TransferTapeID)
    KV_PBO_STRING(SizeID)

public:
    // The smallest face a coat of paint is timed for (3 ft x 3 ft) and the
    // least blasting time of any sign.
    static constexpr double MinPaintedSqIn = 1296;
    static constexpr double MinBlastingMinutes = 45;

    explicit TkvpboGritcarveLineItem(const TClassMetadata* aClass);

    TQLUnit Units() const { return TQLUnit(fUnitsAttr->AsInteger()); }
    void SetUnits(TQLUnit aValue) { fUnitsAttr->SetAsInteger(aValue); }
    TkvTimeUnit PrepTimeUnits() const { return TkvTimeUnit(fPrepTimeUnitsAttr->AsInteger()); }
    void SetPrepTimeUnits(TkvTimeUnit aValue) { fPrepTimeUnitsAttr->SetAsInteger(aValue); }
    TkvSandblastPaintDetailLevel DetailLevel() const;
    void SetDetailLevel(TkvSandblastPaintDetailLevel aValue) { fDetailLevelAttr->SetAsInteger(aValue); }
    TkvpboGritcarveSettings* SBSettings();

    // The material wrappers, made on first use with their lists.
    TkvpboTwoDimensionalItem* Substrate();
    TkvpboTwoDimensionalItem* SandblastMask();
    TkvpboLiquidItem* Primer();
    TkvpboLiquidItem* BGPaint();
    TkvpboLiquidItem* DecorativePaint();
    TkvpboTwoDimensionalItem* Leaf();
    TkvpboTwoDimensionalItem* TransferTape();
    TkvpboLiquidItem* Size();

    // A material counts as chosen when an ID is kept and its member has a
    // name.
    bool SubstrateChosen();
    bool SandblastMaskChosen();
    bool PrimerChosen();
    bool BGPaintChosen();
    bool DecorativePaintChosen();
    bool LeafChosen();
    bool TransferTapeChosen();
    bool SizeChosen();

    // Why the sign's size cannot be priced (a side that is not a positive
    // number); empty when it can.
    QString SizeProblem() const;

    // Square inches: one face of every sign (A), the blasted and decorated
    // faces (F) and the leafed share of them (L). A size that cannot be
    // priced gives no area.
    double FaceArea();
    double DecoratedArea();
    double LeafArea();

    // Amounts, each term rounded to four decimals as it is formed.
    struct TMaterialAmount
    {
        Currency Cost;
        Currency Total;
    };
    TMaterialAmount SubstrateAmount();
    TMaterialAmount SandblastMaskAmount();
    TMaterialAmount TransferTapeAmount();
    TMaterialAmount PrimerAmount();
    TMaterialAmount DecorativePaintAmount();
    TMaterialAmount BGPaintAmount();
    TMaterialAmount SizeAmount();
    TMaterialAmount LeafAmount();

    // Minutes of each production step; 0 when the step is not done.
    double MaskWeedingMinutes();
    double MaskingMinutes();
    double MaskApplicationMinutes();
    double PreparationMinutes();
    double BlastingMinutes();
    double PrimingMinutes();
    double BackgroundPaintingMinutes();
    double DecorativePaintingMinutes();
    double LeafingMinutes();
    // 5, 8, 11, 14 and 17 for the five detail levels.
    int DetailFactor() const;

    void Calc_Materials(Currency& aCost, Currency& aTotal) override;
    double Calc_TotalProductionMinutes() override;
    QString GetAutoDescriptionText() override;
    TkvpboPluginSettingsClass PluginSettingsClass() const override;
    void UpdateHarnessedItems() override;
    bool Final_Total_Per_SF(Currency& aFinalTotal) override;

protected:
    void InitializeDefaults() override;

private:
    enum TWrapper { wSubstrate, wMask, wPrimer, wBGPaint, wDecorative, wLeaf, wTape, wSize, wCount };
    TkvpboListMember* Wrapper(TWrapper aWhich);
    QString StoredID(TWrapper aWhich) const;
    bool Chosen(TWrapper aWhich);
    // Cost and sale price of aSqIn of a material, times aTimes.
    TMaterialAmount AreaAmount(TWrapper aWhich, double aSqIn, double aTimes = 1);
    // Minutes of aCoats coats of paint on aSqIn (at least MinPaintedSqIn).
    double CoatMinutes(double aSqIn, qint32 aCoats);
    // Square inches of a width by a height given in Units.
    double SqInOf(double aWidth, double aHeight) const;

    TAttribute* const fUnitsAttr = Attr("Units");
    TAttribute* const fPrepTimeUnitsAttr = Attr("PrepTimeUnits");
    TAttribute* const fDetailLevelAttr = Attr("DetailLevel");
    TkvMaterialWrappers fWrappers;
};

// The model text of the plug-in's classes (its Qt resource).
QByteArray GritcarveModelXML();
// Adds the plug-in's classes to the live model with their C++ classes, for
// programs that link the model directly (the tests); the plug-in library
// hands both to the host instead.
void GritcarveModelRegister();
// The C++ factory of each class.
TObjectFactory GritcarveLineItemFactory();
TObjectFactory GritcarveSettingsFactory();
