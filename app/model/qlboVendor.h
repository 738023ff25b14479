#pragma once

// A vendor the shop buys from: a company of the "Vendors" list with the
// shop's account number there, its price-catalogue record number, notes and
// file attachments.

#include "qlboCompany.h"

class TQLboVendor : public TQLboCompanyIntf<TQLboNotesAndAttachments<TQLboCompany>, IkvVendor>
{
public:
    explicit TQLboVendor(const TClassMetadata* aClass);

    // The vendor's record in the price catalogue; -1 when it does not come
    // from there.
    qint32 CataloxID() const;
    QString AccountNumber() const;
    void SetAccountNumber(const QString& aValue);

    // IkvVendor
    qint32 GetCataloxID() override { return CataloxID(); }
    void SetCataloxID(qint32 aValue) override;

protected:
    void AfterCreate() override;
};

void qlboVendorRegister();
