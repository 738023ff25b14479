#include "SharedBlock.h"

#include <gtest/gtest.h>

namespace {

// Counts the objects of its class that are alive.
struct TCounted
{
    static inline int Alive = 0;
    int Value = 0;

    TCounted() { ++Alive; }
    explicit TCounted(int aValue) : Value(aValue) { ++Alive; }
    TCounted(const TCounted& aOther) : Value(aOther.Value) { ++Alive; }
    ~TCounted() { --Alive; }
};

} // namespace

TEST(SharedBlock, ObjectsLiveUntilTheLastHandleOnAnyOfThemGoes)
{
    std::shared_ptr<TCounted> second;
    std::weak_ptr<TCounted> first;
    {
        TSharedBlock<TCounted> block(3, TCounted(7));
        ASSERT_EQ(block.Count(), 3);
        EXPECT_EQ(TCounted::Alive, 3); // copies of the prototype, which is gone
        block[1].Value = 8;
        second = block.Share<TCounted>(1);
        first = block.Share<TCounted>(0);
        EXPECT_EQ(second->Value, 8);
        EXPECT_EQ(first.lock()->Value, 7);
        const TSharedBlock<TCounted> copy = block;
        EXPECT_EQ(&copy[2], &block[2]); // a copy shares the objects
    }
    // The block is let go; one handle keeps all three.
    EXPECT_EQ(TCounted::Alive, 3);
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(second->Value, 8);
    second.reset();
    EXPECT_EQ(TCounted::Alive, 0);
    EXPECT_TRUE(first.expired());

    const TSharedBlock<TCounted> none(0, TCounted(1));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(TCounted::Alive, 0);
    EXPECT_EQ(TSharedBlock<TCounted>(-2, TCounted(1)).Count(), 0);
}
