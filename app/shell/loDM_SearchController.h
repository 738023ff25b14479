#pragma once

// The transaction search: a request becomes two statements, one over the
// estimates and jobs (with their customers) and one over the purchase
// orders (with their vendors), whose results come back as one list, the
// documents first. Purchase orders are searched only for a user above the
// general level. Every criterion reaches the SQL as a bound value: texts
// are matched as typed, whatever quotes, wildcards or backslashes they
// hold; "contains" ignores letter case; amount and date ranges include
// both ends (dates: the whole first and last day).

#include "loSearchControllerIntf.h"

#include <QStringList>
#include <QVariantList>

class TBroker;

// One statement with its bound values, in order.
struct TloSearchStatement
{
    QString Sql;
    QVariantList Params;
};

class TDM_SearchController
{
public:
    // The longest a search statement may run.
    static constexpr qint32 QueryTimeoutMS = 55000;

    TkvIntfPtr<IloSearchRequest> CreateSearchRequest(TloSearchDetailLevel aDetailLevel, bool aIncludeArchives);
    // Raises the database's error; a request without any search that
    // includes archives is refused.
    TkvIntfPtr<IloSearchResults> Execute(IloSearchRequest* aSearchRequest);

    // The statements a request runs (for documents, or purchase orders).
    TloSearchStatement Statement(IloSearchRequest* aSearchRequest, bool aPurchaseOrders, TBroker* aBroker) const;
    // The broker searched (null: the open database's).
    void SetBroker(TBroker* aBroker) { fBroker = aBroker; }

private:
    TkvIntfPtr<IloSearchResults> Run(IloSearchRequest* aSearchRequest, bool aPurchaseOrders);
    TBroker* fBroker = nullptr;
};

// Created by QuillaryShellInitialize, freed by QuillaryShellFinalize.
extern TDM_SearchController* DM_SearchController;
