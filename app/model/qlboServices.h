#pragma once

// What the business objects and the list caches need of the database layer
// above them: the database server's clock, the broker of the open database
// and the SQL helper. The database layer fills these in when it starts
// (QuillaryDatabaseInitialize); until then the workstation's clock and the
// default broker serve, without a query time-out.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

class QSqlQuery;
class TBroker;

struct TqlDBServices
{
    std::function<QDateTime()> ServerNow;
    std::function<TBroker*()> Broker;
    // Runs a query with named parameters (":Name") bound and returns it
    // positioned before its first row; raises EPersistenceError.
    std::function<QSqlQuery(const QString& aSQL, const QVariantMap& aParams)> CreateQuery;
    // Runs a statement with named parameters bound; raises EPersistenceError.
    std::function<void(const QString& aSQL, const QVariantMap& aParams)> ExecuteQuery;
};

TqlDBServices& qlDBServices();

QDateTime qlServerNow();
// The broker of the open database (TBroker::Default() unless the database
// layer says otherwise); null when there is none.
TBroker* qlBroker();
QSqlQuery qlCreateQuery(const QString& aSQL, const QVariantMap& aParams = {});
void qlExecuteQuery(const QString& aSQL, const QVariantMap& aParams = {});

// Runs aSQL on aBroker with the named parameters bound; the query stays open
// for reading. Raises EPersistenceError with the database's message.
QSqlQuery qlRunQuery(TBroker* aBroker, const QString& aSQL, const QVariantMap& aParams, bool aForwardOnly = true);
