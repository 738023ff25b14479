#pragma once

// Objects made by a set-up function, living in a thread of their own with an
// event loop, so that they answer while the thread that made the TLoopThread
// waits in a blocking call. The set-up returns what tears them down; it runs
// in the same thread once the loop has ended.

#include <QThread>

#include <functional>
#include <memory>

class QEventLoop;

class TLoopThread
{
public:
    explicit TLoopThread(std::function<std::function<void()>()> aSetUp);
    ~TLoopThread();

    TLoopThread(const TLoopThread&) = delete;
    TLoopThread& operator=(const TLoopThread&) = delete;

private:
    std::unique_ptr<QThread> fThread;
    QEventLoop* fLoop = nullptr;
};
