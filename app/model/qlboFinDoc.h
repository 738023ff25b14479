#pragma once

// The financial document that estimates and jobs share: the customer with
// the billing and shipping addresses, number and date, terms, salesperson,
// discount and tax exemption, the root line of the line-item tree, the
// totals, custom messages, proof images, file attachments, cover letter and
// production notes. Its recalculation turns the line-item tree into the
// totals; its tax details list the tax per sales tax for printing and export.

#include "qlboBaseDoc.h"
#include "qlboSalesTax.h"

class TQLboCustomer;
class TQLboDiscount;
class TQLboFileAttachment;
class TQLboFinDocCustomMessage;
class TQLboLineItem;
class TQLboProofImage;
class TQLboSalesperson;
class TQLboTerms;

class TQLboFinDoc : public TQLboBaseDoc
{
public:
    explicit TQLboFinDoc(const TClassMetadata* aClass);

    // --- introduced accessors
    virtual QString GetCustomerPO() const;
    virtual Currency GetExpenses() const;
    virtual Currency GetProfits() const;
    virtual TQLboTerms* GetTerms() const;
    virtual void SetCustomerPO(const QString& aValue);
    virtual void SetExpenses(Currency aValue);
    virtual void SetProfits(Currency aValue);
    virtual void SetTerms(TQLboTerms* aValue);

    // --- attributes
    QString Number() const;
    // Also NumericNumber := the number's digits; a number without digits
    // or with more than a 32-bit number holds raises, with Number already
    // set.
    void SetNumber(const QString& aValue);
    qint32 NumericNumber() const;
    QDateTime Date() const;
    void SetDate(const QDateTime& aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);
    TQLboCustomer* Customer() const;
    // Takes the customer's default salesperson, when it has one.
    void SetCustomer(TQLboCustomer* aValue);
    TQLboSalesperson* Salesperson() const;
    void SetSalesperson(TQLboSalesperson* aValue);
    TQLboDiscount* Discount() const;
    void SetDiscount(TQLboDiscount* aValue);
    bool TaxExempt() const;
    void SetTaxExempt(bool aValue);
    // The address fields by name (BAddress1 ... SCountry, BAddress, SAddress).
    QString AddressField(const QString& aName) const;
    void SetAddressField(const QString& aName, const QString& aValue);
    // Into BAddress1 while that is empty.
    void SetBAddress2(const QString& aValue);
    void SetSAddress2(const QString& aValue);
    // The root line (made on first use).
    TQLboLineItem* LineItem() const;
    TPersistentObject* LineItemObject() const;
    Currency Subtotal() const;
    Currency DiscountAmt() const;
    Currency NegativeDiscountAmt() const { return -DiscountAmt(); }
    Currency SalesTaxAmount() const;
    Currency Total() const;
    bool PrintCustomMessagesInFooter() const;
    void SetPrintCustomMessagesInFooter(bool aValue);
    QString CoverLetter() const;
    void SetCoverLetter(const QString& aValue);
    bool PrintCoverLetter() const;
    void SetPrintCoverLetter(bool aValue);
    QString ProductionNotes() const;
    void SetProductionNotes(const QString& aValue);
    QString FinDocID() const;
    void SetFinDocID(const QString& aValue);
    QString AcctLinkID() const;
    void SetAcctLinkID(const QString& aValue);

    // True until the first store gives the document a reliable number;
    // editors and importers that number a document themselves clear it.
    bool AutoNumber() const { return FAutoNumber; }
    void SetAutoNumber(bool aValue) { FAutoNumber = aValue; }
    // Report windows set it while they print: the totals then cover the
    // printing lines only.
    bool IgnoreNonPrintingLineItemsWhenRecalculating() const { return FIgnoreNonPrintingLineItemsWhenRecalculating; }
    void SetIgnoreNonPrintingLineItemsWhenRecalculating(bool aValue);

    // --- collections
    int AddCustomMessage(TQLboFinDocCustomMessage* aMessage);
    void InsertCustomMessage(int aIndex, TQLboFinDocCustomMessage* aMessage);
    void DeleteCustomMessage(int aIndex);
    int RemoveCustomMessage(TQLboFinDocCustomMessage* aMessage);
    int IndexOfCustomMessage(const TQLboFinDocCustomMessage* aMessage) const;
    void ClearCustomMessages();
    TQLboFinDocCustomMessage* GetCustomMessages(int aIndex) const;
    void SetCustomMessages(int aIndex, TQLboFinDocCustomMessage* aMessage);
    int CustomMessageCount() const;
    int AddFileAttachment(TQLboFileAttachment* aAttachment);
    void InsertFileAttachment(int aIndex, TQLboFileAttachment* aAttachment);
    void DeleteFileAttachment(int aIndex);
    int RemoveFileAttachment(TQLboFileAttachment* aAttachment);
    int IndexOfFileAttachment(const TQLboFileAttachment* aAttachment) const;
    void ClearFileAttachments();
    TQLboFileAttachment* GetFileAttachments(int aIndex) const;
    void SetFileAttachments(int aIndex, TQLboFileAttachment* aAttachment);
    int FileAttachmentCount() const;
    int AddProofImage(TQLboProofImage* aImage);
    void InsertProofImage(int aIndex, TQLboProofImage* aImage);
    void DeleteProofImage(int aIndex);
    int RemoveProofImage(TQLboProofImage* aImage);
    int IndexOfProofImage(const TQLboProofImage* aImage) const;
    void ClearProofImages();
    TQLboProofImage* GetProofImages(int aIndex) const;
    void SetProofImages(int aIndex, TQLboProofImage* aImage);
    int ProofImageCount() const;

