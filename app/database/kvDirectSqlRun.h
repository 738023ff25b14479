#pragma once

// A run of Direct SQL on a thread of its own, so that the window that
// started it goes on painting, shows that it runs and can cancel it.

#include "kvDirectSql.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QObject;
class QThread;
class QTimer;
class TBroker;

class TkvDirectSqlRun
{
public:
    // Starts the run of aSql on aBroker's database at once; aEnded is
    // called through aContext's event loop once the run ended (and not once
    // the run is gone).
    TkvDirectSqlRun(TBroker* aBroker, const QString& aSql, QObject* aContext, std::function<void()> aEnded);
    // Cancels the run, if it still goes on, and waits for its end.
    ~TkvDirectSqlRun();
    TkvDirectSqlRun(const TkvDirectSqlRun&) = delete;
    TkvDirectSqlRun& operator=(const TkvDirectSqlRun&) = delete;

    bool Running() const;
    bool Cancelled() const { return fCancel.Cancelled(); }
    // Cancels the statement running, and again every moment until the run
    // ended (one about to start when the first came is caught so).
    void Cancel();
    // Once it ended (aEnded was called): what the run gave; raises what the
    // run raised.
    TkvDirectSqlResult Result() const;

private:
    TkvDirectSqlCancel fCancel;
    TkvDirectSqlResult fResult;
    std::exception_ptr fError;
    std::unique_ptr<QThread> fThread;
    std::unique_ptr<QTimer> fCancelAgain;
};
