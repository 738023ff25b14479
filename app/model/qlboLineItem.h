#pragma once

// A document's line. The lines of a document form a tree: the document's
// root line is a group whose children are the document's lines, and a
// group may hold groups to any depth. A plain line is usually priced by a
// pricing plug-in, which writes into it through IkvLineItem between
// RecalculateOff and RecalculateOn; the line then applies its quantity
// discount, works out its total, its sales tax and its share of the cost
// breakdown, and every change reaches the lines above it and the document.

#include "qlboObject.h"
#include "qlboHardNumbers.h"
#include "qlboSalesTax.h"

#include <memory>

class TQLboHardNumbers2;
class TQLboQuantityDiscount;

inline const QString kvDefaultQuantityDiscountID = QStringLiteral("qSystem - Default QuanDisc");
inline const QString kvDiscountLineItemClassName = QStringLiteral("TQLboDiscountLineItem");
inline const QString kvFreeFormPluginName = QStringLiteral("FreeFormPlugin");

class TQLboLineItem : public TkvCountedBy<TQLboObject, IkvLineItem>
{
public:
    explicit TQLboLineItem(const TClassMetadata* aClass);
    bool QueryBoInterface(const QUuid& aIID, void** aObj) override { return QueryInterface(aIID, aObj); }

    QString Description() const;
    void SetDescription(const QString& aValue) override;
    // Never 0: a 0 is stored as 1.
    double Quantity() const;
    void SetQuantity(double aValue) override;
    // The unit price after the quantity discount.
    double Each() const;
    // Also the price before the discount on an overridden line.
    void SetEach(double aValue) override;
    double NonDiscountedEachPrice() const;
    void SetNonDiscountedEachPrice(double aValue) override;
    Currency Total() const;
    // Also Each := Total / Quantity.
    void SetTotal(Currency aValue) override;
    // A group is taxable when any line below it is.
    bool Taxable() const;
    // Ignored on a group.
    void SetTaxable(bool aValue) override;
    TQLboSalesTax* SalesTax() const;
    // Keeps STaxID in step.
    void SetSalesTax(TQLboSalesTax* aTax);
    QString STaxID() const;
    // Refers to the sales tax of that Id (none, and the Id cleared, when
    // there is no such tax).
    void SetSTaxID(const QString& aValue) override;
    TQLboQuantityDiscount* QuantityDiscount() const;
    // Keeps QDiscID in step.
    void SetQuantityDiscount(TQLboQuantityDiscount* aRule);
    QString QDiscID() const;
    void SetQDiscID(const QString& aValue) override;
    bool ApplyQuantityDiscount() const;
    void SetApplyQuantityDiscount(bool aValue) override;
    bool IsGroupItem() const;
    void SetIsGroupItem(bool aValue);
    bool Overridden() const;
    void SetOverridden(bool aValue) override;
    bool Print() const;
    void SetPrint(bool aValue);
    // Set on the root line while a document prints: a group then counts its
    // printing children only. Always stored false.
    bool IgnoreNonPrintingSubItems() const;
    void SetIgnoreNonPrintingSubItems(bool aValue);
    QString PluginName() const;
    void SetPluginName(const QString& aValue);
    QString PluginDataObject() const;
    void SetPluginDataObject(const QString& aValue) override;
    QString CopyAndColors() const;
    void SetCopyAndColors(const QString& aValue) override;
    TQLboHardNumbers* HardNumbers() const;
    TQLboHardNumbers2* HardNumbers2() const;

    // Child lines, in order.
    int AddLineItem(TQLboLineItem* aLineItem);
    void InsertLineItem(int aIndex, TQLboLineItem* aLineItem);
    void DeleteLineItem(int aIndex);
    // Returns the index the line had, -1 when it was not a child.
    int RemoveLineItem(TQLboLineItem* aLineItem);
    int IndexOfLineItem(const TQLboLineItem* aLineItem) const;
    void ClearLineItems();
    void ExchangeLineItemsAtIndexes(int aIndex1, int aIndex2);
    TQLboLineItem* GetLineItems(int aIndex) const;
    void SetLineItems(int aIndex, TQLboLineItem* aLineItem);
    int LineItemCount() const;
    // The line above this one; null for a root line.
    TQLboLineItem* ParentLineItem() const;
    bool IsDiscountLine() const;

