#pragma once

// The plug-in contract: every interface through which the main program, the
// plug-in business objects and the plug-in libraries reach each other.
// Each interface is a pure abstract class on IInterface (kvInterface.h) that
// states its GUID and its parent and declares its operations in contract
// order; the order is part of the contract, never reorder. Enumerations are
// stored as their ordinals, never reorder them either.
//
// Passing rules: interface arguments are borrowed (no reference changes
// hands); interface results come as TkvIntfPtr holding a reference of the
// caller's; an empty result means "none". Neither side frees the other's
// objects.

#include "kvCurrency.h"
#include "kvInterface.h"
#include "kvModuleIntf.h"
#include "kvTypes.h"
#include "kvUnits.h"
#include "MemTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QImage;
class QObject;
class TPersistentObject;

// ---------------------------------------------------------------------------
// Enumerations of the contract

// Where a visual plug-in's command is placed.
enum TkvRootMenu : int {
    kvrmQuickQuote = 0,
    kvrmManagement = 1,
    kvrmDebug = 2,
    kvrmService = 3, // no menu entry
};

// The ribbon's tabs (declared for the ribbon).
enum TkvRibbonTabs : int {
    kvrtConnect = 0,
    kvrtHome = 1,
    kvrtLists = 2,
    kvrtReport = 3,
    kvrtTools = 4,
    kvrtHelp = 5,
};

enum TkvUpchargeType : int {
    utDesignMin = 0,        // minutes of design time
    utProductionMin = 1,    // minutes of production time
    utDesignPercent = 2,    // percent of design time
    utProductionPercent = 3, // percent of production time
    utDollarAmount = 4,     // money amount
};

enum TkvHardNumbers2Column : int {
    hn2Expenses = 0,
    hn2Profits = 1,
};

enum TkvHardNumbers2Category : int {
    hn2MatCosts = 0,
    hn2MatMarkups = 1,
    hn2OverheadDesignLabor = 2,
    hn2OverheadProductionLabor = 3,
    hn2Discounts = 4,
    hn2Upcharges = 5,
    hn2Adjustments = 6,
};

// A notification handler (the plug-in's OK and Cancel); the sender is the
// plug-in's window.
using TkvNotifyEvent = std::function<void(QObject* aSender)>;

// ---------------------------------------------------------------------------
// Forward declarations

class IkvObject;
class IkvListMember;
class IkvCustom;
class IkvJobStatusFlag;
class IkvListItem;
class IkvTerms;
class IkvDiscount;
class IkvSalesTax;
class IkvQuantityDiscount;
class IkvUpcharge;
class IkvCommission;
class IkvContact;
class IkvCompany;
class IkvCustomer;
class IkvVendor;
class IkvSalesperson;
class IkvTransaction;
class IkvDeposit;
class IkvFinDoc;
class IkvEstimate;
class IkvJob;
class IkvLineItem;
class IkvSystemSettings;
class IkvHardNumbers;
class IkvHardNumbers2;
class IkvHardNumbers2Item;
class IkvHardNumbers2LaborItem;
class IkvHardNumbers2MaterialItem;
class IkvMeasure;
class IkvMaterialItem;
class IkvDimensionalItem;
class IkvOneDimensionalItem;
class IkvTwoDimensionalItem;
class IkvThreeDimensionalItem;
class IkvLiquidItem;
class IkvPartItem;
class IkvGarment;
class IkvGarmentImageArea;
class IkvLaborRate;
class IkvLaborItem;
class IkvMachine;
class IkvProductionSpeed;
class IQLHostServices;
class IQLListManager;
class IQLSettings;
class IkvTemplateManager;
class IkvBasicEditForm;
class IkvVisualPlugin;
class IkvPricingPlugin;
class IkvListMemberEditorPlugin;
class IQLPlugin;
class IQLDebugPlugin;

// ===========================================================================
// Business objects: objects and list members

// Base of every business-object interface.
class IkvObject : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{35DEE580-7FFF-4703-BC41-F39C9B4A4609}")
    virtual QString GetID() = 0;
    virtual void SetID(const QString& aValue) = 0;
    virtual void StoreMe() = 0;
    virtual QString InstantClassName() = 0;
};

// A member of a named list; PluginDataObject holds a plug-in's extras as XML.
class IkvListMember : public IkvObject
{
    KV_INTERFACE_ID(IkvObject, "{DD48A6A8-3BDA-4D70-896A-FD907A1E4B1F}")
    virtual QString GetAcctLinkID() = 0;
    virtual bool GetActive() = 0;
    virtual QDateTime GetCreatedDateTime() = 0;
    virtual QString GetDescription() = 0;
    virtual QString GetListID() = 0;
    virtual bool GetLocked() = 0;
    virtual QDateTime GetModifiedDateTime() = 0;
    virtual QString GetPluginDataObject() = 0;
    virtual QString GetUniqueListName() = 0;
    virtual void SetAcctLinkID(const QString& aValue) = 0;
    virtual void SetActive(bool aValue) = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetListID(const QString& aValue) = 0;
    virtual void SetLocked(bool aValue) = 0;
    virtual void SetPluginDataObject(const QString& aValue) = 0;
    virtual void SetUniqueListName(const QString& aValue) = 0;
};

class IkvCustom : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{CAA9F2DF-4FE1-44FC-AF06-DC071534EDE8}")
};

class IkvJobStatusFlag : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{7A054938-07CA-4917-B6CA-D65607179B31}")
};

