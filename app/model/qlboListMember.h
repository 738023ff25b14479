#pragma once

// The base of every member of a named list: the list it belongs to, its
// unique display name, active and locked state, category, accounting-link
// Id, plug-in extras, and creation and modification stamps taken from the
// database server's clock.

#include "qlboObject.h"

class TQLboListMember : public TQLboObject
{
public:
    explicit TQLboListMember(const TClassMetadata* aClass);

    QString AcctLinkID() const;
    void SetAcctLinkID(const QString& aValue);
    bool Active() const;
    // Deactivating a built-in record raises; the member stays active.
    void SetActive(bool aValue);
    QString Category() const;
    void SetCategory(const QString& aValue);
    QDateTime CreatedDateTime() const { return GetCreatedDateTime(); }
    QDateTime ModifiedDateTime() const { return GetModifiedDateTime(); }
    QString Description() const;
    void SetDescription(const QString& aValue);
    QString ListID() const;
    void SetListID(const QString& aValue);
    bool Locked() const;
    void SetLocked(bool aValue);
    // The UniqueListName attribute, or Name when the Id serves as unique name.
    QString Name() const;
    void SetName(const QString& aValue);
    QString PluginDataObject() const;
    void SetPluginDataObject(const QString& aValue);
    QString UniqueListName() const;
    void SetUniqueListName(const QString& aValue);
    QString UNL() const { return UniqueListName(); }
    void SetUNL(const QString& aValue) { SetUniqueListName(aValue); }
    bool UseIDForUniqueListName() const { return FUseIDForUniqueListName; }
    void SetUseIDForUniqueListName(bool aValue) { FUseIDForUniqueListName = aValue; }

    virtual QDateTime GetCreatedDateTime() const;
    virtual QDateTime GetModifiedDateTime() const;
    virtual void SetCreatedDateTime(const QDateTime& aValue);
    virtual void SetModifiedDateTime(const QDateTime& aValue);
    // Both false for a locked member.
    virtual bool CanDeactivate() const;
    virtual bool CanDelete() const;

protected:
    void AfterCreate() override;
    void AfterRetrieve() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void BeforeStore() override;
    void Validate() override;
    void InitializeDefaults() override;

private:
    bool FUseIDForUniqueListName = false;
};

// Joins a list-member class to its contract interface (IkvListMember or one
// derived from it).
template <class TBase, class TIntf>
class TQLboListMemberIntf : public TQLboObjectIntf<TBase, TIntf>
{
public:
    using TQLboObjectIntf<TBase, TIntf>::TQLboObjectIntf;

    QString GetAcctLinkID() override { return TBase::AcctLinkID(); }
    bool GetActive() override { return TBase::Active(); }
    QDateTime GetCreatedDateTime() override { return TBase::GetCreatedDateTime(); }
    QString GetDescription() override { return TBase::Description(); }
    QString GetListID() override { return TBase::ListID(); }
    bool GetLocked() override { return TBase::Locked(); }
    QDateTime GetModifiedDateTime() override { return TBase::GetModifiedDateTime(); }
    QString GetPluginDataObject() override { return TBase::PluginDataObject(); }
    QString GetUniqueListName() override { return TBase::UniqueListName(); }
    void SetAcctLinkID(const QString& aValue) override { TBase::SetAcctLinkID(aValue); }
    void SetActive(bool aValue) override { TBase::SetActive(aValue); }
    void SetDescription(const QString& aValue) override { TBase::SetDescription(aValue); }
    void SetListID(const QString& aValue) override { TBase::SetListID(aValue); }
    void SetLocked(bool aValue) override { TBase::SetLocked(aValue); }
    void SetPluginDataObject(const QString& aValue) override { TBase::SetPluginDataObject(aValue); }
    void SetUniqueListName(const QString& aValue) override { TBase::SetUniqueListName(aValue); }
};
