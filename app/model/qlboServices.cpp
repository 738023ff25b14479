/*
 * Routes the database needs of the business objects through one shared table of replaceable
 * functions. Each wrapper reads its slot at the moment of the call, so a function installed later
 * takes effect at once. An empty slot falls back to the local clock, the default broker or a
 * direct query.
 */
#include "qlboServices.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "qlboErrors.h"

#include <QSqlError>
#include <QSqlQuery>

TqlDBServices& qlDBServices()
{
    static TqlDBServices services;
    return services;
}

QDateTime qlServerNow()
{
    const auto& s = qlDBServices();
    return s.ServerNow ? s.ServerNow() : QDateTime::currentDateTime();
}

TBroker* qlBroker()
{
    const auto& s = qlDBServices();
    return s.Broker ? s.Broker() : TBroker::Default();
}

QSqlQuery qlRunQuery(TBroker* aBroker, const QString& aSQL, const QVariantMap& aParams, bool aForwardOnly)
{
    // qlBroker() can return null, so both a missing and a closed broker end here in an exception.
    if (!aBroker || !aBroker->IsConnected())
        throw EPersistenceError(QStringLiteral("There is no database connection"));
    // NUMERIC values (amounts) come as the database's text with every
    // digit (TBroker::ReadMoney makes them amounts).
    return aBroker->ExecuteNamed(aSQL, aParams, aForwardOnly);
}

QSqlQuery qlCreateQuery(const QString& aSQL, const QVariantMap& aParams)
{
    const auto& s = qlDBServices();
    if (s.CreateQuery)
        return s.CreateQuery(aSQL, aParams);
    return qlRunQuery(qlBroker(), aSQL, aParams);
}

void qlExecuteQuery(const QString& aSQL, const QVariantMap& aParams)
{
    const auto& s = qlDBServices();
    if (s.ExecuteQuery)
        s.ExecuteQuery(aSQL, aParams);
    else
        qlRunQuery(qlBroker(), aSQL, aParams);
}

QString qlPlaceholderNumber(const QString& aCounter)
{
    const auto& placeholder = qlDBServices().PlaceholderNumber;
    return placeholder ? placeholder(aCounter) : QString();
}

QString qlReliableNumber(const QString& aCounter)
{
    const auto& reliable = qlDBServices().ReliableNumber;
    // An empty answer would let a document be stored without a number, so this fails where the
    // placeholder returns empty text.
    if (!reliable)
        throw EQLboError(QStringLiteral("Documents cannot be numbered: there is no number manager"));
    return reliable(aCounter);
}