// A priced list item.
class IkvListItem : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{5254F59F-7EF6-4706-917C-FE6D6209BDA5}")
    virtual Currency GetTotal() = 0;
    virtual qint32 GetCXItemID() = 0;
    virtual void SetTotal(Currency aValue) = 0;
    virtual void SetCXItemID(qint32 aValue) = 0;
};

class IkvTerms : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{BA1EED3E-05CC-49B9-AB8A-B76B8988E994}")
    virtual TQLTermsType GetTermsType() = 0;
    virtual void SetTermsType(TQLTermsType aValue) = 0;
};

class IkvDiscount : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{8164EB31-C3B0-442E-BCB2-3E747BAC0F64}")
    virtual double GetFactor() = 0; // the percentage divided by 100
    virtual double GetPercentage() = 0;
    virtual void SetFactor(double aValue) = 0;
    virtual void SetPercentage(double aValue) = 0;
};

// A single sales-tax rate or a group of rates.
class IkvSalesTax : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{BB62C434-93DA-493F-8070-76E430DE13B9}")
    virtual double GetFactor() = 0;
    virtual double GetPercentage() = 0;
    virtual qint32 GetSalesTaxCount() = 0;
    // The member tax at that position of a group.
    virtual TkvIntfPtr<IkvSalesTax> _GetSalesTaxes(qint32 aIndex) = 0;
    virtual TQLboSalesTaxType GetTaxType() = 0;
    virtual void SetFactor(double aValue) = 0;
    virtual void SetPercentage(double aValue) = 0;
    virtual void SetTaxType(TQLboSalesTaxType aValue) = 0;
};

class IkvQuantityDiscount : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{C2CC47F7-8938-4EE6-88A1-8737DF5361C3}")
    virtual double DiscountPercentForQuantity(double aQuantity) = 0;
    virtual double GetDiscountPerNumPieces() = 0;
    virtual double GetMaxDiscount() = 0;
    virtual qint32 GetNumPieces() = 0;
    virtual void SetDiscountPerNumPieces(double aValue) = 0;
    virtual void SetMaxDiscount(double aValue) = 0;
    virtual void SetNumPieces(qint32 aValue) = 0;
};

class IkvUpcharge : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{45981A6D-148F-4AFA-A635-61E14B8C2CBF}")
    virtual TkvUpchargeType GetUpchargeType() = 0;
    virtual double GetQuantity() = 0;
    virtual double GetTotal() = 0;
    virtual double GetValue() = 0;
    virtual void SetUpchargeType(TkvUpchargeType aValue) = 0;
    virtual void SetQuantity(double aValue) = 0;
    virtual void SetValue(double aValue) = 0;
};

// The commission terms of a salesperson.
class IkvCommission : public IkvObject
{
    KV_INTERFACE_ID(IkvObject, "{A2098C96-6875-40F3-A658-D07C7A1B184A}")
    virtual double GetCommissionPercent() = 0;
    virtual bool GetPayOnProfitsOnly() = 0;
    virtual void SetCommissionPercent(double aValue) = 0;
    virtual void SetPayOnProfitsOnly(bool aValue) = 0;
};

// ===========================================================================
// Business objects: contacts

class IkvContact : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{331B1DDA-2CDE-4013-9981-017BF48CC206}")
    virtual QString GetContactName() = 0;
    virtual QString GetEmail() = 0;
    virtual QString GetPhone2() = 0;
    virtual QString GetLastName() = 0;
    virtual QString GetSalutation() = 0;
    virtual QString GetFirstName() = 0;
    virtual QString GetPhone1() = 0;
    virtual QString GetFax() = 0;
    virtual void SetContactName(const QString& aValue) = 0;
    virtual void SetEmail(const QString& aValue) = 0;
    virtual void SetPhone2(const QString& aValue) = 0;
    virtual void SetLastName(const QString& aValue) = 0;
    virtual void SetSalutation(const QString& aValue) = 0;
    virtual void SetFirstName(const QString& aValue) = 0;
    virtual void SetPhone1(const QString& aValue) = 0;
    virtual void SetFax(const QString& aValue) = 0;
};

// A company contact, customer or vendor: billing (B) and shipping (S) address.
class IkvCompany : public IkvContact
{
    KV_INTERFACE_ID(IkvContact, "{B4644696-E89F-49CD-A626-DB9B30F369C2}")
    virtual QString GetBAddress1() = 0;
    virtual QString GetBAddress2() = 0;
    virtual QString GetSAddress1() = 0;
    virtual QString GetSAddress2() = 0;
    virtual QString GetBCountry() = 0;
    virtual QString GetBZip() = 0;
    virtual QString GetBState() = 0;
    virtual QString GetBCity() = 0;
    virtual QString GetSCity() = 0;
    virtual QString GetSCountry() = 0;
    virtual QString GetSState() = 0;
    virtual QString GetSZip() = 0;
    virtual QString GetCompanyName() = 0;
    virtual QString GetWebsite() = 0;
    virtual void SetBAddress1(const QString& aValue) = 0;
    virtual void SetBAddress2(const QString& aValue) = 0;
    virtual void SetSAddress1(const QString& aValue) = 0;
    virtual void SetSAddress2(const QString& aValue) = 0;
    virtual void SetBCountry(const QString& aValue) = 0;
    virtual void SetBZip(const QString& aValue) = 0;
    virtual void SetBState(const QString& aValue) = 0;
    virtual void SetBCity(const QString& aValue) = 0;
    virtual void SetSCity(const QString& aValue) = 0;
    virtual void SetSCountry(const QString& aValue) = 0;
    virtual void SetSState(const QString& aValue) = 0;
    virtual void SetSZip(const QString& aValue) = 0;
    virtual void SetCompanyName(const QString& aValue) = 0;
    virtual void SetWebsite(const QString& aValue) = 0;
};

