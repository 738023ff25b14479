#pragma once

// Waiting for events in tests: a test waits for what it expects, never for
// a fixed time, and no ceiling here is a measure of speed.

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace QuillaryTest {

// How long a test waits for an event it expects before it calls the event
// missing. A ceiling for "it never came": no machine, however loaded (the
// sanitizer build on two busy cores), takes this long for anything a test
// waits for.
inline constexpr int EventCeilingMS = 180000;

// Delivers events until aCondition holds; false when it still does not
// after aCeilingMS.
bool WaitUntil(const std::function<bool()>& aCondition, int aCeilingMS = EventCeilingMS);

// While it lives, calls aAction once with the modal window as soon as one
// shows, from whichever event loop runs then (the modal window's own
// included): for a window opened by a call that returns only once the
// window is closed.
class TWhenModalShows
{
public:
    explicit TWhenModalShows(std::function<void(QWidget*)> aAction);
    ~TWhenModalShows();
    TWhenModalShows(const TWhenModalShows&) = delete;
    TWhenModalShows& operator=(const TWhenModalShows&) = delete;

private:
    std::unique_ptr<QTimer> fPoll;
};

} // namespace QuillaryTest
