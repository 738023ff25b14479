#pragma once

// Wrappers of the host's list members: a plug-in's handle on one member of
// a named list, by list name and member ID. The member itself is reached on
// demand through the host's list manager and its properties are passed
// straight through. The attributes a subclass adds (its extras) travel as
// the wrapper's XML in the member's PluginDataObject.

#include "kvIntf.h"
#include "kvPluginObject.h"

class TkvpboPrintSpeed;

class TkvpboListMember : public TkvpboPluginObject
{
public:
    explicit TkvpboListMember(const TClassMetadata* aClass);

    QString ListName() const { return fListNameAttr->AsString(); }
    // Stores the name, empties ListMemberID and forgets the loaded member.
    void SetListName(const QString& aValue);
    QString ListMemberID() const { return fListMemberIDAttr->AsString(); }
    // Rebinds the wrapper to the member of that ID (see LoadListMember); an
    // empty ID leaves a stub alone and binds a bound wrapper to a new member.
    void SetListMemberID(const QString& aValue);
    QString LastListMemberID() const { return fLastListMemberID; }
    // Bound to no stored member.
    bool IsNew() const { return fIsNew; }
    bool IsStub() const { return fIsNew; }

    // The host member, loaded on first use. Binding a wrapper for a read
    // changes nothing: no changed mark, no event, no recalculation.
    TkvIntfPtr<IkvListMember> ListMember();
    // Takes over an existing host member: its extras (from its plug-in
    // data) or its list, and its ID. The member is fetched again by ID on
    // first use.
    void SetListMember(IkvListMember* aValue);

    // Binds the wrapper to its host member: the member of ListMemberID in
    // ListName (its extras copied in, but never the ID they name), else a
    // newly created one.
    virtual void LoadListMember();
    // Asks the host member to store itself.
    void StoreMe();

    // No object for an empty text; otherwise the object that the text
    // describes. A class the model does not know raises EPersistenceError.
    static TPersistentObjectRef XMLToInstantObject(const QString& aXML);

    // Passed through to the host member.
    QString AcctLinkID();
    void SetAcctLinkID(const QString& aValue);
    bool Active();
    void SetActive(bool aValue);
    QDateTime CreatedDateTime();
    QString Description();
    void SetDescription(const QString& aValue);
    QString ListID();
    void SetListID(const QString& aValue);
    bool Locked();
    void SetLocked(bool aValue);
    QDateTime ModifiedDateTime();
    QString PluginDataObject();
    void SetPluginDataObject(const QString& aValue);
    QString UniqueListName();
    void SetUniqueListName(const QString& aValue);

protected:
    void InitializeDefaults() override;
    TAttribute* ListMemberIDAttribute() const { return fListMemberIDAttr; }

    // The member seen through T; empty when it is not of that kind.
    template <class T>
    TkvIntfPtr<T> Typed()
    {
        return kvQuery<T>(ListMember());
    }
    // The same, failing when the member is not of that kind.
    template <class T>
    TkvIntfPtr<T> Checked(const char* aKind)
    {
        auto p = Typed<T>();
        if (!p)
            FailKind(aKind);
        return p;
    }

private:
    [[noreturn]] void FailKind(const char* aKind);
    void TakeValuesFrom(const QString& aXML, const QString& aMemberID, const QString& aListName);

    TAttribute* const fListNameAttr = Attr("ListName");
    TAttribute* const fListMemberIDAttr = Attr("ListMemberID");
    TkvIntfPtr<IkvListMember> fListMember;
    QString fLastListMemberID;
    bool fIsNew = true;
    // Set while ListMember() binds the wrapper for a read.
    bool fBindingForRead = false;
};

// The class of a wrapper, by its model name.
using TkvpboListMemberClass = QString;

#define KV_PASS_STRING(Intf, Kind, Name)                                                           \
    QString Name() { return Checked<Intf>(Kind)->Get##Name(); }                                    \
    void Set##Name(const QString& aValue) { Checked<Intf>(Kind)->Set##Name(aValue); }

class TkvpboListItem : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvListItem> ListItem() { return Typed<IkvListItem>(); }
    void SetListItem(IkvListItem* aValue) { SetListMember(aValue); }
    Currency Total() { return Checked<IkvListItem>("list item")->GetTotal(); }
    void SetTotal(Currency aValue) { Checked<IkvListItem>("list item")->SetTotal(aValue); }
};