class IkvCustomer : public IkvCompany
{
    KV_INTERFACE_ID(IkvCompany, "{2178BA43-488D-498E-8A85-A805EF53FDAE}")
    virtual bool GetTaxExempt() = 0;
    virtual void SetTaxExempt(bool aValue) = 0;
};

class IkvVendor : public IkvCompany
{
    KV_INTERFACE_ID(IkvCompany, "{E77F714B-70F9-4561-908A-802104360FA5}")
    virtual qint32 GetCataloxID() = 0;
    virtual void SetCataloxID(qint32 aValue) = 0;
};

class IkvSalesperson : public IkvContact
{
    KV_INTERFACE_ID(IkvContact, "{4D1F9206-4536-4BBD-ADD7-D34C30361656}")
    virtual QString GetAddress1() = 0;
    virtual QString GetAddress2() = 0;
    virtual QString GetCity() = 0;
    virtual TkvIntfPtr<IkvCommission> _GetCommission() = 0;
    virtual QString GetCountry() = 0;
    virtual QString GetState() = 0;
    virtual QString GetZip() = 0;
    virtual void SetAddress1(const QString& aValue) = 0;
    virtual void SetAddress2(const QString& aValue) = 0;
    virtual void SetCity(const QString& aValue) = 0;
    virtual void SetCountry(const QString& aValue) = 0;
    virtual void SetState(const QString& aValue) = 0;
    virtual void SetZip(const QString& aValue) = 0;
};

// ===========================================================================
// Business objects: documents and line items

// A money transaction. Date and Description are written through their
// setters and read through GetDate (the date part) and GetDescription.
class IkvTransaction : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{4EBFF2D9-ACEB-46F5-8054-47DCCED00481}")
    virtual QDateTime GetDate() = 0;
    virtual QString GetDescription() = 0;
    virtual QString GetNumber() = 0;
    virtual Currency GetTotal() = 0;
    virtual void SetDate(const QDateTime& aValue) = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetNumber(const QString& aValue) = 0;
    virtual void SetTotal(Currency aValue) = 0;
};

class IkvDeposit : public IkvTransaction
{
    KV_INTERFACE_ID(IkvTransaction, "{47F29ED3-7747-4CB9-A8D6-543CE75078F2}")
};

// An estimate or a job. BAddress and SAddress are the address blocks as text.
class IkvFinDoc : public IkvObject
{
    KV_INTERFACE_ID(IkvObject, "{362F0206-1102-4636-9F79-C58ACCCDE47E}")
    virtual QString GetAcctLinkID() = 0;
    virtual bool GetArchived() = 0;
    virtual QString GetBAddress() = 0;
    virtual QString GetBAddress1() = 0;
    virtual QString GetBAddress2() = 0;
    virtual QString GetBCity() = 0;
    virtual QString GetBCountry() = 0;
    virtual QString GetBState() = 0;
    virtual QString GetBZip() = 0;
    virtual QString GetCoverLetter() = 0;
    virtual TkvIntfPtr<IkvCustomer> _GetCustomer() = 0;
    virtual QString GetCustomerPO() = 0;
    virtual QDateTime GetDate() = 0;
    virtual QString GetDescription() = 0;
    virtual TkvIntfPtr<IkvDiscount> _GetDiscount() = 0;
    virtual Currency GetDiscountAmt() = 0;
    virtual Currency GetExpenses() = 0;
    virtual QString GetFinDocID() = 0;
    // The root line item that holds the document's lines.
    virtual TkvIntfPtr<IkvLineItem> _GetLineItem() = 0;
    virtual Currency GetNegativeDiscountAmt() = 0;
    virtual QString GetNumber() = 0;
    virtual bool GetPrintCoverLetter() = 0;
    virtual bool GetPrintCustomMessagesInFooter() = 0;
    virtual QString GetProductionNotes() = 0;
    virtual Currency GetProfits() = 0;
    virtual QString GetSAddress() = 0;
    virtual QString GetSAddress1() = 0;
    virtual QString GetSAddress2() = 0;
    virtual TkvIntfPtr<IkvSalesperson> _GetSalesperson() = 0;
    virtual Currency GetSalesTaxAmount() = 0;
    virtual QString GetSCity() = 0;
    virtual QString GetSCountry() = 0;
    virtual QString GetSState() = 0;
    virtual TkvIntfPtr<IkvJobStatusFlag> _GetStatus() = 0;
    virtual Currency GetSubtotal() = 0;
    virtual QString GetSZip() = 0;
    virtual TkvIntfPtr<IkvTerms> _GetTerms() = 0;
    virtual Currency GetTotal() = 0;
    virtual void SetAcctLinkID(const QString& aValue) = 0;
    virtual void SetArchived(bool aValue) = 0;
    virtual void SetBAddress(const QString& aValue) = 0;
    virtual void SetBAddress1(const QString& aValue) = 0;
    virtual void SetBAddress2(const QString& aValue) = 0;
    virtual void SetBCity(const QString& aValue) = 0;
    virtual void SetBCountry(const QString& aValue) = 0;
    virtual void SetBState(const QString& aValue) = 0;
    virtual void SetBZip(const QString& aValue) = 0;
    virtual void SetCoverLetter(const QString& aValue) = 0;
    virtual void SetCustomerPO(const QString& aValue) = 0;
    virtual void SetDate(const QDateTime& aValue) = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetExpenses(Currency aValue) = 0;
    virtual void SetFinDocID(const QString& aValue) = 0;
    virtual void SetNumber(const QString& aValue) = 0;
    virtual void SetPrintCoverLetter(bool aValue) = 0;
    virtual void SetPrintCustomMessagesInFooter(bool aValue) = 0;
    virtual void SetProductionNotes(const QString& aValue) = 0;
    virtual void SetProfits(Currency aValue) = 0;
    virtual void SetSAddress(const QString& aValue) = 0;
    virtual void SetSAddress1(const QString& aValue) = 0;
    virtual void SetSAddress2(const QString& aValue) = 0;
    virtual void SetSCity(const QString& aValue) = 0;
    virtual void SetSCountry(const QString& aValue) = 0;
    virtual void SetSState(const QString& aValue) = 0;
    virtual void SetSZip(const QString& aValue) = 0;
    // Fills aStrings with the document's sales-tax breakdown.
    virtual void FetchSalesTaxDetails(QStringList& aStrings, bool aIgnoreNonPrintingLineItems) = 0;
};

