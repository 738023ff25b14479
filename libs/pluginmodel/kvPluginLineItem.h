#pragma once

// The priced line item of the pricing plug-ins and its parts: the five
// subjective values, the upcharges applied to the line, and the cost
// breakdown (hard numbers).

#include "kvIntf.h"
#include "kvPluginObject.h"

class TkvpboPluginSettings;
class TkvpboQuantityDiscount;
class TkvpboSalesTax;

// The five subjective values of a line.
class TkvpboSubjectives : public TkvpboPluginObject
{
    KV_PBO_INTEGER(ArtworkComplexity)
    KV_PBO_INTEGER(GeneralDifficultyLevel)
    KV_PBO_INTEGER(Margin)
    KV_PBO_INTEGER(MarketLevel)
    KV_PBO_INTEGER(ShopWorkload)

public:
    explicit TkvpboSubjectives(const TClassMetadata* aClass);

protected:
    void InitializeDefaults() override;
};

// An upcharge applied to a line, holding the values of a host upcharge.
class TkvpboHarnessedUpcharge : public TkvpboPluginObject
{
    KV_PBO_STRING(Description)
    KV_PBO_FLOAT(Quantity)
    KV_PBO_STRING(UpchargeID)
    KV_PBO_FLOAT(Value)

public:
    explicit TkvpboHarnessedUpcharge(const TClassMetadata* aClass);

    TkvUpchargeType UpchargeType() const { return TkvUpchargeType(fUpchargeTypeAttr->AsInteger()); }
    void SetUpchargeType(TkvUpchargeType aValue) { fUpchargeTypeAttr->SetAsInteger(aValue); }
    double Total() const { return Value() * Quantity(); }

private:
    TAttribute* const fUpchargeTypeAttr = Attr("UpchargeType");
};

// The cost breakdown as a persistent object answering IkvHardNumbers. The
// profit share of labour comes from the host's system settings.
class TkvpboHardNumbers : public TkvCountedBy<TkvpboPluginObject, IkvHardNumbers>
{
public:
    explicit TkvpboHardNumbers(const TClassMetadata* aClass);

    Currency GetDesignLabor() override { return fDesignLabor->AsCurrency(); }
    Currency GetJobDiscount() override { return fJobDiscount->AsCurrency(); }
    Currency GetMarginAdjustment() override { return fMarginAdjustment->AsCurrency(); }
    Currency GetMarketLevelAdjustment() override { return fMarketLevelAdjustment->AsCurrency(); }
    Currency GetMaterialCost() override { return fMaterialCost->AsCurrency(); }
    Currency GetMaterialMarkup() override { return fMaterialMarkup->AsCurrency(); }
    Currency GetOverriddenPriceAdjustment() override { return fOverriddenPriceAdjustment->AsCurrency(); }
    Currency GetProductionLabor() override { return fProductionLabor->AsCurrency(); }
    Currency GetQuantityDiscount() override { return fQuantityDiscount->AsCurrency(); }
    Currency GetShopWorkloadAdjustment() override { return fShopWorkloadAdjustment->AsCurrency(); }
    Currency GetMiscAdjustments() override { return fMiscAdjustments->AsCurrency(); }
    void SetDesignLabor(Currency aValue) override { fDesignLabor->SetAsCurrency(aValue); }
    void SetJobDiscount(Currency aValue) override { fJobDiscount->SetAsCurrency(aValue); }
    void SetMarginAdjustment(Currency aValue) override { fMarginAdjustment->SetAsCurrency(aValue); }
    void SetMarketLevelAdjustment(Currency aValue) override { fMarketLevelAdjustment->SetAsCurrency(aValue); }
    void SetMaterialCost(Currency aValue) override { fMaterialCost->SetAsCurrency(aValue); }
    void SetMaterialMarkup(Currency aValue) override { fMaterialMarkup->SetAsCurrency(aValue); }
    void SetOverriddenPriceAdjustment(Currency aValue) override { fOverriddenPriceAdjustment->SetAsCurrency(aValue); }
    void SetProductionLabor(Currency aValue) override { fProductionLabor->SetAsCurrency(aValue); }
    void SetQuantityDiscount(Currency aValue) override { fQuantityDiscount->SetAsCurrency(aValue); }
    void SetShopWorkloadAdjustment(Currency aValue) override { fShopWorkloadAdjustment->SetAsCurrency(aValue); }
    void SetMiscAdjustments(Currency aValue) override { fMiscAdjustments->SetAsCurrency(aValue); }
    // Does nothing: these breakdowns are written by one line only.
    void Add(IkvHardNumbers* aOther) override {}

    Currency ProfitDesignLabor() override;
    Currency ProfitProductionLabor() override;
    Currency OverheadDesignLabor() override;
    Currency OverheadProductionLabor() override;
    Currency ExpenseAmount() override;
    // MiscAdjustments is not part of the profit.
    Currency ProfitAmount() override;
    // The labour shares and the percentage follow the shared rules of
    // kvPricingRules, as the program's breakdown does.
    qint32 ProfitPercentage() override;
    qint32 ExpensePercentage() override { return 100 - ProfitPercentage(); }
    bool IsProfitable() override { return ProfitAmount() > Currency(); }

private:
    // The host's ProfitLaborPercentage; 0 without system settings.
    double ProfitLaborPercent() const;

