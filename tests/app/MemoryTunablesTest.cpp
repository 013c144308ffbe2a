// The value the start program gives GLIBC_TUNABLES, which the benchmarks run under too: ours
// first, the user's own after them (later tunables win), never ours twice.
#include "app/MemoryTunables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ComposeCase {
    const char* name;
    const char* own;  // null: the variable is unset
    std::string expected;
};

class MemoryTunablesTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(MemoryTunablesTest, OursComeFirstAndTheUsersWin) {
    char out[256];
    ASSERT_TRUE(memorytunables::compose(GetParam().own, out, sizeof out));
    EXPECT_EQ(std::string(out), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MemoryTunablesTest,
    ::testing::Values(
        ComposeCase{"Unset", nullptr, "glibc.malloc.hugetlb=1"},
        ComposeCase{"Empty", "", "glibc.malloc.hugetlb=1"},
        ComposeCase{"UsersOwn", "glibc.malloc.hugetlb=0",
                    "glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=0"},
        // A program started again under them (the benchmarks) keeps the value as it is.
        ComposeCase{"AlreadyOurs", "glibc.malloc.hugetlb=1", "glibc.malloc.hugetlb=1"},
        ComposeCase{"AlreadyOursAndTheUsers", "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=0",
                    "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=0"},
        // Only a whole tunable of ours counts as ours.
        ComposeCase{"LongerValue", "glibc.malloc.hugetlb=10",
                    "glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=10"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryTunablesFitTest, AValueTooLongToAddToIsRefused) {
    const std::string own(300, 'x');
    char out[256];
    EXPECT_FALSE(memorytunables::compose(own.c_str(), out, sizeof out));
    char exact[sizeof "glibc.malloc.hugetlb=1"];
    EXPECT_TRUE(memorytunables::compose(nullptr, exact, sizeof exact));  // just fits
}

}  // namespace