class IkvEstimate : public IkvFinDoc
{
    KV_INTERFACE_ID(IkvFinDoc, "{8DA6AE0E-CD26-44C1-BD95-3B7F8697FA7C}")
    virtual double GetProductionDays() = 0;
    virtual void SetProductionDays(double aValue) = 0;
};

class IkvJob : public IkvFinDoc
{
    KV_INTERFACE_ID(IkvFinDoc, "{B79AE132-885F-4818-94D0-F3CEC189B451}")
    virtual TkvIntfPtr<IkvDeposit> _GetDeposit() = 0;
    virtual QDateTime GetDueDate() = 0;
    virtual void SetDueDate(const QDateTime& aValue) = 0;
};

// A document's line item as a pricing plug-in sees it. PluginName names the
// plug-in that priced it, PluginDataObject holds that plug-in's line item as
// XML.
class IkvLineItem : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{58AC8798-5B36-409F-845D-B3194F6F28A6}")
    virtual QString GetCopyAndColors() = 0;
    virtual double GetEach() = 0;
    virtual TkvIntfPtr<IkvHardNumbers> _GetHardNumbers() = 0;
    virtual QString GetDescription() = 0;
    virtual QString GetPluginName() = 0;
    virtual QString GetPluginDataObject() = 0;
    virtual Currency GetTotal() = 0;
    virtual double GetQuantity() = 0;
    virtual QString GetSTaxID() = 0;
    virtual bool GetTaxable() = 0;
    virtual bool GetOverridden() = 0;
    virtual void SetCopyAndColors(const QString& aValue) = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetEach(double aValue) = 0;
    virtual void SetPluginDataObject(const QString& aValue) = 0;
    virtual void SetQuantity(double aValue) = 0;
    virtual void SetSTaxID(const QString& aValue) = 0;
    virtual void SetTaxable(bool aValue) = 0;
    virtual void SetOverridden(bool aValue) = 0;
    virtual void SetTotal(Currency aValue) = 0;
    virtual bool GetApplyQuantityDiscount() = 0;
    virtual QString GetQDiscID() = 0;
    virtual void SetApplyQuantityDiscount(bool aValue) = 0;
    virtual void SetQDiscID(const QString& aValue) = 0;
    virtual qint32 GetLineItemCount() = 0;
    virtual TkvIntfPtr<IkvLineItem> _GetLineItems(qint32 aIndex) = 0;
    virtual double GetNonDiscountedEachPrice() = 0;
    virtual void SetNonDiscountedEachPrice(double aValue) = 0;
    // Suspends the line's automatic recalculation.
    virtual void RecalculateOff() = 0;
    // Resumes it and recalculates.
    virtual void RecalculateOn() = 0;
};

class IkvSystemSettings : public IkvObject
{
    KV_INTERFACE_ID(IkvObject, "{52A37506-E4CC-4807-A5D8-98BCED25BFDA}")
    virtual bool GetCheckedOut() = 0;
    virtual qint32 GetDefaultUnits() = 0;
    virtual QString GetDefSalesTaxID() = 0;
    virtual double GetProfitLaborPercentage() = 0;
    virtual void SetProfitLaborPercentage(double aValue) = 0;
};

// ===========================================================================
// Business objects: hard numbers

