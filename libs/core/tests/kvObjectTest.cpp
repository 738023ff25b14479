#include "kvEvents.h"
#include "kvObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A controller that records what reaches it and, on request, sends a
// further event from inside its handler.
class Recorder : public TkvObject
{
public:
    void InternalObserveEvent(const TkvEvent& Event) override
    {
        TkvObject::InternalObserveEvent(Event);
        Codes.push_back(Event.Code());
        if (Event.Code() == 100 && SendsNested)
            kvEventDispatcher->SendEvent(quint16(101), QStringLiteral("nested"));
    }
    bool SendsNested = false;
    std::vector<quint16> Codes;
};

} // namespace

TEST(TkvObject, EveryLiveObjectReceivesEveryEventIncludingNestedOnes)
{
    const int observersBefore = kvEventDispatcher->ObserverCount();
    {
        Recorder first;
        Recorder second;
        first.SendsNested = true;
        kvEventDispatcher->SendEvent(quint16(kvecLoggedIn), 1);
        // The nested send reaches both objects before the outer send returns.
        kvEventDispatcher->SendEvent(quint16(100));
        EXPECT_EQ(first.Codes, (std::vector<quint16>{4001, 100, 101}));
        EXPECT_EQ(second.Codes, (std::vector<quint16>{4001, 101, 100}));
    }
    EXPECT_EQ(kvEventDispatcher->ObserverCount(), observersBefore);
}

TEST(TkvObject, LeavesNoObserverBehindAndHearsNothingAfterDestruction)
{
    const int observersBefore = kvEventDispatcher->ObserverCount();
    const size_t historyBefore = kvEventDispatcher->Events().size();
    {
        Recorder idle;
        EXPECT_EQ(kvEventDispatcher->ObserverCount(), observersBefore + 1);
        EXPECT_TRUE(idle.Codes.empty());
    }
    EXPECT_EQ(kvEventDispatcher->ObserverCount(), observersBefore);
    // With nobody listening the event is dropped, not recorded.
    if (observersBefore == 0) {
        kvEventDispatcher->SendEvent(quint16(kvecLoggedOut));
        EXPECT_EQ(kvEventDispatcher->Events().size(), historyBefore);
    }
}
