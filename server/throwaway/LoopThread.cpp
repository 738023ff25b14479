/*
 * Starts a thread and waits on a semaphore until its set-up has run, so fLoop is set before the
 * destructor needs it.
 */
#include "LoopThread.h"

#include <QEventLoop>
#include <QSemaphore>

TLoopThread::TLoopThread(std::function<std::function<void()>()> aSetUp)
{
    QSemaphore ready;
    fThread.reset(QThread::create([this, aSetUp, &ready] {
        QEventLoop loop;
        fLoop = &loop;
        std::function<void()> tearDown = aSetUp();
        ready.release();
        loop.exec();
        tearDown();
    }));
    fThread->start();
    ready.acquire();
}

TLoopThread::~TLoopThread()
{
    // Queued, because a direct quit() arriving before exec() would be lost.
    QMetaObject::invokeMethod(fLoop, [this] { fLoop->quit(); }, Qt::QueuedConnection);
    fThread->wait();
}