    TAttribute* const fDesignLabor = Attr("DesignLabor");
    TAttribute* const fJobDiscount = Attr("JobDiscount");
    TAttribute* const fMarginAdjustment = Attr("MarginAdjustment");
    TAttribute* const fMarketLevelAdjustment = Attr("MarketLevelAdjustment");
    TAttribute* const fMaterialCost = Attr("MaterialCost");
    TAttribute* const fMaterialMarkup = Attr("MaterialMarkup");
    TAttribute* const fMiscAdjustments = Attr("MiscAdjustments");
    TAttribute* const fOverriddenPriceAdjustment = Attr("OverriddenPriceAdjustment");
    TAttribute* const fProductionLabor = Attr("ProductionLabor");
    TAttribute* const fQuantityDiscount = Attr("QuantityDiscount");
    TAttribute* const fShopWorkloadAdjustment = Attr("ShopWorkloadAdjustment");
};

// Kept so that stored objects of it can be read; it computes nothing.
class TkvpboLineItemCalculator : public TPersistentObject
{
public:
    explicit TkvpboLineItemCalculator(const TClassMetadata* aClass);

    Currency MaterialCost() const { return Attribute(QStringLiteral("MaterialCost"))->AsCurrency(); }
    void SetMaterialCost(Currency aValue) { Attribute(QStringLiteral("MaterialCost"))->SetAsCurrency(aValue); }
    Currency MaterialTotal() const { return Attribute(QStringLiteral("MaterialTotal"))->AsCurrency(); }
    void SetMaterialTotal(Currency aValue) { Attribute(QStringLiteral("MaterialTotal"))->SetAsCurrency(aValue); }
    qint32 DesignTimeMinutes() const { return Attribute(QStringLiteral("DesignTimeMinutes"))->AsInteger(); }
    void SetDesignTimeMinutes(qint32 aValue) { Attribute(QStringLiteral("DesignTimeMinutes"))->SetAsInteger(aValue); }
    qint32 ProductionTimeMinutes() const { return Attribute(QStringLiteral("ProductionTimeMinutes"))->AsInteger(); }
    void SetProductionTimeMinutes(qint32 aValue)
    {
        Attribute(QStringLiteral("ProductionTimeMinutes"))->SetAsInteger(aValue);
    }
    TkvpboSubjectives* Subjectives() const;
};

// The class of a line item or of a settings object, by its model name.
using TkvpboPluginLineItemClass = QString;
using TkvpboPluginSettingsClass = QString;

// One line of an estimate or job as a pricing plug-in sees it. A plug-in
// derives its own class, supplies the material cost and the minutes, and
// this class turns them into a price and a cost breakdown. Every change of
// an attribute or a part recalculates the line (unless recalculation is
// off).
class TkvpboPluginLineItem : public TkvpboPluginObject
{
    KV_PBO_BOOLEAN(ApplyQuantityDiscount)
    KV_PBO_BOOLEAN(AutoDescription)
    KV_PBO_STRING(CopyAndColors)
    KV_PBO_INTEGER(CustomWasteMarkupPercentage)
    KV_PBO_STRING(Description)
    KV_PBO_FLOAT(NonDiscountedEachPrice)
    KV_PBO_BOOLEAN(Overridden)
    KV_PBO_STRING(QDiscID)
    KV_PBO_BOOLEAN(RoundTo2Places)
    KV_PBO_STRING(SalesTaxID)
    KV_PBO_BOOLEAN(Taxable)

public:
    explicit TkvpboPluginLineItem(const TClassMetadata* aClass);
    ~TkvpboPluginLineItem() override;

    // The stored quantity as InternalSetQuantity corrects it; a value
    // within 0.0001 of 0 reads (and is stored) as 1.
    double Quantity();
    // 0 is stored as 1.
    void SetQuantity(double aValue);
    double Each() const { return fEachAttr->AsFloat(); }
    // Also sets Total to kvRoundTo2(Each x Quantity).
    void SetEach(double aValue);
    Currency Total() const { return fTotalAttr->AsCurrency(); }
    // Stores the amount rounded to cents (halves to even) and sets Each to
    // Total / Quantity.
    void SetTotal(Currency aValue);
    TkvWasteMarkupMethod WasteMaterialMarkupMethod() const;
    void SetWasteMaterialMarkupMethod(TkvWasteMarkupMethod aValue);
    qint32 WasteMarkupPercentage();

    TkvpboSubjectives* Subjectives() const;

    // The upcharges applied to the line, in order.
    int AddUpcharge(TkvpboHarnessedUpcharge* aUpcharge);
    void InsertUpcharge(int aIndex, TkvpboHarnessedUpcharge* aUpcharge);
    void DeleteUpcharge(int aIndex);
    int RemoveUpcharge(TkvpboHarnessedUpcharge* aUpcharge);
    int IndexOfUpcharge(TkvpboHarnessedUpcharge* aUpcharge) const;
    void ClearUpcharges();
    TkvpboHarnessedUpcharge* Upcharges(int aIndex) const;
    void SetUpcharges(int aIndex, TkvpboHarnessedUpcharge* aUpcharge);
    int UpchargeCount() const { return fUpchargesAttr->Count(); }

