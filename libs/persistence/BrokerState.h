#pragma once

// The broker's working state between statements: what a transaction
// touched, the rows a store queued, what a retrieve read ahead. Private to
// the library.

#include "Attribute.h"
#include "Broker.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>

#include <vector>

// The persistence state of an object as a store or dispose found it.
struct TBroker::TTouched
{
    struct TAttributeState
    {
        int Index;
        bool Modified;
        std::vector<TAttribute::TItem> Stored;
    };
    TObjectRef<TPersistentObject> Object;
    bool Store; // or a dispose
    qint32 UpdateCount;
    bool Changed;
    // The attributes that were modified or knew stored items; the others
    // were neither.
    std::vector<TAttributeState> Attributes;
};

// A row of a new object waiting in the queue of the running store: its
// values are Insert->ItemWidth values of fPendingValues from First on.
struct TBroker::TPendingRow
{
    TListStatement* Insert;
    TObjectRef<TPersistentObject> Object;
    size_t First;
};

// The rows and link rows a retrieve read ahead, until the object they
// belong to loads.
struct TBroker::TPrefetched
{
    QHash<QPair<const TClassMetadata*, QString>, std::vector<QVariant>> Rows;
    QHash<QPair<const TLinkPlan*, QString>, std::vector<std::pair<QString, QString>>> Links;
};
