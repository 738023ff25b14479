#pragma once

// What the business objects and the list caches need of the layers above
// them: the database server's clock, the broker of the open database, the
// SQL helper, the number manager and the shell's recent documents. The
// database layer fills these in when it starts (QuillaryDatabaseInitialize);
// until then the workstation's clock and the default broker serve, without
// a query time-out, and there is no number manager.

#include "Broker.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QString>
#include <QVariantMap>

#include <functional>

class QSqlQuery;

struct TqlDBServices
{
    std::function<QDateTime()> ServerNow;
    std::function<TBroker*()> Broker;
    // Runs a query with named parameters (":Name") bound and returns it
    // positioned before its first row; raises EPersistenceError.
    std::function<QSqlQuery(const QString& aSQL, const QVariantMap& aParams)> CreateQuery;
    // Runs a statement with named parameters bound; raises EPersistenceError.
    std::function<void(const QString& aSQL, const QVariantMap& aParams)> ExecuteQuery;
    // The number manager: a document counter's next number without taking
    // it, and the number taken for good (advancing the counter, inside the
    // broker's transaction).
    std::function<QString(const QString& aCounter)> PlaceholderNumber;
    std::function<QString(const QString& aCounter)> ReliableNumber;
    // Takes a disposed document out of the shell's recent documents; none
    // without a shell.
    std::function<void(const QString& aDocumentID)> ForgetRecentDocument;
};

TqlDBServices& qlDBServices();

QDateTime qlServerNow();
// The broker of the open database (TBroker::Default() unless the database
// layer says otherwise); null when there is none.
TBroker* qlBroker();
QSqlQuery qlCreateQuery(const QString& aSQL, const QVariantMap& aParams = {});
void qlExecuteQuery(const QString& aSQL, const QVariantMap& aParams = {});
// The number manager's placeholder and reliable numbers of a counter. While
// the database layer has not started, a placeholder is empty and a reliable
// number raises EQLboError.
QString qlPlaceholderNumber(const QString& aCounter);
QString qlReliableNumber(const QString& aCounter);

// Runs aSQL on aBroker with the named parameters bound; the query stays open
// for reading. Raises EPersistenceError with the database's message.
QSqlQuery qlRunQuery(TBroker* aBroker, const QString& aSQL, const QVariantMap& aParams, bool aForwardOnly = true);

// Runs aWork in a transaction of aBroker (inside the caller's, when one is
// open) and returns its result; a failure rolls back.
template <class F>
auto qlInTransaction(TBroker* aBroker, F aWork)
{
    aBroker->BeginTransaction();
    bool done = false;
    const auto rollback = qScopeGuard([&] {
        if (!done)
            aBroker->RollbackTransaction();
    });
    auto result = aWork();
    done = true;
    aBroker->CommitTransaction();
    return result;
}