// The cost and price breakdown of a line item or a document.
class IkvHardNumbers : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{006F4BF8-9D27-421B-89BF-ADB67E7EABBE}")
    virtual Currency GetDesignLabor() = 0;
    virtual Currency GetJobDiscount() = 0;
    virtual Currency GetMarginAdjustment() = 0;
    virtual Currency GetMarketLevelAdjustment() = 0;
    virtual Currency GetMaterialCost() = 0;
    virtual Currency GetMaterialMarkup() = 0;
    virtual Currency GetOverriddenPriceAdjustment() = 0;
    virtual Currency GetProductionLabor() = 0;
    virtual Currency GetQuantityDiscount() = 0;
    virtual Currency GetShopWorkloadAdjustment() = 0;
    virtual void SetDesignLabor(Currency aValue) = 0;
    virtual void SetJobDiscount(Currency aValue) = 0;
    virtual void SetMarginAdjustment(Currency aValue) = 0;
    virtual void SetMarketLevelAdjustment(Currency aValue) = 0;
    virtual void SetMaterialCost(Currency aValue) = 0;
    virtual void SetMaterialMarkup(Currency aValue) = 0;
    virtual void SetOverriddenPriceAdjustment(Currency aValue) = 0;
    virtual void SetProductionLabor(Currency aValue) = 0;
    virtual void SetQuantityDiscount(Currency aValue) = 0;
    virtual void SetShopWorkloadAdjustment(Currency aValue) = 0;
    // Adds every amount of aOther to these.
    virtual void Add(IkvHardNumbers* aOther) = 0;
    virtual Currency OverheadDesignLabor() = 0;
    virtual Currency OverheadProductionLabor() = 0;
    virtual Currency ProfitDesignLabor() = 0;
    virtual Currency ProfitProductionLabor() = 0;
    virtual Currency ProfitAmount() = 0;
    virtual Currency ExpenseAmount() = 0;
    virtual qint32 ProfitPercentage() = 0;
    virtual qint32 ExpensePercentage() = 0;
    virtual Currency GetMiscAdjustments() = 0;
    virtual bool IsProfitable() = 0;
    virtual void SetMiscAdjustments(Currency aValue) = 0;
};

// The second form of the breakdown: rows and their total.
class IkvHardNumbers2 : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{36F4AB2A-25F7-49C5-86D8-EBAE438034BE}")
    virtual qint32 GetItemCount() = 0;
    virtual TkvIntfPtr<IkvHardNumbers2Item> _GetItems(qint32 aIndex) = 0;
    virtual Currency GetTotal() = 0;
};

class IkvHardNumbers2Item : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{D09EFAD7-EC61-4E3A-9DA6-2CEFE6F530DE}")
    virtual Currency GetAmount() = 0;
    virtual TkvHardNumbers2Category GetCategory() = 0;
    virtual QString GetDescription() = 0;
    virtual TkvHardNumbers2Column GetColumn() = 0;
    virtual void SetAmount(Currency aValue) = 0;
    virtual void SetCategory(TkvHardNumbers2Category aValue) = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetColumn(TkvHardNumbers2Column aValue) = 0;
};

class IkvHardNumbers2LaborItem : public IkvHardNumbers2Item
{
    KV_INTERFACE_ID(IkvHardNumbers2Item, "{79D4F56C-AE2F-49D9-BFB4-48514C7F4053}")
    virtual double GetMinutes() = 0;
    virtual void SetMinutes(double aValue) = 0;
};

class IkvHardNumbers2MaterialItem : public IkvHardNumbers2Item
{
    KV_INTERFACE_ID(IkvHardNumbers2Item, "{4B238C62-3B85-47E3-8161-96CBAE7C61FE}")
};

// ===========================================================================
// Business objects: measures, items and materials

// A value with a unit of measure.
class IkvMeasure : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{90D4C55A-1FD9-4AFD-A65F-E3B55ABCD009}")
    virtual bool GetAllowEnglish() = 0;
    virtual bool GetAllowMetric() = 0;
    virtual TQLUnit GetUnitType() = 0;
    virtual TkvUnits GetValidUnits() = 0;
    virtual double GetValue() = 0;
    // The value converted to aUnit; a unit outside ValidUnits fails its assertion.
    virtual double ValueAsUnit(TQLUnit aUnit) = 0;
    virtual void SetAllowEnglish(bool aValue) = 0;
    virtual void SetAllowMetric(bool aValue) = 0;
    virtual void SetUnitType(TQLUnit aValue) = 0;
    virtual void SetValue(double aValue) = 0;
    virtual void GetUnitNames(QStringList& aStrings) = 0;
    virtual void GetUnitAbbreviations(QStringList& aStrings) = 0;
    virtual void SetMeasurement(double aValue, TQLUnit aUnit) = 0;
};

class IkvMaterialItem : public IkvListItem
{
    KV_INTERFACE_ID(IkvListItem, "{CEC00D1C-89E0-4C03-8BCE-E81D6D3BDD34}")
    virtual Currency GetCost() = 0;
    virtual QString GetPartNumber() = 0;
    // The markup percentage without decimals.
    virtual qint32 GetMarkupPercentage() = 0;
    virtual void SetCost(Currency aValue) = 0;
    virtual void SetPartNumber(const QString& aValue) = 0;
};

// A material sold by a dimension.
class IkvDimensionalItem : public IkvMaterialItem
{
    KV_INTERFACE_ID(IkvMaterialItem, "{61A15328-A656-4459-9A6D-36DE18592BDF}")
    virtual TkvUnits ValidUnits() = 0;
    virtual double CostPer(TQLUnit aUnit) = 0;
    virtual bool GetAutoEnterSize() = 0;
    virtual void SetAutoEnterSize(bool aValue) = 0;
    virtual double TotalPer(TQLUnit aUnit) = 0;
};

class IkvOneDimensionalItem : public IkvDimensionalItem
{
    KV_INTERFACE_ID(IkvDimensionalItem, "{4A53D51C-2540-4DDB-BAD6-94A56D4E90B3}")
    virtual TkvIntfPtr<IkvMeasure> GetLength_() = 0;
};

class IkvTwoDimensionalItem : public IkvDimensionalItem
{
    KV_INTERFACE_ID(IkvDimensionalItem, "{1E7EE3BA-C84C-4891-BDFB-82633D36E479}")
    virtual TkvIntfPtr<IkvMeasure> GetHeight_() = 0;
    virtual TkvIntfPtr<IkvMeasure> GetWidth_() = 0;
};

