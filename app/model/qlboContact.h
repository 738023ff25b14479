#pragma once

// The person data every contact shares: names, salutation, phones, fax and
// e-mail. Companies, customers, vendors, the shop record and salespeople
// build on it.

#include "qlboListMember.h"

class TQLboContact : public TQLboListMember
{
public:
    explicit TQLboContact(const TClassMetadata* aClass);

    virtual QString GetContactName() const;
    QString ContactName() const { return GetContactName(); }
    void SetContactName(const QString& aValue);
    QString Email() const;
    void SetEmail(const QString& aValue);
    QString Fax() const;
    void SetFax(const QString& aValue);
    QString FirstName() const;
    // A salesperson also fills an empty unique name from the names.
    virtual void SetFirstName(const QString& aValue);
    QString LastName() const;
    virtual void SetLastName(const QString& aValue);
    QString Phone1() const;
    void SetPhone1(const QString& aValue);
    QString Phone2() const;
    void SetPhone2(const QString& aValue);
    QString Salutation() const;
    void SetSalutation(const QString& aValue);
    bool FlashNotesIcon() const;
    void SetFlashNotesIcon(bool aValue);

protected:
    void InitializeDefaults() override;
};

// Joins a contact class to its contract interface (IkvContact or one
// derived from it).
template <class TBase, class TIntf>
class TQLboContactIntf : public TQLboListMemberIntf<TBase, TIntf>
{
public:
    using TQLboListMemberIntf<TBase, TIntf>::TQLboListMemberIntf;

    QString GetContactName() override { return TBase::GetContactName(); }
    QString GetEmail() override { return TBase::Email(); }
    QString GetPhone2() override { return TBase::Phone2(); }
    QString GetLastName() override { return TBase::LastName(); }
    QString GetSalutation() override { return TBase::Salutation(); }
    QString GetFirstName() override { return TBase::FirstName(); }
    QString GetPhone1() override { return TBase::Phone1(); }
    QString GetFax() override { return TBase::Fax(); }
    void SetContactName(const QString& aValue) override { TBase::SetContactName(aValue); }
    void SetEmail(const QString& aValue) override { TBase::SetEmail(aValue); }
    void SetPhone2(const QString& aValue) override { TBase::SetPhone2(aValue); }
    void SetLastName(const QString& aValue) override { TBase::SetLastName(aValue); }
    void SetSalutation(const QString& aValue) override { TBase::SetSalutation(aValue); }
    void SetFirstName(const QString& aValue) override { TBase::SetFirstName(aValue); }
    void SetPhone1(const QString& aValue) override { TBase::SetPhone1(aValue); }
    void SetFax(const QString& aValue) override { TBase::SetFax(aValue); }
};

void qlboContactRegister();