    // The sales tax of the line: a plain line's tax on its total; a group's
    // the sum of its children's, times its quantity and less its quantity
    // discount, each product rounded to four decimals.
    virtual Currency GetSalesTaxAmt();
    Currency SalesTaxAmt() { return GetSalesTaxAmt(); }
    // While one is alive (a document's whole tree recalculated), each
    // group's pass works out the group's sales tax while its lines are at
    // hand, and the group answers with it until it changes again.
    class TTreeTaxScope
    {
    public:
        TTreeTaxScope();
        ~TTreeTaxScope();
        TTreeTaxScope(const TTreeTaxScope&) = delete;
        TTreeTaxScope& operator=(const TTreeTaxScope&) = delete;
    };
    // The earlier form: a group applies quantity and discount only when it
    // names a quantity-discount rule.
    Currency GetSalesTaxAmtOld();
    // The line's sales tax per sales tax, to four decimals, worked out from
    // the same quantities, discounts and roundings as GetSalesTaxAmt and
    // adding up to it: a plain line's tax split by rate; a group's
    // children's shares summed by tax, each times the group's quantity and
    // less its quantity discount, the largest share taking what rounding
    // each tax on its own leaves against the group's amount (a few
    // ten-thousandths). aPrintingOnly leaves out a group's children that do
    // not print, as IgnoreNonPrintingSubItems does.
    virtual void FetchSalesTaxShares(TQLSalesTaxDetails& aShares, bool aPrintingOnly = false);
    // The same shares added to aShares (summed per tax); returns their sum,
    // the line's sales tax.
    Currency AddSalesTaxShares(TQLSalesTaxDetails& aShares);
    // The line's shares times aForceQuantity and less aDiscountPercent, to
    // four decimals. aIgnoreNonPrintingLineItems: none for a line
    // that does not print, and a group leaves out its children that do not
    // print (the lines below a printing child are part of its price).
    virtual void FetchSalesTaxDetails(TQLSalesTaxDetails& aDetails, double aDiscountPercent,
                                      bool aIgnoreNonPrintingLineItems, double aForceQuantity);
    // The percentage of the line's quantity-discount rule for its quantity;
    // 0 without a rule.
    double QuantityDiscountPercent() const;

    // Recalculates every line of the tree from the bottom up, then each
    // group once (one batch).
    void RecalculateTree();

    // IkvLineItem
    QString GetCopyAndColors() override { return CopyAndColors(); }
    double GetEach() override { return Each(); }
    TkvIntfPtr<IkvHardNumbers> _GetHardNumbers() override;
    QString GetDescription() override { return Description(); }
    QString GetPluginName() override { return PluginName(); }
    QString GetPluginDataObject() override { return PluginDataObject(); }
    Currency GetTotal() override { return Total(); }
    double GetQuantity() override { return Quantity(); }
    QString GetSTaxID() override { return STaxID(); }
    bool GetTaxable() override { return Taxable(); }
    bool GetOverridden() override { return Overridden(); }
    bool GetApplyQuantityDiscount() override { return ApplyQuantityDiscount(); }
    QString GetQDiscID() override { return QDiscID(); }
    qint32 GetLineItemCount() override { return LineItemCount(); }
    TkvIntfPtr<IkvLineItem> _GetLineItems(qint32 aIndex) override;
    double GetNonDiscountedEachPrice() override { return NonDiscountedEachPrice(); }
    void RecalculateOff() override { TQLboObject::RecalculateOff(); }
    void RecalculateOn() override { TQLboObject::RecalculateOn(); }

protected:
    void InitializeDefaults() override;
    void AfterCreate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void BeforeStore() override;
    void DoRecalculate() override;

    // The siblings before this line back to the previous discount line
    // (nearest first); empty without a parent.
    std::vector<TQLboLineItem*> LinesAboveInSection() const;

    TAttribute* const fDescription;
    TAttribute* const fQuantity;
    TAttribute* const fEach;
    TAttribute* const fNonDiscountedEachPrice;
    TAttribute* const fTotal;
    TAttribute* const fTaxable;
    TAttribute* const fSalesTax;
    TAttribute* const fSTaxID;
    TAttribute* const fQuantityDiscount;
    TAttribute* const fQDiscID;
    TAttribute* const fApplyQuantityDiscount;
    TAttribute* const fIsGroupItem;
    TAttribute* const fOverridden;
    TAttribute* const fPrint;
    TAttribute* const fIgnoreNonPrintingSubItems;
    TAttribute* const fPluginName;
    TAttribute* const fLineItems;
    TAttribute* const fHardNumbers;
    // Taken once from the class name.
    const bool fIsDiscountLine;

private:
    // Resolves a reference from its Id attribute; false when the change is
    // handled (nothing more to do for it).
    bool FollowIdChange(TAttribute* aIdAttribute, TAttribute* aReference, const QString& aClassName);
    void RebuildGroupHardNumbers();
    // The group's children's breakdowns summed, kept while no child (nor
    // any part of one) changes and the children stay the same: a child
    // that comes in is stamped anew, one that goes changes the count.
    const TQLboHardNumbers::TAmounts& ChildrenHardNumbers();
    // A group's tax from its children's: times the quantity, less the
    // quantity discount when it applies, each step to four decimals.
    Currency GroupTaxFrom(Currency aChildrenTax) const;
    Currency WalkGroupSalesTax();

    // The group's tax worked out by its last pass inside the tree scope of
    // generation fKeptTaxGeneration (0: none).
    Currency fKeptTax;
    quint64 fKeptTaxGeneration = 0;

    struct TChildrenSum
    {
        TQLboHardNumbers::TAmounts Amounts{};
        quint64 Stamp = 0; // LatestValueStamp() before the children were read
        int Count = -1;
    };
    std::unique_ptr<TChildrenSum> fChildrenSum;
};

void qlboLineItemRegister();
