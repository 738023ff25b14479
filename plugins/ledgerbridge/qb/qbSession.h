#pragma once

// The link's calls to the accounting program: each builds its request,
// sends it over the connection (opened with the link's application name on
// first use, closed with the session) and reads the response into typed
// records. Every failure raises EqbError with the text the user sees.

#include "qbRequests.h"
#include "qbResponses.h"
#include "qbTypes.h"

#include <memory>

class IqbConnection;

class TqbSession
{
public:
    explicit TqbSession(std::shared_ptr<IqbConnection> aConnection);
    ~TqbSession();
    TqbSession(const TqbSession&) = delete;
    TqbSession& operator=(const TqbSession&) = delete;

    // Answers the open company file; raises when there is none.
    TqbCompany TestConnection();
    QList<TqbCustomer> QueryCustomers(const TqbListQuery& aQuery);
    QList<TqbItem> QueryItems(const TqbListQuery& aQuery);
    QList<TqbItem> QuerySalesTaxItems(const TqbListQuery& aQuery);

    // The customer as the accounting program stored it (list ID, edit
    // sequence, times).
    TqbCustomer AddCustomer(const TqbCustomer& aCustomer);
    TqbCustomer ModCustomer(const TqbCustomer& aCustomer);
    TqbItem AddSalesTaxItem(const QString& aName, const QString& aDescription);
    TqbTxnRet AddTransaction(TqbTxnKind aKind, const TqbTransaction& aTransaction);

    // Closes the connection when this session opened it.
    void Close();

private:
    TqbResponse Send(const QByteArray& aRequest, const QString& aRequestName);

    std::shared_ptr<IqbConnection> fConnection;
    bool fOpenedHere = false;
};
