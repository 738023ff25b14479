#include "qbObjectSearch.h"

#include "qbSession.h"

TqbObjectSearch::TqbObjectSearch(std::shared_ptr<IqbConnection> aConnection) : fConnection(std::move(aConnection)) {}

int TqbObjectSearch::ResultCount() const
{
    switch (fQueryType) {
    case TqbQueryType::Customers:
        return static_cast<int>(fCustomers.size());
    case TqbQueryType::Items:
        return static_cast<int>(fItems.size());
    case TqbQueryType::ConnectionTest:
        break;
    }
    return fCompanyFound ? 1 : 0;
}

void TqbObjectSearch::Search()
{
    fCustomers.clear();
    fItems.clear();
    fCompany = TqbCompany();
    fCompanyFound = false;

    TqbListQuery query;
    query.ActiveStatus = fActiveOnly ? TqbActiveStatus::ActiveOnly : TqbActiveStatus::All;
    if (!fNameContains.isEmpty())
        query.NameFilter = TqbNameFilter{TqbMatch::Contains, fNameContains};

    TqbSession session(fConnection);
    switch (fQueryType) {
    case TqbQueryType::ConnectionTest:
        fCompany = session.TestConnection();
        fCompanyFound = true;
        break;
    case TqbQueryType::Customers:
        fCustomers = session.QueryCustomers(query);
        break;
    case TqbQueryType::Items:
        if (fItemType == TqbItemType::SalesTax) {
            fItems = session.QuerySalesTaxItems(query);
        } else {
            fItems = session.QueryItems(query);
            if (fItemType)
                fItems.removeIf([this](const TqbItem& aItem) { return aItem.Type != *fItemType; });
        }
        break;
    }
}
