#include "factory/beauty/MagnifierView.h"

#include <QImage>

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "support/PlatformTest.h"

namespace {

constexpr qreal kScreenWidth = 320;
constexpr QRectF kLeft = MagnifierView::kFrame;
const QRectF kRight(220, 44, 100, 150);

struct PlacementCase {
    std::string name;
    QRectF loupe;
    QRectF touch;
    qreal magnifiedX;
    std::optional<qreal> x;  // nullopt: stays
};

// Parameters print as their names in test failures.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class MagnifierPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MagnifierPlacementTest, MovesOutOfTheTouchsWay) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(MagnifierView::xAvoidingTouch(c.loupe, c.touch, kScreenWidth, c.magnifiedX), c.x);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MagnifierPlacementTest,
    ::testing::Values(
        PlacementCase{"FarFromTheLoupeItStays", kLeft, {200, 300, 50, 50}, 0, std::nullopt},
        // A ring of radius up to 60 leaves room on the other side: the loupe changes sides.
        PlacementCase{"CoveringTheTouchItChangesSides", kLeft, {30, 80, 120, 120}, 0, 220},
        PlacementCase{"AtTheRightEdgeItGoesToTheLeft", kRight, {180, 100, 60, 60}, 0, 0},
        // A wider touch leaves no room beside it: away from the half the touch is in, counted
        // on the screen, where the magnified view may start off its left edge.
        PlacementCase{"NoRoomAndTouchOnTheLeft", kLeft, {20, 60, 130, 130}, 0, 220},
        PlacementCase{"NoRoomAndTouchOnTheRight", kRight, {170, 60, 130, 130}, 0, 0},
        PlacementCase{"NoRoomAndTheMagnifiedViewShifted", kLeft, {20, 60, 130, 130}, 100, 0},
        PlacementCase{"NoRoomAndTouchInTheMiddle", kLeft, {95, 60, 130, 130}, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

class MagnifierViewTest : public testsupport::UiTest {};

// The loupe keeps its height on the screen and shows the touched place in its middle, at scale 1.
TEST_F(MagnifierViewTest, ShowsTheTouchedPlaceInItsMiddleAndStaysAtItsHeight) {
    platform::View canvas(QRectF(0, 0, 320, 460));
    QImage picture(320, 460, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    for (int y = 200; y < 260; ++y) {
        for (int x = 40; x < 100; ++x) {
            picture.setPixel(x, y, qRgb(200, 30, 40));
        }
    }
    auto* photo = new platform::ImageView(QRectF(0, 0, 320, 460));
    photo->setImage(picture);
    canvas.addSubview(photo);
    auto* loupe = new MagnifierView;
    loupe->setViewToMagnify(&canvas);
    canvas.addSubview(loupe);

    loupe->setTouchRect(QRectF(45, 205, 50, 50));
    EXPECT_EQ(loupe->touchCenterPoint(), QPointF(70, 230));
    EXPECT_EQ(loupe->frame(), kLeft);  // far from the touch: it stays

    const QImage shown = loupe->renderImage();
    EXPECT_EQ(shown.pixel(50, 75), qRgb(200, 30, 40));           // the touch centre
    EXPECT_EQ(shown.pixel(50 + 35, 75), qRgb(255, 255, 255));    // 35 points right of it
    EXPECT_EQ(shown.pixel(1, 75), QColor(Qt::lightGray).rgb());  // the border

    loupe->setTouchRect(QRectF(20, 100, 60, 60));
    EXPECT_EQ(loupe->frame(), kRight);
}

}  // namespace
