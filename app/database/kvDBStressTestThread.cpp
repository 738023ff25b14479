#include "kvDBStressTestThread.h"

#include "Broker.h"
#include "kvDM_DB.h"
#include "kvError.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

const char* const kFirstNames[] = {"Ada", "Ben", "Cleo", "Dev", "Edith", "Femi", "Gus", "Hana", "Ivo", "Jun"};
const char* const kSurnames[] = {"Abbott", "Baptiste", "Castro", "Dlamini", "Eriksen", "Fujita", "Grant", "Haddad",
                                 "Ito", "Jansen"};

} // namespace

TDBStressTestThread::TDBStressTestThread(const QString& aName, TConnect aConnect, const QString& aSessionId, TLog aLog)
    : fName(aName)
    , fConnect(std::move(aConnect))
    , fSessionId(aSessionId)
    , fLog(std::move(aLog))
{
}

QString TDBStressTestThread::RandomName(QRandomGenerator& aRandom)
{
    // The first nine entries of each list can be drawn.
    return QString::fromLatin1(kFirstNames[aRandom.bounded(9)]) + QLatin1Char(' ')
        + QString::fromLatin1(kSurnames[aRandom.bounded(9)]);
}

void TDBStressTestThread::Log(const QString& aText)
{
    if (fLog)
        fLog(fName + QStringLiteral(": ") + aText);
}

void TDBStressTestThread::run()
{
    Log(QStringLiteral("Hello World!"));
    std::unique_ptr<TBroker> broker;
    QString connectError;
    try {
        broker = fConnect();
    } catch (const std::exception& e) {
        connectError = kvErrorMessage(e);
        broker.reset();
    }
    for (int i = 0; i < Rounds; ++i) {
        Log(QStringLiteral("Updating User Session..."));
        try {
            if (!broker)
                throw EkvError(connectError.isEmpty() ? QStringLiteral("There is no database connection")
                                                      : connectError);
            // Stamped with the server's clock, as the session's own keep-alive
            // stamps it.
            QSqlQuery q = broker->Execute(QStringLiteral("UPDATE Sessions SET KeepAliveDateTime=? WHERE Id=?"),
                                          {broker->BindDateTime(kvServerClock(*broker)), fSessionId});
            if (q.numRowsAffected() < 1)
                throw EkvError(QStringLiteral("The session %1 is not in the database").arg(fSessionId));
            Log(QStringLiteral("... Updated User Session"));
        } catch (const std::exception& e) {
            fLastError = kvErrorMessage(e);
            ++fFailures;
            Log(QStringLiteral("... FAILED to update User Session: ") + fLastError);
        }
    }
    if (broker)
        broker->Disconnect();
}
