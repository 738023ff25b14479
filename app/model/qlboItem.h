#pragma once

// A priced item of a list: the selling price of one item, the vendor it is
// bought from (with a copy of the vendor's name and phone), the quantity
// proposed when it is used and its numbers in the price catalogue.
// Materials and labour items build on it.

#include "qlboListMember.h"

class TQLboItem : public TQLboListMember
{
public:
    explicit TQLboItem(const TClassMetadata* aClass);

    Currency Total() const;
    void SetTotal(Currency aValue);
    // The vendor (a list member of the vendor list); none when not set.
    TQLboListMember* Vendor() const;
    // Setting a vendor copies its unique list name and first phone into
    // VendorName and VendorPhone; clearing it leaves both as they were.
    void SetVendor(TQLboListMember* aVendor);
    QString VendorName() const;
    void SetVendorName(const QString& aValue);
    QString VendorPhone() const;
    void SetVendorPhone(const QString& aValue);
    qint32 DefaultQuantity() const;
    void SetDefaultQuantity(qint32 aValue);
    qint32 CXItemID() const;
    void SetCXItemID(qint32 aValue);
    qint32 CXVendorID() const;
    void SetCXVendorID(qint32 aValue);

protected:
    void AttributeChanged(TAttribute* aAttribute) override;
    void InitializeDefaults() override;

    TAttribute* const fTotal;
    TAttribute* const fVendor;
};

// Joins an item class to its contract interface (IkvListItem or one derived
// from it).
template <class TBase, class TIntf>
class TQLboListItemIntf : public TQLboListMemberIntf<TBase, TIntf>
{
public:
    using TQLboListMemberIntf<TBase, TIntf>::TQLboListMemberIntf;

    Currency GetTotal() override { return TBase::Total(); }
    qint32 GetCXItemID() override { return TBase::CXItemID(); }
    void SetTotal(Currency aValue) override { TBase::SetTotal(aValue); }
    void SetCXItemID(qint32 aValue) override { TBase::SetCXItemID(aValue); }
};
