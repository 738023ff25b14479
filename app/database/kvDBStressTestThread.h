#pragma once

// One worker of the database stress tester: it greets, then 31 times keeps
// the logged-in user's session alive, each time writing the session's
// keep-alive moment (the server's clock) through a connection of its own
// (made and used on the worker's thread only, so workers never share the
// program's connection). Each round logs whether the write landed or why it
// failed. Every line it logs is "<display name>: <text>"; the log callback
// is called on the worker's thread and must hand the line on safely.

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QRandomGenerator;
class TBroker;

class TDBStressTestThread : public QThread
{
public:
    using TConnect = std::function<std::unique_ptr<TBroker>()>;
    using TLog = std::function<void(const QString& aLine)>;

    static constexpr int Rounds = 31;

    // aSessionId: the session row whose keep-alive moment the worker
    // writes.
    TDBStressTestThread(const QString& aName, TConnect aConnect, const QString& aSessionId, TLog aLog);

    QString Name() const { return fName; }
    // Keep-alive writes that failed so far (read from any thread).
    int Failures() const { return fFailures; }
    // The message of the last failure (read once the thread has ended).
    QString LastError() const { return fLastError; }

    // A first name and a surname drawn from two short lists.
    static QString RandomName(QRandomGenerator& aRandom);

protected:
    void run() override;

private:
    void Log(const QString& aText);

    QString fName;
    TConnect fConnect;
    QString fSessionId;
    TLog fLog;
    std::atomic<int> fFailures = 0;
    QString fLastError;
};