class TkvpboMaterialItem : public TkvpboListItem
{
public:
    using TkvpboListItem::TkvpboListItem;
    TkvIntfPtr<IkvMaterialItem> MaterialItem() { return Typed<IkvMaterialItem>(); }
    void SetMaterialItem(IkvMaterialItem* aValue) { SetListMember(aValue); }
    Currency Cost() { return Checked<IkvMaterialItem>("material")->GetCost(); }
    void SetCost(Currency aValue) { Checked<IkvMaterialItem>("material")->SetCost(aValue); }
    qint32 MarkupPercentage() { return Checked<IkvMaterialItem>("material")->GetMarkupPercentage(); }
    KV_PASS_STRING(IkvMaterialItem, "material", PartNumber)
};

class TkvpboDimensionalItem : public TkvpboMaterialItem
{
public:
    using TkvpboMaterialItem::TkvpboMaterialItem;
    TkvIntfPtr<IkvDimensionalItem> DimensionalItem() { return Typed<IkvDimensionalItem>(); }
    void SetDimensionalItem(IkvDimensionalItem* aValue) { SetListMember(aValue); }
    bool AutoEnterSize() { return Checked<IkvDimensionalItem>("dimensional item")->GetAutoEnterSize(); }
    void SetAutoEnterSize(bool aValue) { Checked<IkvDimensionalItem>("dimensional item")->SetAutoEnterSize(aValue); }
    double CostPer(TQLUnit aUnit) { return Checked<IkvDimensionalItem>("dimensional item")->CostPer(aUnit); }
    double TotalPer(TQLUnit aUnit) { return Checked<IkvDimensionalItem>("dimensional item")->TotalPer(aUnit); }
};

class TkvpboOneDimensionalItem : public TkvpboDimensionalItem
{
public:
    using TkvpboDimensionalItem::TkvpboDimensionalItem;
    TkvIntfPtr<IkvOneDimensionalItem> OneDimensionalItem() { return Typed<IkvOneDimensionalItem>(); }
    void SetOneDimensionalItem(IkvOneDimensionalItem* aValue) { SetListMember(aValue); }
    TkvIntfPtr<IkvMeasure> Length() { return Checked<IkvOneDimensionalItem>("one-dimensional item")->GetLength_(); }
};

class TkvpboTwoDimensionalItem : public TkvpboDimensionalItem
{
public:
    using TkvpboDimensionalItem::TkvpboDimensionalItem;
    TkvIntfPtr<IkvTwoDimensionalItem> TwoDimensionalItem() { return Typed<IkvTwoDimensionalItem>(); }
    void SetTwoDimensionalItem(IkvTwoDimensionalItem* aValue) { SetListMember(aValue); }
    TkvIntfPtr<IkvMeasure> Width() { return Checked<IkvTwoDimensionalItem>("two-dimensional item")->GetWidth_(); }
    TkvIntfPtr<IkvMeasure> Height() { return Checked<IkvTwoDimensionalItem>("two-dimensional item")->GetHeight_(); }
    // Width x height in aSquareUnits.
    double Area(TQLUnit aSquareUnits);
    // The shorter (longer) side in its own unit; the width when both are
    // equally long.
    double ShortDimensionLength();
    TQLUnit ShortDimensionUnits();
    double LongDimensionLength();
    TQLUnit LongDimensionUnits();

private:
    TkvIntfPtr<IkvMeasure> ShortSide();
    TkvIntfPtr<IkvMeasure> LongSide();
};

class TkvpboThreeDimensionalItem : public TkvpboDimensionalItem
{
public:
    using TkvpboDimensionalItem::TkvpboDimensionalItem;
    TkvIntfPtr<IkvThreeDimensionalItem> ThreeDimensionalItem() { return Typed<IkvThreeDimensionalItem>(); }
    void SetThreeDimensionalItem(IkvThreeDimensionalItem* aValue) { SetListMember(aValue); }
    TkvIntfPtr<IkvMeasure> Width() { return Checked<IkvThreeDimensionalItem>("three-dimensional item")->GetWidth_(); }
    TkvIntfPtr<IkvMeasure> Height() { return Checked<IkvThreeDimensionalItem>("three-dimensional item")->GetHeight_(); }
    TkvIntfPtr<IkvMeasure> Depth() { return Checked<IkvThreeDimensionalItem>("three-dimensional item")->GetDepth_(); }
};