    // Exchanges two lines of the root line.
    void ExchangeLineItemsAtIndexes(int aIndex1, int aIndex2);
    // The billing or shipping address as lines: address 1 and 2 when not
    // empty, "City, State Zip" (also when empty), the country (also when
    // empty).
    void FetchBAddress(QStringList& aStrings) const;
    void FetchSAddress(QStringList& aStrings) const;
    // The tax per sales tax in cents, each from that tax's share of the
    // lines' tax (the same quantities and discounts) less the document
    // discount. They add up to the tax of the lines they cover (the
    // document's tax when aIgnoreNonPrintingLineItems matches its printing
    // mode): the last line takes what the rounding of each line left over,
    // or the largest line when the last would change its sign for it.
    // aIgnoreNonPrintingLineItems leaves out the document's lines that do
    // not print. Empty for a tax-exempt document.
    void FetchSalesTaxDetails(TQLSalesTaxDetails& aDetails, bool aIgnoreNonPrintingLineItems);
    // The same as "Id=amount" lines, the amounts as invariant decimals.
    void FetchSalesTaxDetails(QStringList& aStrings, bool aIgnoreNonPrintingLineItems);
    // The discount's percentage; 0 without a discount.
    double DiscountPercentage() const;

    // Every line of the tree, each group once, then the totals (one batch).
    void RecalculateAll();

protected:
    void InitializeDefaults() override;
    // The defaults that a stored document replaces: the date, the root line
    // as a group, numbering on its first store.
    void AfterCreate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void OwnedObjectChanged(TPersistentObject* aPart) override;
    void Validate() override;
    void DoRecalculate() override;
    // The reliable number of the counter, on a first store while AutoNumber
    // is set (it is cleared when the store commits).
    void TakeReliableNumber(const QString& aCounter);
    void AfterCommitTransaction() override;

private:
    TAttribute* fLineItem;
    TAttribute* fCustomer;
    bool FAutoNumber = false;
    bool FIgnoreNonPrintingLineItemsWhenRecalculating = false;
};

// Joins a financial-document class to its contract interface (IkvFinDoc or
// one derived from it).
template <class TBase, class TIntf>
class TQLboFinDocIntf : public TQLboObjectIntf<TBase, TIntf>
{
public:
    using TQLboObjectIntf<TBase, TIntf>::TQLboObjectIntf;
    using TBase::FetchSalesTaxDetails;

