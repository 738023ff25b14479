#include "kvDBStressTestThread.h"

#include "Broker.h"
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
    try {
        broker = fConnect();
    } catch (const std::exception& e) {
        fLastError = kvErrorMessage(e);
        broker.reset();
    }
    for (int i = 0; i < Rounds; ++i) {
        Log(QStringLiteral("Updating User Session..."));
        try {
            if (!broker)
                throw EkvError(QStringLiteral("no connection"));
            broker->Execute(QStringLiteral("UPDATE Sessions SET KeepAliveDateTime=? WHERE Id=?"),
                            {broker->BindDateTime(QDateTime::currentDateTime()), fSessionId});
        } catch (const std::exception& e) {
            fLastError = kvErrorMessage(e);
            ++fFailures;
        }
        Log(QStringLiteral("... Updated User Session"));
    }
    if (broker)
        broker->Disconnect();
}