class TkvpboLiquidItem : public TkvpboMaterialItem
{
public:
    using TkvpboMaterialItem::TkvpboMaterialItem;
    TkvIntfPtr<IkvLiquidItem> LiquidItem() { return Typed<IkvLiquidItem>(); }
    void SetLiquidItem(IkvLiquidItem* aValue) { SetListMember(aValue); }
    TkvIntfPtr<IkvMeasure> Coverage() { return Checked<IkvLiquidItem>("liquid")->GetCoverage_(); }
    TkvIntfPtr<IkvMeasure> Volume() { return Checked<IkvLiquidItem>("liquid")->GetVolume_(); }
    double CostPer(TQLUnit aUnit) { return Checked<IkvLiquidItem>("liquid")->CostPer(aUnit); }
    double TotalPer(TQLUnit aUnit) { return Checked<IkvLiquidItem>("liquid")->TotalPer(aUnit); }
};

class TkvpboGarment : public TkvpboMaterialItem
{
public:
    using TkvpboMaterialItem::TkvpboMaterialItem;
    TkvIntfPtr<IkvGarment> Garment() { return Typed<IkvGarment>(); }
    void SetGarment(IkvGarment* aValue) { SetListMember(aValue); }
};

class TkvpboLaborRate : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvLaborRate> LaborRate() { return Typed<IkvLaborRate>(); }
    void SetLaborRate(IkvLaborRate* aValue) { SetListMember(aValue); }
    bool IsADesignRate() { return Checked<IkvLaborRate>("labor rate")->GetIsDesignRate(); }
    void SetIsADesignRate(bool aValue) { Checked<IkvLaborRate>("labor rate")->SetIsDesignRate(aValue); }
    Currency RatePerHour() { return Checked<IkvLaborRate>("labor rate")->GetRatePerHour(); }
    Currency RatePerMinute() { return Checked<IkvLaborRate>("labor rate")->GetRatePerMinute(); }
};

class TkvpboMachine : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvMachine> Machine() { return Typed<IkvMachine>(); }
    void SetMachine(IkvMachine* aValue) { SetListMember(aValue); }
};

// A wide-format printer with its print speeds as extras.
class TkvpboPrinter : public TkvpboMachine
{
public:
    explicit TkvpboPrinter(const TClassMetadata* aClass);

    int AddPrintSpeed(TkvpboPrintSpeed* aPrintSpeed);
    void InsertPrintSpeed(int aIndex, TkvpboPrintSpeed* aPrintSpeed);
    void DeletePrintSpeed(int aIndex);
    int RemovePrintSpeed(TkvpboPrintSpeed* aPrintSpeed);
    int IndexOfPrintSpeed(TkvpboPrintSpeed* aPrintSpeed) const;
    void ClearPrintSpeeds();
    TkvpboPrintSpeed* PrintSpeeds(int aIndex) const;
    void SetPrintSpeeds(int aIndex, TkvpboPrintSpeed* aPrintSpeed);
    int PrintSpeedCount() const { return fPrintSpeedsAttr->Count(); }
    // The first print speed whose description is exactly aDescription;
    // none for an empty text.
    TkvpboPrintSpeed* FindPrintSpeedByDescription(const QString& aDescription) const;

protected:
    void Initialize() override;

private:
    TAttribute* const fPrintSpeedsAttr = Attr("PrintSpeeds");
};

class TkvpboContact : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvContact> Contact() { return Typed<IkvContact>(); }
    void SetContact(IkvContact* aValue) { SetListMember(aValue); }
    KV_PASS_STRING(IkvContact, "contact", ContactName)
    KV_PASS_STRING(IkvContact, "contact", Email)
    KV_PASS_STRING(IkvContact, "contact", Fax)
    KV_PASS_STRING(IkvContact, "contact", FirstName)
    KV_PASS_STRING(IkvContact, "contact", LastName)
    KV_PASS_STRING(IkvContact, "contact", Phone1)
    KV_PASS_STRING(IkvContact, "contact", Phone2)
    KV_PASS_STRING(IkvContact, "contact", Salutation)
};

class TkvpboCompany : public TkvpboContact
{
public:
    using TkvpboContact::TkvpboContact;
    TkvIntfPtr<IkvCompany> Company() { return Typed<IkvCompany>(); }
    void SetCompany(IkvCompany* aValue) { SetListMember(aValue); }
    KV_PASS_STRING(IkvCompany, "company", CompanyName)
    KV_PASS_STRING(IkvCompany, "company", Website)
    KV_PASS_STRING(IkvCompany, "company", BAddress1)
    KV_PASS_STRING(IkvCompany, "company", BAddress2)
    KV_PASS_STRING(IkvCompany, "company", BCity)
    KV_PASS_STRING(IkvCompany, "company", BState)
    KV_PASS_STRING(IkvCompany, "company", BZip)
    KV_PASS_STRING(IkvCompany, "company", BCountry)
    KV_PASS_STRING(IkvCompany, "company", SAddress1)
    KV_PASS_STRING(IkvCompany, "company", SAddress2)
    KV_PASS_STRING(IkvCompany, "company", SCity)
    KV_PASS_STRING(IkvCompany, "company", SState)
    KV_PASS_STRING(IkvCompany, "company", SZip)
    KV_PASS_STRING(IkvCompany, "company", SCountry)
};

