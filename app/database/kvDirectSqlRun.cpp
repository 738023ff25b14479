#include "kvDirectSqlRun.h"

#include <QObject>
#include <QThread>
#include <QTimer>

TkvDirectSqlRun::TkvDirectSqlRun(TBroker* aBroker, const QString& aSql, QObject* aContext,
                                 std::function<void()> aEnded)
{
    fThread.reset(QThread::create([this, aBroker, aSql] {
        try {
            fResult = kvExecuteDirectSql(aBroker, aSql, &fCancel);
        } catch (...) {
            fError = std::current_exception();
        }
    }));
    QObject::connect(fThread.get(), &QThread::finished, aContext, std::move(aEnded), Qt::QueuedConnection);
    fThread->start();
}

TkvDirectSqlRun::~TkvDirectSqlRun()
{
    if (Running())
        fCancel.Cancel();
    // The statement is stopped by its engine; what follows it is the run
    // undoing itself, which it finishes.
    while (!fThread->wait(100))
        fCancel.Cancel();
}

bool TkvDirectSqlRun::Running() const
{
    return !fThread->isFinished();
}

void TkvDirectSqlRun::Cancel()
{
    fCancel.Cancel();
    if (fCancelAgain)
        return;
    fCancelAgain = std::make_unique<QTimer>();
    fCancelAgain->setInterval(100);
    QObject::connect(fCancelAgain.get(), &QTimer::timeout, [this] {
        if (Running())
            fCancel.Cancel();
        else
            fCancelAgain->stop();
    });
    fCancelAgain->start();
}

TkvDirectSqlResult TkvDirectSqlRun::Result() const
{
    // The thread tells that it ends a moment before it has.
    fThread->wait();
    if (fError)
        std::rethrow_exception(fError);
    return fResult;
}
