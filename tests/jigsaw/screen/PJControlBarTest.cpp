/*
 * Checks that the control bar stacks its buttons from the top, each one its interval below the
 * previous button's bottom. It also checks that taps and enabling pass through. Source serves as
 * both data source and delegate, and the bar reports no cells until it has both.
 */
#include "jigsaw/screen/PJControlBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class Source : public PJControlBarDataSource, public PJControlBarDelegate {
public:
    // The number of intervals decides how many buttons the bar asks for.
    int controlBarNumberOfButtons(PJControlBar*) override { return int(intervals.size()); }
    platform::Button* controlBarCellAtIndex(PJControlBar*, int) override {
        return new platform::Button(platform::ButtonType::Custom);
    }
    float controlBarIntervalForCellAtIndex(PJControlBar*, int i) override { return intervals[i]; }
    float controlBarHeightForCellAtIndex(PJControlBar*, int) override { return 33; }
    void controlBarDidSelectCellAtIndex(PJControlBar*, int index) override { selected = index; }

    std::vector<float> intervals;
    int selected = -1;
};

struct StackCase {
    const char* name;
    std::vector<float> intervals;
    std::vector<qreal> tops;
};

// Gives gtest the case name to print in place of the parameter's raw contents.
void PrintTo(const StackCase& c, std::ostream* out) {
    *out << c.name;
}

class ControlBarStackTest : public testsupport::UiTest,
                            public ::testing::WithParamInterface<StackCase> {};

TEST_P(ControlBarStackTest, StacksButtonsBelowTheirGaps) {
    auto* bar = new PJControlBar(QRectF(275, 82, 33, 360));
    window()->windowView()->addSubview(bar);
    Source source;
    source.intervals = {0};
    bar->setDataSource(&source);
    EXPECT_EQ(bar->numberOfCells(), 0);  // no delegate yet
    bar->setDelegate(&source);
    ASSERT_EQ(bar->numberOfCells(), 1);

    source.intervals = GetParam().intervals;
    bar->reload();
    testsupport::settle();
    ASSERT_EQ(bar->numberOfCells(), int(GetParam().tops.size()));
    for (int i = 0; i < bar->numberOfCells(); ++i) {
        EXPECT_EQ(bar->cellAtIndex(i)->frame(), QRectF(0, GetParam().tops[i], 33, 33));
    }
    // Both cases have at least three buttons, so cell 1 exists for the tap.
    testsupport::tap(bar->cellAtIndex(1));
    EXPECT_EQ(source.selected, 1);
    bar->enbaleAllButtons(false);
    EXPECT_FALSE(bar->cellAtIndex(0)->isEnabled());
}

// Each top is the previous top plus the 33-point height plus the interval. For Template that gives
// 0 + 33 + 25 = 58, 58 + 33 + 25 = 116 and 116 + 33 + 80 = 229. For Free the 138 gap puts the
// third button at 58 + 33 + 138 = 229 too.
INSTANTIATE_TEST_SUITE_P(
    Intervals, ControlBarStackTest,
    ::testing::Values(StackCase{"Template", {0, 25, 25, 80}, {0, 58, 116, 229}},
                      StackCase{"Free", {0, 25, 138}, {0, 58, 229}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
