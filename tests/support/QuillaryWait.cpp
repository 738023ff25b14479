#include "QuillaryWait.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace QuillaryTest {

bool WaitUntil(const std::function<bool()>& aCondition, int aCeilingMS)
{
    return QTest::qWaitFor(aCondition, aCeilingMS);
}

TWhenModalShows::TWhenModalShows(std::function<void(QWidget*)> aAction) : fPoll(std::make_unique<QTimer>())
{
    // Looks again each time the running loop goes idle: a modal window's own
    // loop runs the timer as well as the caller's.
    fPoll->setInterval(10);
    QObject::connect(fPoll.get(), &QTimer::timeout, fPoll.get(), [poll = fPoll.get(), action = std::move(aAction)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            action(modal);
        }
    });
    fPoll->start();
}

TWhenModalShows::~TWhenModalShows() = default;

} // namespace QuillaryTest
