#pragma once

// A salesperson: a contact of the "Salespeople" list with an address and a
// commission rule. Documents name the salesperson who sold them.

#include "qlboContact.h"

class TQLboCommission;

class TQLboSalesperson : public TQLboContactIntf<TQLboContact, IkvSalesperson>
{
public:
    explicit TQLboSalesperson(const TClassMetadata* aClass);

    QString Address1() const;
    QString Address2() const;
    QString City() const;
    QString State() const;
    QString Zip() const;
    QString Country() const;
    TQLboCommission* Commission() const;

    // The names also fill an empty unique list name: "First Last", or the
    // one that is set. A unique name that is set stays.
    void SetFirstName(const QString& aValue) override;
    void SetLastName(const QString& aValue) override;

    // IkvSalesperson
    QString GetAddress1() override { return Address1(); }
    QString GetAddress2() override { return Address2(); }
    QString GetCity() override { return City(); }
    TkvIntfPtr<IkvCommission> _GetCommission() override;
    QString GetCountry() override { return Country(); }
    QString GetState() override { return State(); }
    QString GetZip() override { return Zip(); }
    void SetAddress1(const QString& aValue) override;
    void SetAddress2(const QString& aValue) override;
    void SetCity(const QString& aValue) override;
    void SetCountry(const QString& aValue) override;
    void SetState(const QString& aValue) override;
    void SetZip(const QString& aValue) override;

protected:
    void AfterCreate() override;
    void InitializeDefaults() override;

private:
    void FillUniqueListNameFromNames();
};

void qlboSalespersonRegister();
