#pragma once

// The requests and results of the transaction search: a request is a list
// of searches (by name, customer PO, number, description, amount and date)
// that all must hold; a result is one document found.

#include "kvCurrency.h"
#include "kvInterface.h"

#include <QDateTime>
#include <QString>

enum TloSearchDetailLevel : int { sdlSummary = 0, sdlDetailed = 1 };
enum TloSearchOperator : int { soLessThan = 0, soEquals = 1, soGreaterThan = 2, soBetween = 3 };

class IloSearch : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{0BCA1D72-C1A2-45D3-A046-5F0222358784}")
};

class IloStringSearch : public IloSearch
{
    KV_INTERFACE_ID(IloSearch, "{95CCA65E-728D-4C77-A62E-FEADFBCD6FC3}")
    virtual QString GetText() = 0;
};

// The customer's or vendor's name contains the text.
class IloNameSearch : public IloStringSearch
{
    KV_INTERFACE_ID(IloStringSearch, "{0DB14ECE-154A-445A-BCDA-399F6E543446}")
    virtual QString GetName() = 0;
};

// The customer's purchase-order number contains the text (documents only).
class IloCustomerPOSearch : public IloStringSearch
{
    KV_INTERFACE_ID(IloStringSearch, "{B0C957CF-7FE6-4660-8B3A-0B577F35A11E}")
    virtual QString GetCustomerPO() = 0;
};

// The number is exactly the text.
class IloNumberSearch : public IloStringSearch
{
    KV_INTERFACE_ID(IloStringSearch, "{E8D4BCDF-242F-441E-B7F3-608789C7D679}")
    virtual QString GetNumber() = 0;
};

// The description contains the text.
class IloDescriptionSearch : public IloStringSearch
{
    KV_INTERFACE_ID(IloStringSearch, "{AC0C21EA-013E-4AF5-BE7D-D1CB0DBA5676}")
    virtual QString GetDescription() = 0;
};

// The total against one amount, or between two (both included).
class IloAmountSearch : public IloSearch
{
    KV_INTERFACE_ID(IloSearch, "{1578E6BC-25C1-47C9-B686-112387EB5C3C}")
    virtual Currency GetAmount() = 0;
    virtual Currency GetBiggerAmount() = 0;
    virtual Currency GetSmallerAmount() = 0;
    virtual TloSearchOperator GetSearchOperator() = 0;
};

// The date against the start of one day, or within two whole days.
class IloDateSearch : public IloSearch
{
    KV_INTERFACE_ID(IloSearch, "{BBA67FFE-6FF2-49BE-A7D0-0FFBE47686B1}")
    virtual QDateTime GetDate() = 0;
    virtual QDateTime GetEarlierDate() = 0;
    virtual QDateTime GetLaterDate() = 0;
    virtual TloSearchOperator GetSearchOperator() = 0;
};

class IloSearchRequest : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{511E0726-FCB0-4B78-87C7-5DF8BF71DF62}")
    // Each appends a search and returns its index.
    virtual qint32 AddNameSearch(const QString& aName) = 0;
    virtual qint32 AddDescriptionSearch(const QString& aDescription) = 0;
    virtual qint32 AddAmountSearch(Currency aSmaller, Currency aBigger, TloSearchOperator aOperator) = 0;
    virtual qint32 AddDateSearch(const QDateTime& aEarlier, const QDateTime& aLater, TloSearchOperator aOperator) = 0;
    virtual qint32 AddNumberSearch(const QString& aNumber) = 0;
    virtual qint32 AddCustomerPOSearch(const QString& aCustomerPO) = 0;
    virtual qint32 GetCount() = 0;
    virtual TloSearchDetailLevel GetDetailLevel() = 0;
    virtual bool GetIncludeArchives() = 0;
    virtual TkvIntfPtr<IloSearch> GetSearches(qint32 aIndex) = 0;
};

class IloSearchResult : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{A240B90D-FEA0-4297-95EA-601ECD7E6B14}")
    virtual Currency GetAmount() = 0;
    virtual bool GetArchived() = 0;
    virtual QDateTime GetDate() = 0;
    virtual QString GetInstantClassName() = 0;
    virtual QString GetDescription() = 0;
    virtual qint32 GetImageIndex() = 0;
    virtual QString GetInstantID() = 0;
    virtual QString GetName() = 0;
    virtual QString GetNumber() = 0;
};

class IloSearchResults : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{A5316533-2E19-42A1-8F49-AB818469D076}")
    virtual qint32 GetCount() = 0;
    virtual TkvIntfPtr<IloSearchResult> GetSearchResults(qint32 aIndex) = 0;
    virtual qint32 AddSearchResult(IloSearchResult* aSearchResult) = 0;
    virtual void AddSearchResults(IloSearchResults* aSearchResults) = 0;
};