// Has a GUID of its own: it once shared the one of IkvOneDimensionalItem,
// which handed callers the wrong table of operations.
class IkvThreeDimensionalItem : public IkvDimensionalItem
{
    KV_INTERFACE_ID(IkvDimensionalItem, "{D926A077-EC64-42B4-8325-3A53B1C41EDD}")
    virtual TkvIntfPtr<IkvMeasure> GetDepth_() = 0;
    virtual TkvIntfPtr<IkvMeasure> GetHeight_() = 0;
    virtual TkvIntfPtr<IkvMeasure> GetWidth_() = 0;
};

// A liquid material such as paint or ink.
class IkvLiquidItem : public IkvMaterialItem
{
    KV_INTERFACE_ID(IkvMaterialItem, "{1B964592-45C6-40DD-9659-C12BF0DA7F6B}")
    virtual double CostPer(TQLUnit aUnit) = 0;
    virtual TkvIntfPtr<IkvMeasure> GetCoverage_() = 0;
    virtual TkvIntfPtr<IkvMeasure> GetVolume_() = 0;
    virtual double TotalPer(TQLUnit aUnit) = 0;
    // The ounces needed to cover that many square inches.
    virtual double OzForSqIn(double aSquareInches) = 0;
};

class IkvPartItem : public IkvMaterialItem
{
    KV_INTERFACE_ID(IkvMaterialItem, "{985FF16D-7D03-4842-A61E-2AB7CC6EDDB2}")
};

class IkvGarment : public IkvMaterialItem
{
    KV_INTERFACE_ID(IkvMaterialItem, "{54EC3487-2619-4EF3-AD3A-80C66F68F1AD}")
    virtual qint32 GetImageAreaCount() = 0;
    virtual TkvIntfPtr<IkvGarmentImageArea> _GetImageAreas(qint32 aIndex) = 0;
    virtual QString GetSize() = 0;
};

// A printable area of a garment.
class IkvGarmentImageArea : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{51DAABEB-5A64-4F02-A2B1-17A823648C5D}")
    virtual QString GetDescription() = 0;
    virtual TkvIntfPtr<IkvMeasure> _GetHeight() = 0;
    virtual TkvIntfPtr<IkvMeasure> _GetWidth() = 0;
};

// ===========================================================================
// Business objects: labour and machines

// RatePerHour and RatePerMinute derive from BaseRate and BaseRateInterval,
// rounded to cents.
class IkvLaborRate : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{AE806BC8-AAC3-4B27-9784-03114E8E0DBC}")
    virtual Currency GetBaseRate() = 0;
    virtual TQLBaseRateInterval GetBaseRateInterval() = 0;
    virtual bool GetIsDesignRate() = 0;
    virtual Currency GetRatePerHour() = 0;
    virtual Currency GetRatePerMinute() = 0;
    virtual void SetBaseRate(Currency aValue) = 0;
    virtual void SetBaseRateInterval(TQLBaseRateInterval aValue) = 0;
    virtual void SetIsDesignRate(bool aValue) = 0;
};

// Hours and Minutes are views of the stored Seconds.
class IkvLaborItem : public IkvListItem
{
    KV_INTERFACE_ID(IkvListItem, "{F75706CB-E5AB-4B41-8734-4E41007881D0}")
    virtual TQLBaseRateInterval GetBaseRateInterval() = 0;
    virtual double GetHours() = 0;
    virtual TkvIntfPtr<IkvLaborRate> _GetLaborRate() = 0;
    virtual double GetMinutes() = 0;
    virtual qint32 GetSeconds() = 0;
    virtual bool GetUseCustomRate() = 0;
    virtual void SetBaseRateInterval(TQLBaseRateInterval aValue) = 0;
    virtual void SetHours(double aValue) = 0;
    virtual void _SetLaborRate(IkvLaborRate* aValue) = 0;
    virtual void SetMinutes(double aValue) = 0;
    virtual void SetSeconds(qint32 aValue) = 0;
    virtual void SetUseCustomRate(bool aValue) = 0;
};

class IkvMachine : public IkvListMember
{
    KV_INTERFACE_ID(IkvListMember, "{57F515D6-4413-486C-BCFF-8883D64AC218}")
    virtual TkvIntfPtr<IkvLaborRate> _GetLaborRate() = 0;
};

// A production speed of a plug-in: time per unit of measure.
class IkvProductionSpeed : public IkvObject
{
    KV_INTERFACE_ID(IkvObject, "{508FD1CD-5D13-499B-8BA1-0BFFFF90E15F}")
    virtual QString GetDescription() = 0;
    virtual QString GetPluginID() = 0;
    virtual double GetTime() = 0;
    virtual TkvTimeUnit GetTimeUnit() = 0;
    virtual void SetTime(double aValue) = 0;
    virtual void SetTimeUnit(TkvTimeUnit aValue) = 0;
    virtual TQLUnit GetUnitOfMeasure() = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetPluginID(const QString& aValue) = 0;
    virtual void SetUnitOfMeasure(TQLUnit aValue) = 0;
};

// ===========================================================================
// Host interfaces