    QString GetAcctLinkID() override { return TBase::AcctLinkID(); }
    bool GetArchived() override { return TBase::Archived(); }
    QString GetBAddress() override { return TBase::AddressField(QStringLiteral("BAddress")); }
    QString GetBAddress1() override { return TBase::AddressField(QStringLiteral("BAddress1")); }
    QString GetBAddress2() override { return TBase::AddressField(QStringLiteral("BAddress2")); }
    QString GetBCity() override { return TBase::AddressField(QStringLiteral("BCity")); }
    QString GetBCountry() override { return TBase::AddressField(QStringLiteral("BCountry")); }
    QString GetBState() override { return TBase::AddressField(QStringLiteral("BState")); }
    QString GetBZip() override { return TBase::AddressField(QStringLiteral("BZip")); }
    QString GetCoverLetter() override { return TBase::CoverLetter(); }
    TkvIntfPtr<IkvCustomer> _GetCustomer() override { return qlQueryBo<IkvCustomer>(RefOf(QStringLiteral("Customer"))); }
    QString GetCustomerPO() override { return TBase::GetCustomerPO(); }
    QDateTime GetDate() override { return TBase::Date(); }
    QString GetDescription() override { return TBase::Description(); }
    TkvIntfPtr<IkvDiscount> _GetDiscount() override { return qlQueryBo<IkvDiscount>(RefOf(QStringLiteral("Discount"))); }
    Currency GetDiscountAmt() override { return TBase::DiscountAmt(); }
    Currency GetExpenses() override { return TBase::GetExpenses(); }
    QString GetFinDocID() override { return TBase::FinDocID(); }
    TkvIntfPtr<IkvLineItem> _GetLineItem() override
    {
        return qlQueryBo<IkvLineItem>(TBase::LineItemObject());
    }
    Currency GetNegativeDiscountAmt() override { return TBase::NegativeDiscountAmt(); }
    QString GetNumber() override { return TBase::Number(); }
    bool GetPrintCoverLetter() override { return TBase::PrintCoverLetter(); }
    bool GetPrintCustomMessagesInFooter() override { return TBase::PrintCustomMessagesInFooter(); }
    QString GetProductionNotes() override { return TBase::ProductionNotes(); }
    Currency GetProfits() override { return TBase::GetProfits(); }
    QString GetSAddress() override { return TBase::AddressField(QStringLiteral("SAddress")); }
    QString GetSAddress1() override { return TBase::AddressField(QStringLiteral("SAddress1")); }
    QString GetSAddress2() override { return TBase::AddressField(QStringLiteral("SAddress2")); }
    TkvIntfPtr<IkvSalesperson> _GetSalesperson() override
    {
        return qlQueryBo<IkvSalesperson>(RefOf(QStringLiteral("Salesperson")));
    }
    Currency GetSalesTaxAmount() override { return TBase::SalesTaxAmount(); }
    QString GetSCity() override { return TBase::AddressField(QStringLiteral("SCity")); }
    QString GetSCountry() override { return TBase::AddressField(QStringLiteral("SCountry")); }
    QString GetSState() override { return TBase::AddressField(QStringLiteral("SState")); }
    TkvIntfPtr<IkvJobStatusFlag> _GetStatus() override { return qlQueryBo<IkvJobStatusFlag>(RefOf(QStringLiteral("Status"))); }
    Currency GetSubtotal() override { return TBase::Subtotal(); }
    QString GetSZip() override { return TBase::AddressField(QStringLiteral("SZip")); }
    TkvIntfPtr<IkvTerms> _GetTerms() override { return qlQueryBo<IkvTerms>(RefOf(QStringLiteral("Terms"))); }
    Currency GetTotal() override { return TBase::Total(); }
    void SetAcctLinkID(const QString& aValue) override { TBase::SetAcctLinkID(aValue); }
    void SetArchived(bool aValue) override { TBase::SetArchived(aValue); }
    void SetBAddress(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("BAddress"), aValue); }
    void SetBAddress1(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("BAddress1"), aValue); }
    void SetBAddress2(const QString& aValue) override { TBase::SetBAddress2(aValue); }
    void SetBCity(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("BCity"), aValue); }
    void SetBCountry(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("BCountry"), aValue); }
    void SetBState(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("BState"), aValue); }
    void SetBZip(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("BZip"), aValue); }
    void SetCoverLetter(const QString& aValue) override { TBase::SetCoverLetter(aValue); }
    void SetCustomerPO(const QString& aValue) override { TBase::SetCustomerPO(aValue); }
    void SetDate(const QDateTime& aValue) override { TBase::SetDate(aValue); }
    void SetDescription(const QString& aValue) override { TBase::SetDescription(aValue); }
    void SetExpenses(Currency aValue) override { TBase::SetExpenses(aValue); }
    void SetFinDocID(const QString& aValue) override { TBase::SetFinDocID(aValue); }
    void SetNumber(const QString& aValue) override { TBase::SetNumber(aValue); }
    void SetPrintCoverLetter(bool aValue) override { TBase::SetPrintCoverLetter(aValue); }
    void SetPrintCustomMessagesInFooter(bool aValue) override { TBase::SetPrintCustomMessagesInFooter(aValue); }
    void SetProductionNotes(const QString& aValue) override { TBase::SetProductionNotes(aValue); }
    void SetProfits(Currency aValue) override { TBase::SetProfits(aValue); }
    void SetSAddress(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("SAddress"), aValue); }
    void SetSAddress1(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("SAddress1"), aValue); }
    void SetSAddress2(const QString& aValue) override { TBase::SetSAddress2(aValue); }
    void SetSCity(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("SCity"), aValue); }
    void SetSCountry(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("SCountry"), aValue); }
    void SetSState(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("SState"), aValue); }
    void SetSZip(const QString& aValue) override { TBase::SetAddressField(QStringLiteral("SZip"), aValue); }
    void FetchSalesTaxDetails(QStringList& aStrings, bool aIgnoreNonPrintingLineItems) override
    {
        TBase::FetchSalesTaxDetails(aStrings, aIgnoreNonPrintingLineItems);
    }

private:
    TPersistentObject* RefOf(const QString& aName) const
    {
        TAttribute* a = TBase::Attribute(aName);
        return a->HasValueObject() ? a->ValueObject() : nullptr;
    }
};

void qlboFinDocRegister();
