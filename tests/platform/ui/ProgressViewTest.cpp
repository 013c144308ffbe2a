/*
 * Checks that ProgressView clamps progress into 0…1, with NaN kept as 0 and infinity as 1. It also
 * checks that the Default style has a 150×9 frame and draws its fill from the left edge.
 */
#include "platform/ui/ProgressView.h"

#include <cmath>
#include <limits>

#include "support/PlatformTest.h"

using platform::ProgressView;
using platform::ProgressViewStyle;

namespace {

class ProgressViewTest : public testsupport::PlatformTest {};

}  // namespace

TEST_F(ProgressViewTest, ProgressIsClampedToZeroToOne) {
    const std::pair<float, float> cases[] = {
        {-0.5f, 0.0f},
        {0.25f, 0.25f},
        {1.0f, 1.0f},
        {7.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    ProgressView view(ProgressViewStyle::Bar);
    // The same view is reused, so each case starts from the previous case's progress.
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(given);
        view.setProgress(given);
        EXPECT_EQ(view.progress(), kept);
    }
}

TEST_F(ProgressViewTest, FillGrowsFromTheLeftWithProgress) {
    ProgressView view(ProgressViewStyle::Default);
    EXPECT_EQ(view.frame().size(), QSizeF(150, 9));
    view.setProgress(0.5f);
    // Rendered at scale 2, the image is 300×18. x 60 lies in the filled half, which ends at 150. x
    // 240 lies in the empty track, and y 9 is the middle row.
    const QImage shot = view.renderImage(2.0);
    const QColor filled = shot.pixelColor(60, 9);
    const QColor empty = shot.pixelColor(240, 9);
    EXPECT_GT(filled.blue(), filled.red() + 60);          // blue fill
    EXPECT_LT(std::abs(empty.blue() - empty.red()), 20);  // grey-white track
}
