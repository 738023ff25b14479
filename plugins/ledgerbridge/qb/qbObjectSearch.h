#pragma once

// The object search the link's wizards run: a query type (customers, items,
// the connection test), active records only unless told otherwise, and for
// items an optional type and name filter. The results stay until the next
// search.

#include "qbTypes.h"

#include <memory>
#include <optional>

class IqbConnection;

enum class TqbQueryType { Customers = 12, Items = 18, ConnectionTest = 23 };

class TqbObjectSearch
{
public:
    explicit TqbObjectSearch(std::shared_ptr<IqbConnection> aConnection);

    TqbQueryType QueryType() const { return fQueryType; }
    void SetQueryType(TqbQueryType aType) { fQueryType = aType; }
    bool ActiveOnly() const { return fActiveOnly; }
    void SetActiveOnly(bool aActiveOnly) { fActiveOnly = aActiveOnly; }
    // Items of this type only (sales-tax items are asked for as such; other
    // types are picked from the answer).
    void SetItemType(std::optional<TqbItemType> aType) { fItemType = aType; }
    // Records whose name contains this text (empty: every name).
    void SetNameContains(const QString& aText) { fNameContains = aText; }

    // Runs the search; raises EqbError with the user's text on failure.
    void Search();

    int ResultCount() const;
    const QList<TqbCustomer>& Customers() const { return fCustomers; }
    const QList<TqbItem>& Items() const { return fItems; }
    const TqbCompany& Company() const { return fCompany; }

private:
    std::shared_ptr<IqbConnection> fConnection;
    TqbQueryType fQueryType = TqbQueryType::ConnectionTest;
    bool fActiveOnly = true;
    std::optional<TqbItemType> fItemType;
    QString fNameContains;
    QList<TqbCustomer> fCustomers;
    QList<TqbItem> fItems;
    TqbCompany fCompany;
    bool fCompanyFound = false;
};
