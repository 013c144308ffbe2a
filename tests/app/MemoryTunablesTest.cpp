// The value the start program gives GLIBC_TUNABLES, which the benchmarks run under too: ours
// first, the user's own after them (later tunables win), never ours twice.
#include "app/MemoryTunables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The application's own tunables, as the start program writes them.
const std::string kOurs = memorytunables::kTunables;
const std::string kOursAndTheUsers = kOurs + ":glibc.malloc.tcache_count=0";
// Starts like ours, but its last number is longer.
const std::string kLongerThanOurs = kOurs + "0";

struct ComposeCase {
    const char* name;
    const char* own;  // null: the variable is unset
    std::string expected;
};

class MemoryTunablesTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(MemoryTunablesTest, OursComeFirstAndTheUsersWin) {
    char out[512];
    ASSERT_TRUE(memorytunables::compose(GetParam().own, out, sizeof out));
    EXPECT_EQ(std::string(out), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MemoryTunablesTest,
    ::testing::Values(
        ComposeCase{"Unset", nullptr, kOurs}, ComposeCase{"Empty", "", kOurs},
        ComposeCase{"UsersOwn", "glibc.malloc.hugetlb=0", kOurs + ":glibc.malloc.hugetlb=0"},
        // A program started again under them (the benchmarks) keeps the value as it is.
        ComposeCase{"AlreadyOurs", memorytunables::kTunables, kOurs},
        ComposeCase{"AlreadyOursAndTheUsers", kOursAndTheUsers.c_str(), kOursAndTheUsers},
        // Only the whole of ours counts as ours: a value that merely starts like it is the
        // user's own.
        ComposeCase{"LongerValue", kLongerThanOurs.c_str(), kOurs + ":" + kLongerThanOurs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryTunablesFitTest, AValueTooLongToAddToIsRefused) {
    const std::string own(300, 'x');
    char out[256];
    EXPECT_FALSE(memorytunables::compose(own.c_str(), out, sizeof out));
    char exact[sizeof memorytunables::kTunables];
    EXPECT_TRUE(memorytunables::compose(nullptr, exact, sizeof exact));  // just fits
    // One byte short; the size is read at run time, or the compiler sees the cut coming.
    volatile std::size_t shortSize = sizeof memorytunables::kTunables - 1;
    std::vector<char> tooShort(shortSize);
    EXPECT_FALSE(memorytunables::compose(nullptr, tooShort.data(), shortSize));
}

}  // namespace