// The services the host offers every plug-in. Each plug-in library receives
// it when its module controller is handed the host.
class IQLHostServices : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{51672FAE-8D53-47C0-A60F-C90C7466AA1F}")
    virtual TkvIntfPtr<IQLListManager> GetListManager() = 0;
    // Fills the caller's table with the estimates and jobs for the accounting
    // link; asserts that a table is given.
    virtual void GetFinDocsAsMemTableForAcctLink(MemTable* AkbmMemTablePointer) = 0;
    // Fills the caller's table with the sales taxes; asserts that a table is given.
    virtual void LoadMemTableWithSalesTaxes(MemTable* AkbmMemTablePointer) = 0;
    virtual TkvIntfPtr<IQLSettings> GetSettings() = 0;
    virtual TkvIntfPtr<IkvTemplateManager> GetTemplateManager() = 0;
    virtual void GetValidOneDimensionalUnitAbbreviations(QStringList& aStrings) = 0;
    virtual void GetValidOneDimensionalUnitNames(QStringList& aStrings) = 0;
    virtual void GetValidTwoDimensionalUnitAbbreviations(QStringList& aStrings) = 0;
    virtual void GetValidTwoDimensionalUnitNames(QStringList& aStrings) = 0;
    virtual void GetValidThreeDimensionalUnitAbbreviations(QStringList& aStrings) = 0;
    virtual void GetValidThreeDimensionalUnitNames(QStringList& aStrings) = 0;
    virtual void GetValidTimeUnitNames(QStringList& aStrings) = 0;
    // Empty when no database is logged in.
    virtual TkvIntfPtr<IkvSystemSettings> GetSystemSettings() = 0;
    // Empty when the plug-in is unknown.
    virtual QString GetPluginCaption(const QString& aPluginName) = 0;
    // Runs the query with its parameters bound (by name) and returns the
    // result rows; the caller owns the table.
    virtual std::unique_ptr<MemTable> kvCreateQuery(const QString& ASQL, const QVariantMap& AParams) = 0;
    virtual void kvExecuteQuery(const QString& ASQL, const QVariantMap& AParams) = 0;
    virtual void GetRegisteredPricingPluginNames(QStringList& aStrings) = 0;
    virtual void GoToURL(const QString& aUrl) = 0;
    virtual void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu ARootMenu,
                                      const QString& AMenuCaption, const QString& ACategory,
                                      const QImage& AMenuBitmap, const QImage& aCategoryBitmap) = 0;
    virtual TkvIntfPtr<IkvJob> RetrieveJobById(const QString& aId) = 0;
    virtual TkvIntfPtr<IkvEstimate> RetrieveEstimateById(const QString& aId) = 0;
    // The plug-in object stored under the pair, rebuilt from its XML; nullptr
    // when there is none. The caller owns the one reference returned.
    virtual TPersistentObject* RetrievePluginObject(const QString& aPluginID, const QString& aUniqueID) = 0;
    // False when there is none.
    virtual bool DeletePluginObject(const QString& aPluginID, const QString& aUniqueID) = 0;
    virtual void ShowMeModal(IHYVisualPlugin* aPlugin) = 0;
    // Stores the object's XML under the pair, creating or replacing the record.
    virtual void StorePluginObject(const QString& aPluginID, const QString& aUniqueID,
                                   TPersistentObject* aPluginObject) = 0;
    virtual void ShowHardNumbers(IkvHardNumbers* aHardNumbers) = 0;
    virtual TkvUserPermissionLevel UserPermissionLevel() = 0;
};

// Many list members stored as one (IQLListManager::BeginStoreBatch): one
// transaction, and the lists refreshed once when it is written. Let go of
// without Commit, nothing stored in it is kept.
class IQLStoreBatch : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{66A097B2-9AED-45A5-92F6-C5977558E383}")
    // Raises EkvError when the batch cannot be written; then none of it is.
    virtual void Commit() = 0;
};

// The host's named lists as the plug-ins see them.
class IQLListManager : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{1716782E-2C94-4DC4-8515-8309B39494C0}")
    virtual void BrowseList(const QString& AListID, bool aModal) = 0;
    // Refreshes the list's cache and clones it into aTable (structure,
    // indexes, data; index "UniqueListName"); with aActiveOnly only active
    // members, with aIDs not empty only those members. Asserts that a table
    // is given.
    virtual void CloneListTable(const QString& AListID, MemTable* aTable, bool aActiveOnly,
                                const QStringList& aIDs) = 0;
    virtual bool AddListMember(const QString& AListID, const QString& AUniqueListMemberName, bool AQuickAddOK) = 0;
    // A new member of the list's class, not yet stored.
    virtual TkvIntfPtr<IkvListMember> CreateNewListMember(const QString& AListID) = 0;
    virtual void DeleteListMemberByName(const QString& AListID, const QString& AUniqueListMemberName) = 0;
    virtual void EditListMemberByName(const QString& AListID, const QString& AUniqueListMemberName) = 0;
    // Each line the Id, or with aWithNames the Id, "=" and the unique name.
    virtual void GetIDs(const QString& AListID, QStringList& aStrings, bool aWithNames) = 0;
    // Each line the unique name, or with aWithIDs the name, "=" and the Id.
    virtual void GetUniqueListNames(const QString& AListID, QStringList& aStrings, bool aWithIDs) = 0;
    virtual void GetRegisteredListNames(QStringList& aStrings, bool APluralNames, bool AItemsOnly) = 0;
    virtual qint32 ListCount() = 0;
    virtual QString ListNameForIndex(qint32 aIndex) = 0;
    virtual TkvListType ListTypeForIndex(qint32 aIndex) = 0;
    virtual QString ListSingularNameForID(const QString& AListID) = 0;
    virtual QString ListPluralNameForID(const QString& AListID) = 0;
    virtual QString ListIDForListName(const QString& AListName) = 0;
    virtual void RegisterList(const QString& AListName, const QString& ASingularName, const QString& APluralName,
                              TkvListType AListType, const QString& ACategory, const QString& aPluginID,
                              const QImage& AGlyph, bool AShowInItemsMenu, const QString& AEditorPluginName,
                              qint32 AHelpContext) = 0;
    virtual TkvIntfPtr<IkvListMember> RetrieveItemByID(const QString& AListID, const QString& aListMemberID) = 0;
    virtual TkvIntfPtr<IkvListMember> RetrieveItemByAcctLinkID(const QString& AListID,
                                                               const QString& aAcctLinkID) = 0;
    virtual TkvIntfPtr<IkvListMember> RetrieveItemByName(const QString& AListID,
                                                         const QString& AUniqueListMemberName) = 0;
    // Begins a batch the members stored until it ends belong to (a batch
    // begun inside another joins it); null when this host stores each
    // member on its own. Raises EkvError when none can begin.
    virtual TkvIntfPtr<IQLStoreBatch> BeginStoreBatch() = 0;
};

