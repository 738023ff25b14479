// The start-up of the libraries: each starts what it stands on first, counts
// a second start, and ends in reverse when its last user lets go. A small
// diamond of libraries stands in for the real layers:
//     Values (nothing to end) <- Base <- Left, Right <- Top
#include "Quillbase.h"
#include "kvStartup.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gStartupLog;
bool gStartupRightFails = false;

void StartupValuesInitialize()
{
    gStartupLog.push_back("start Values");
}

void StartBase()
{
    gStartupLog.push_back("start Base");
}
void StopBase()
{
    gStartupLog.push_back("stop Base");
}
void StartLeft()
{
    gStartupLog.push_back("start Left");
}
void StopLeft()
{
    gStartupLog.push_back("stop Left");
}
void StartRight()
{
    if (gStartupRightFails)
        throw std::runtime_error("Right cannot start");
    gStartupLog.push_back("start Right");
}
void StopRight()
{
    gStartupLog.push_back("stop Right");
}
void StartTop()
{
    gStartupLog.push_back("start Top");
}
void StopTop()
{
    gStartupLog.push_back("stop Top");
}

constinit TkvLibraryStart gStartupBase({{&StartupValuesInitialize, nullptr}}, &StartBase, &StopBase);
constexpr TkvLibrary StartupBase{[] { gStartupBase.Initialize(); }, [] { gStartupBase.Finalize(); }};
constinit TkvLibraryStart gStartupLeft({StartupBase}, &StartLeft, &StopLeft);
constexpr TkvLibrary StartupLeft{[] { gStartupLeft.Initialize(); }, [] { gStartupLeft.Finalize(); }};
constinit TkvLibraryStart gStartupRight({StartupBase}, &StartRight, &StopRight);
constexpr TkvLibrary StartupRight{[] { gStartupRight.Initialize(); }, [] { gStartupRight.Finalize(); }};
constinit TkvLibraryStart gStartupTop({StartupLeft, StartupRight}, &StartTop, &StopTop);
constexpr TkvLibrary StartupTop{[] { gStartupTop.Initialize(); }, [] { gStartupTop.Finalize(); }};

using TLog = std::vector<std::string>;

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gStartupLog.clear();
        gStartupRightFails = false;
    }
    void TearDown() override
    {
        EXPECT_FALSE(gStartupBase.IsInitialized()) << "a test left its libraries running";
    }
};

} // namespace

TEST_F(StartupTest, TheTopStartsWhatItStandsOnFirstAndEndsItLast)
{
    {
        TkvStartup startup{StartupTop};
        EXPECT_EQ(gStartupLog, (TLog{"start Values", "start Base", "start Left", "start Right", "start Top"}));
        EXPECT_TRUE(gStartupTop.IsInitialized());
        gStartupLog.clear();
    }
    EXPECT_EQ(gStartupLog, (TLog{"stop Top", "stop Right", "stop Left", "stop Base"}));
    EXPECT_FALSE(gStartupTop.IsInitialized());
    EXPECT_FALSE(gStartupLeft.IsInitialized());
}

TEST_F(StartupTest, ASecondStartOnlyCountsAndTheLastUserEndsTheLibrary)
{
    auto left = std::make_unique<TkvStartup>(std::initializer_list<TkvLibrary>{StartupLeft});
    gStartupLog.clear();
    {
        // Base and Left run already: only Right and Top start, and only
        // they end with this user.
        TkvStartup top{StartupTop, StartupLeft};
        EXPECT_EQ(gStartupLog, (TLog{"start Right", "start Top"}));
        gStartupLog.clear();
    }
    EXPECT_EQ(gStartupLog, (TLog{"stop Top", "stop Right"}));
    EXPECT_TRUE(gStartupLeft.IsInitialized());
    gStartupLog.clear();
    left.reset();
    EXPECT_EQ(gStartupLog, (TLog{"stop Left", "stop Base"}));
}

TEST_F(StartupTest, AFailedStartEndsWhatItHadStartedAndCanBeTriedAgain)
{
    gStartupRightFails = true;
    EXPECT_THROW(TkvStartup startup{StartupTop}, std::runtime_error);
    EXPECT_EQ(gStartupLog, (TLog{"start Values", "start Base", "start Left", "stop Left", "stop Base"}));
    EXPECT_FALSE(gStartupTop.IsInitialized());
    EXPECT_FALSE(gStartupRight.IsInitialized());

    gStartupRightFails = false;
    gStartupLog.clear();
    {
        TkvStartup startup{StartupTop};
        EXPECT_TRUE(gStartupTop.IsInitialized());
    }
    EXPECT_EQ(gStartupLog.back(), "stop Base");
}

TEST_F(StartupTest, AShutDownWithoutAStartDoesNothing)
{
    StartupTop.Finalize();
    StartupBase.Finalize();
    EXPECT_TRUE(gStartupLog.empty());
    // Nor does it leave a debt: the next start still starts.
    {
        TkvStartup startup{StartupBase};
        EXPECT_EQ(gStartupLog, (TLog{"start Values", "start Base"}));
    }
    EXPECT_EQ(gStartupLog.back(), "stop Base");
}

// The real library counts too: a user that comes and goes leaves Quillbase
// running for the test program that started it.
TEST(Startup, QuillbaseStaysForItsFirstUser)
{
    ASSERT_TRUE(QuillbaseIsInitialized());
    {
        TkvStartup again{QuillbaseLibrary};
    }
    EXPECT_TRUE(QuillbaseIsInitialized());
}