    // The wrappers of the line's quantity discount and sales tax.
    TkvpboQuantityDiscount* QuantityDiscount() const;
    TkvpboSalesTax* SalesTax() const;
    // The plug-in's settings: fetched from the host on first use (or made
    // new with their defaults) and kept.
    TkvpboPluginSettings* Settings();
    // The built-in labour rates, fetched on first use and kept.
    TkvIntfPtr<IkvLaborRate> DesignRate();
    TkvIntfPtr<IkvLaborRate> ProductionRate();
    // Where the breakdown is written; none by default.
    TkvIntfPtr<IkvHardNumbers> HardNumbers() const { return fHardNumbers; }
    void SetHardNumbers(IkvHardNumbers* aValue) { fHardNumbers = aValue; }
    bool UseV1MarketLevelRange() const { return fUseV1MarketLevelRange; }
    QString DescriptionTextOnLastRecalc() const { return fDescriptionTextOnLastRecalc; }

    // Minutes with upcharges and difficulty, and their "H:MM" texts.
    double DesignTimeMinutes();
    double ProductionTimeMinutes();
    QString DesignTimeDisplay();
    // Empty while the line is initializing.
    QString ProductionTimeDisplay();
    // Adds 6 minutes per point of artwork complexity.
    void ArtworkComplexityAdjustment(double& aMinutes);

    // The adjustments of an amount by the subjective values.
    Currency ShopWorkloadAdjustment(Currency aAmount);
    Currency MarketLevelAdjustment(Currency aAmount);
    Currency MarginAdjustment(Currency aAmount);

    // Detail XML for the work order and the job manifest.
    static void AddWorkOrderXMLItem(QString& aXML, const QString& aDescr, const QVariant& aValue);
    static void AddJobManifestXMLItem(QString& aXML, const QString& aID, const QString& aListName,
                                      const QString& aDescription, const QString& aQuantity);

    int IndexOfCommonTaskByID(const QString& aID) const { return -1; }

    // What a plug-in supplies.
    virtual void Calc_Materials(Currency& aCost, Currency& aTotal);
    virtual double Calc_TotalProductionMinutes();
    virtual double Calc_DesignTimeMinutes();
    virtual QString GetAutoDescriptionText() { return QString(); }
    virtual void InternalSetQuantity(double& aQuantity) {}
    virtual Currency Calc_ProductionLabor();
    virtual Currency Calc_DesignLabor();
    virtual Currency Calc_DollarAmountUpcharges();
    // Adds 10 % of the minutes per point of general difficulty.
    virtual void GeneralDifficultyLevelAdjustment(double& aMinutes);
    virtual qint32 InternalGetMediaMarkupPercentage() { return 0; }
    // The model name of the plug-in's settings class. Every pricing plug-in
    // supplies it; without it the line cannot be priced.
    virtual TkvpboPluginSettingsClass PluginSettingsClass() const { return QString(); }
    virtual QString InternalGetWorkOrderDetailsXML() { return QString(); }
    virtual QString GetLineItemDetailsXML() { return QString(); }
    virtual QString InternalGetJobManifestDetailsXML() { return QString(); }
    // "NewLine" and "Upcharge n" with the description, for every upcharge.
    virtual QString InternalGetWorkOrderUpchargesDetailsXML();
    // Points the quantity-discount and sales-tax wrappers at their IDs.
    virtual void UpdateHarnessedItems();
    // The final total per square foot; false when the plug-in has none.
    virtual bool Final_Total_Per_SF(Currency& aFinalTotal);

protected:
    void InitializeDefaults() override;
    void InternalRecalculate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void OwnedObjectChanged(TPersistentObject* aPart) override;

private:
    Currency SumOfUpcharges(TkvUpchargeType aType) const;
    double SumOfUpchargeTotals(TkvUpchargeType aType) const;

    TAttribute* const fEachAttr = Attr("Each");
    TAttribute* const fQuantityAttr = Attr("Quantity");
    TAttribute* const fTotalAttr = Attr("Total");
    TAttribute* const fSubjectivesAttr = Attr("Subjectives");
    TAttribute* const fUpchargesAttr = Attr("Upcharges");
    TAttribute* const fWasteMaterialMarkupMethodAttr = Attr("WasteMaterialMarkupMethod");

    TObjectRef<TkvpboQuantityDiscount> fQuantityDiscount;
    TObjectRef<TkvpboSalesTax> fSalesTax;
    TObjectRef<TkvpboPluginSettings> fSettings;
    TkvIntfPtr<IkvLaborRate> fDesignRate;
    TkvIntfPtr<IkvLaborRate> fProductionRate;
    TkvIntfPtr<IkvHardNumbers> fHardNumbers;
    bool fUseV1MarketLevelRange = false;
    QString fDescriptionTextOnLastRecalc;
};
