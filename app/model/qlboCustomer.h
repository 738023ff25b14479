#pragma once

// A customer of the shop: a company of the "Customers" list with the
// defaults its new documents take (sales tax, discount, terms,
// salesperson), its tax exemption, notes and file attachments.

#include "qlboCompany.h"

class TQLboDiscount;
class TQLboSalesTax;
class TQLboSalesperson;
class TQLboTerms;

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

    // IkvCustomer
    bool GetTaxExempt() override { return TaxExempt(); }
    void SetTaxExempt(bool aValue) override;

protected:
    void AfterCreate() override;
    void InitializeDefaults() override;
};

void qlboCustomerRegister();