// The name/value settings store of the database; values are text.
class IQLSettings : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{2DF0EC67-BD5C-490E-804F-CF5ECC3FE3B1}")
    virtual void AddSetting(const QString& aName, const QString& aValue) = 0;
    virtual QString GetSettingValue(const QString& aName, const QString& aDefault) = 0;
    virtual bool SettingExists(const QString& aName) = 0;
    virtual void UpdateSetting(const QString& aName, const QString& aValue) = 0;
};

// Named line-item templates of each plug-in.
class IkvTemplateManager : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{EBF768C5-6C6A-4783-B19F-7AE9F31094D1}")
    virtual bool SaveTemplate(const QString& aPluginID, const QString& aTemplateName, const QString& aTemplateData,
                              bool aQuiet) = 0;
    // Empty data when there is no such template.
    virtual void LoadTemplate(const QString& aPluginID, const QString& aTemplateName, QString& aTemplateData) = 0;
    virtual void RenameTemplate(const QString& aPluginID, const QString& aTemplateName, const QString& aNewName) = 0;
    virtual void DeleteTemplate(const QString& aPluginID, const QString& aTemplateName) = 0;
    virtual void GetTemplateNames(const QString& aPluginID, QStringList& aStrings) = 0;
    virtual void ManageTemplates(const QString& aPluginID) = 0;
};

// The edit-form contract inside the host.
class IkvBasicEditForm : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{763F6794-8087-4227-99F1-71D1C282EF96}")
    // True when the user confirmed.
    virtual bool EditObject(IkvObject* aObject, bool aModeless) = 0;
};

// ===========================================================================
// Plug-in interfaces

// Every visual plug-in: a window the host embeds.
class IkvVisualPlugin : public IHYVisualPlugin
{
    KV_INTERFACE_ID(IHYVisualPlugin, "{A508D917-D60C-4450-999E-508CBA789EEB}")
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // 32 upper-case hexadecimal digits, one per plug-in.
    virtual QString GetPluginID() = 0;
    virtual void CloseQuery(bool& CanClose) = 0;
    virtual bool GetAlwaysModal() = 0;
    virtual qint32 GetDesiredClientHeight() = 0;
    virtual qint32 GetDesiredClientWidth() = 0;
    virtual TkvNotifyEvent GetOnClickOK() = 0;
    virtual TkvNotifyEvent GetOnClickCancel() = 0;
    virtual void SetOnClickOK(const TkvNotifyEvent& aValue) = 0;
    virtual void SetOnClickCancel(const TkvNotifyEvent& aValue) = 0;
};

// A pricing plug-in: edits and recalculates a document's line item and
// describes it for the work order and the job manifest.
class IkvPricingPlugin : public IkvVisualPlugin
{
    KV_INTERFACE_ID(IkvVisualPlugin, "{9583EE1C-07B3-4A64-82AC-4515C3960729}")
    virtual void EditLineItem(IkvLineItem* aLineItem, bool aIsNew, const QString& aTemplateName) = 0;
    virtual void RecalculateLineItem(IkvLineItem* aLineItem) = 0;
    // Root WorkOrderDetails.
    virtual QString GetWorkOrderDetailsXML(IkvLineItem* aLineItem) = 0;
    // Root LineItemDetails.
    virtual QString GetJobManifestDetailsXML(IkvLineItem* aLineItem) = 0;
    virtual bool GetIsNew() = 0;
    virtual bool HasDefaultData() = 0;
    virtual QString GetDefaultData() = 0;
};

// Edits a plug-in's extra data of a list member inside the host's editor.
class IkvListMemberEditorPlugin : public IkvVisualPlugin
{
    KV_INTERFACE_ID(IkvVisualPlugin, "{CD8B0002-EE8F-4F68-BABD-1959D4913A3A}")
    virtual void EditListMember(IkvListMember* aListMember) = 0;
    virtual void OKButtonClicked() = 0;
    virtual void CancelButtonClicked() = 0;
    virtual QString PluginDataObject() = 0;
    // False keeps the editor open on the plug-in's page.
    virtual bool ValidateListMember() = 0;
};

// Markers without operations.
class IQLPlugin : public IHYPlugin
{
    KV_INTERFACE_ID(IHYPlugin, "{2AD08E00-439B-48C6-8196-1B2A4184380D}")
};

class IQLDebugPlugin : public IQLPlugin
{
    KV_INTERFACE_ID(IQLPlugin, "{587157BB-9596-48E1-A50B-EAC31CD4CED7}")
};
