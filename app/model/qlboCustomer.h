#pragma once

// A customer of the shop: a company of the "Customers" list with the
// defaults its new documents take (sales tax, discount, terms,
// salesperson), its tax exemption, notes and file attachments.

#include "qlboCompany.h"

#include <QMap>

class TQLboDiscount;
class TQLboSalesTax;
class TQLboSalesperson;
class TQLboTerms;

// What a merge of customers moved: the documents by class, the archived
// documents that stayed with the other customer, and whether that customer
// was deleted (else it was made inactive).
struct TQLboCustomerMerge
{
    QMap<QString, int> MovedDocuments;
    int ArchivedDocumentsKept = 0;
    bool OtherCustomerDeleted = false;
    int MovedCount() const;
};

class TQLboCustomer : public TQLboCompanyIntf<TQLboNotesAndAttachments<TQLboCompany>, IkvCustomer>
{
public:
    explicit TQLboCustomer(const TClassMetadata* aClass);

    virtual TQLboSalesTax* GetDefaultSalesTax() const;
    virtual void SetDefaultSalesTax(TQLboSalesTax* aValue);
    TQLboSalesTax* DefaultSalesTax() const { return GetDefaultSalesTax(); }
    TQLboDiscount* DefaultDiscount() const;
    void SetDefaultDiscount(TQLboDiscount* aValue);
    TQLboTerms* DefaultEstimateTerms() const;
    void SetDefaultEstimateTerms(TQLboTerms* aValue);
    TQLboTerms* DefaultInvoiceTerms() const;
    void SetDefaultInvoiceTerms(TQLboTerms* aValue);
    // A document takes it over when its customer is set.
    TQLboSalesperson* DefaultSalesperson() const;
    void SetDefaultSalesperson(TQLboSalesperson* aValue);
    bool TaxExempt() const;

    // Moves the documents of aCustomer to this customer (its archived ones
    // only with aIncludeArchives), then deletes aCustomer (with archives) or
    // makes it inactive (it keeps its archived documents). One transaction:
    // a merge that fails moves nothing and leaves both customers as they
    // were. Documents in memory are read again afterwards; one with changes
    // not yet stored refuses the merge before anything moves.
    TQLboCustomerMerge MergeOtherCustomer(TQLboCustomer* aCustomer, bool aIncludeArchives);

    // IkvCustomer
    bool GetTaxExempt() override { return TaxExempt(); }
    void SetTaxExempt(bool aValue) override;

protected:
    void AfterCreate() override;
    void InitializeDefaults() override;
};

void qlboCustomerRegister();
