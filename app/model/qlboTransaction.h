#pragma once

// A money transaction: a numbered, dated, described amount. Its date holds
// a date only.

#include "qlboObject.h"

class TQLboTransaction : public TQLboObject
{
public:
    explicit TQLboTransaction(const TClassMetadata* aClass);

    virtual QString GetNumber() const;
    virtual Currency GetTotal() const;
    virtual void SetNumber(const QString& aValue);
    virtual void SetTotal(Currency aValue);
    QString Number() const { return GetNumber(); }
    Currency Total() const { return GetTotal(); }
    // The date part of the stored value.
    QDate Date() const;
    // Stores midnight of that day.
    void SetDate(const QDateTime& aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);

protected:
    // A new transaction is dated today, on the server's clock.
    void AfterCreate() override;
};

// Joins a transaction class to its contract interface (IkvTransaction or
// one derived from it).
template <class TBase, class TIntf>
class TQLboTransactionIntf : public TkvCountedBy<TBase, TIntf>
{
public:
    using TkvCountedBy<TBase, TIntf>::TkvCountedBy;

    bool QueryBoInterface(const QUuid& aIID, void** aObj) override { return this->QueryInterface(aIID, aObj); }

    QDateTime GetDate() override { return TBase::Date().startOfDay(); }
    QString GetDescription() override { return TBase::Description(); }
    QString GetNumber() override { return TBase::GetNumber(); }
    Currency GetTotal() override { return TBase::GetTotal(); }
    void SetDate(const QDateTime& aValue) override { TBase::SetDate(aValue); }
    void SetDescription(const QString& aValue) override { TBase::SetDescription(aValue); }
    void SetNumber(const QString& aValue) override { TBase::SetNumber(aValue); }
    void SetTotal(Currency aValue) override { TBase::SetTotal(aValue); }
};

void qlboTransactionRegister();