class TkvpboCustomer : public TkvpboCompany
{
public:
    using TkvpboCompany::TkvpboCompany;
    TkvIntfPtr<IkvCustomer> Customer() { return Typed<IkvCustomer>(); }
    void SetCustomer(IkvCustomer* aValue) { SetListMember(aValue); }
    bool TaxExempt() { return Checked<IkvCustomer>("customer")->GetTaxExempt(); }
    void SetTaxExempt(bool aValue) { Checked<IkvCustomer>("customer")->SetTaxExempt(aValue); }

protected:
    void InitializeDefaults() override;
};

class TkvpboVendor : public TkvpboCompany
{
public:
    using TkvpboCompany::TkvpboCompany;
    TkvIntfPtr<IkvVendor> Vendor() { return Typed<IkvVendor>(); }
    void SetVendor(IkvVendor* aValue) { SetListMember(aValue); }
    qint32 CataloxID() { return Checked<IkvVendor>("vendor")->GetCataloxID(); }
    void SetCataloxID(qint32 aValue) { Checked<IkvVendor>("vendor")->SetCataloxID(aValue); }

protected:
    void InitializeDefaults() override;
};

class TkvpboQuantityDiscount : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvQuantityDiscount> QuantityDiscount() { return Typed<IkvQuantityDiscount>(); }
    void SetQuantityDiscount(IkvQuantityDiscount* aValue) { SetListMember(aValue); }
    double DiscountPerNumPieces();
    void SetDiscountPerNumPieces(double aValue);
    double MaxDiscount();
    void SetMaxDiscount(double aValue);
    qint32 NumPieces();
    void SetNumPieces(qint32 aValue);
    // DiscountPerNumPieces for every whole NumPieces in aQuantity, at most
    // MaxDiscount: the shared rule kvQuantityDiscountPercent on the host
    // member's three values.
    double DiscountPercentForQuantity(double aQuantity);

protected:
    void InitializeDefaults() override;
};

class TkvpboUpcharge : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvUpcharge> Upcharge() { return Typed<IkvUpcharge>(); }
    void SetUpcharge(IkvUpcharge* aValue) { SetListMember(aValue); }
    double Value() { return Checked<IkvUpcharge>("upcharge")->GetValue(); }
    void SetValue(double aValue) { Checked<IkvUpcharge>("upcharge")->SetValue(aValue); }
    double Quantity() { return Checked<IkvUpcharge>("upcharge")->GetQuantity(); }
    void SetQuantity(double aValue) { Checked<IkvUpcharge>("upcharge")->SetQuantity(aValue); }
    TkvUpchargeType UpchargeType() { return Checked<IkvUpcharge>("upcharge")->GetUpchargeType(); }
    void SetUpchargeType(TkvUpchargeType aValue) { Checked<IkvUpcharge>("upcharge")->SetUpchargeType(aValue); }
    double Total() { return Checked<IkvUpcharge>("upcharge")->GetTotal(); }

protected:
    void InitializeDefaults() override;
};

class TkvpboSalesTax : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
    TkvIntfPtr<IkvSalesTax> SalesTax() { return Typed<IkvSalesTax>(); }
    void SetSalesTax(IkvSalesTax* aValue) { SetListMember(aValue); }

protected:
    void InitializeDefaults() override;
};

// A vinyl with its colours, coverage and overlap as extras.
class TkvpboVinyl : public TkvpboTwoDimensionalItem
{
    KV_PBO_INTEGER(Colors)
    KV_PBO_INTEGER(CoveragePercent)
    KV_PBO_BOOLEAN(Overlaps)

public:
    explicit TkvpboVinyl(const TClassMetadata* aClass);

protected:
    void InitializeDefaults() override;
    // A member ID left empty clears the coverage.
    void AttributeChanged(TAttribute* aAttribute) override;
};

// The base of members of plug-in-defined lists.
class TkvpboCustom : public TkvpboListMember
{
public:
    using TkvpboListMember::TkvpboListMember;
};

// A plain reference to a list member; it loads nothing.
class TkvpboListMemberReference : public TkvpboPluginObject
{
    KV_PBO_STRING(ListMemberID)
    KV_PBO_STRING(ListName)

public:
    explicit TkvpboListMemberReference(const TClassMetadata* aClass);
};
