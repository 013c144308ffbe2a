// How a body's pace is judged: it is cut once it has fallen a whole window's due behind the minimum
// rate, being ahead earning nothing. Each case feeds the bytes of each quarter of a window and
// names the quarter after which the body is found slow (0: never).
#include "d2d/server/D2DBodyPace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window of 4 s at 1000 bytes a second: 4000 bytes a window, quarters of 1 s.
constexpr std::chrono::milliseconds kWindow{4000};
constexpr qint64 kRate = 1000;

struct PaceCase {
    const char* name;
    std::vector<qint64> quarters;  // bytes that arrived in each quarter, in order
    int slowAfter;                 // the quarter (from 1) after which the body is cut; 0: never
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

class D2DBodyPaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(D2DBodyPaceTest, IsCutOnceItFallsAWholeWindowBehindTheRate) {
    D2DBodyPace pace(kWindow, kRate);
    ASSERT_TRUE(pace.isActive());
    EXPECT_EQ(pace.tickInterval(), std::chrono::milliseconds(1000));
    pace.start();
    int slowAfter = 0;
    for (size_t i = 0; i < GetParam().quarters.size() && slowAfter == 0; ++i) {
        pace.arrived(GetParam().quarters[i]);
        if (!pace.tick()) {
            slowAfter = int(i) + 1;
        }
    }
    EXPECT_EQ(slowAfter, GetParam().slowAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, D2DBodyPaceTest,
    ::testing::Values(
        PaceCase{"SteadyAtTheRate", std::vector<qint64>(40, 1000), 0},
        // At the rate, its pieces falling either side of the quarters' ends: never behind by a
        // window however long it goes on.
        PaceCase{"AtTheRateInPiecesAcrossTheQuarters",
                 {0,    2000, 1000, 0, 2000, 1000, 500,  1500, 0, 2000, 1000,
                  1000, 0,    2000, 0, 2000, 0,    2000, 1000, 0, 1500, 1500},
                 0},
        // A tenth under the rate: its shortfall adds up to a window's due in forty quarters.
        PaceCase{"ATenthUnderTheRate", std::vector<qint64>(60, 900), 40},
        PaceCase{"NothingAtAll", {0, 0, 0, 0, 0}, 4},
        PaceCase{"UnevenButEnoughInEveryWindow", {4000, 0, 0, 0, 4000, 0, 0, 0, 4000, 0, 0, 0}, 0},
        // A burst holds the body up only for what it owed: a stall after it is cut a window later,
        // however much the burst brought.
        PaceCase{"BurstThenStall", {1000, 1000, 1000, 1000, 64000000, 0, 0, 0, 0, 0}, 9},
        // A quarter counts at most a window's bytes, however many it brought: a body almost a
        // window behind that bursts still owes the rest of its due (almost a quarter's), and three
        // stalled quarters and a byte later it is a window behind.
        PaceCase{"ABurstPaysOffAtMostAWindow", {0, 0, 0, 1, 64000000, 0, 0, 0, 1}, 9},
        // Ten bytes a quarter bring almost nothing: cut a window and a quarter after the stall.
        PaceCase{"TrickleAfterAFastStart", {50000, 10, 10, 10, 10, 10, 10}, 6}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

TEST(D2DBodyPaceRulesTest, ANewBodyStartsWithAFreshWindow) {
    D2DBodyPace pace(kWindow, kRate);
    pace.start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pace.tick());
    }
    // The next body of the connection owes nothing for the one before.
    pace.start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pace.tick());
    }
    EXPECT_FALSE(pace.tick());
}

TEST(D2DBodyPaceRulesTest, NoRateOrNoWindowHoldsNoBodyToAPace) {
    EXPECT_FALSE(D2DBodyPace(kWindow, 0).isActive());
    EXPECT_FALSE(D2DBodyPace(std::chrono::milliseconds(0), kRate).isActive());
}

}  // namespace
