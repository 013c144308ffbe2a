/*
 * Checks how a PJFreeCell places a photo: fitted into its property's box with its aspect kept,
 * centred, and turned by the property's angle about its centre. It also checks that placement
 * waits until both the property and the photo are set. A photo with a zero side must leave the
 * last placement as it was.
 */
#include "jigsaw/canvas/PJFreeCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/ImageView.h"
#include "support/PlatformTest.h"

namespace {

QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

// box is the property's rectangle; frame is the fitted, centred placement expected inside it.
struct FitCase {
    const char* name;
    QSize photo;
    QRectF box;
    QRectF frame;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class FreeCellFitTest : public testsupport::PlatformTest,
                        public ::testing::WithParamInterface<FitCase> {};

TEST_P(FreeCellFitTest, FitsThePhotoIntoTheBoxAndCentresIt) {
    PJFreeCell cell;
    // The second field is the turn, read back below as 0.5 radians.
    PJFreeCellProperty property{GetParam().box, 0.5f};
    cell.setProperty(&property);
    cell.setImage(photo(GetParam().photo.width(), GetParam().photo.height()));
    EXPECT_EQ(cell.originalFrame(), GetParam().frame);
    // Turned about its centre: the centre stays, the size before the turn is the fitted size.
    EXPECT_EQ(cell.center(), GetParam().frame.center());
    EXPECT_EQ(cell.bounds().size(), GetParam().frame.size());
    EXPECT_NEAR(std::atan2(cell.viewTransform().m12(), cell.viewTransform().m11()), 0.5, 1e-6);
    EXPECT_EQ(cell.originalTransform(), cell.viewTransform());
    EXPECT_EQ(cell.imageView()->frame(), QRectF(QPointF(0, 0), GetParam().frame.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Photos, FreeCellFitTest,
    ::testing::Values(FitCase{"Landscape", {400, 300}, {10, 20, 200, 200}, {10, 45, 200, 150}},
                      FitCase{"Portrait", {300, 600}, {0, 0, 200, 200}, {50, 0, 100, 200}},
                      FitCase{"SmallPhotoGrows", {20, 10}, {0, 0, 100, 100}, {0, 25, 100, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

class PJFreeCellTest : public testsupport::PlatformTest {};

// In either order, a photo without a property or a property without a photo leaves the frame
// empty.
TEST_F(PJFreeCellTest, WaitsForBothPropertyAndPhoto) {
    PJFreeCell cell;
    cell.setImage(photo(400, 300));
    EXPECT_EQ(cell.frame(), QRectF());
    PJFreeCellProperty property{{10, 20, 200, 200}, 0};
    cell.setProperty(&property);
    EXPECT_EQ(cell.frame(), QRectF(10, 45, 200, 150));

    PJFreeCell waiting;
    waiting.setProperty(&property);
    EXPECT_EQ(waiting.frame(), QRectF());
}

TEST_F(PJFreeCellTest, APhotoWithAZeroSideIsIgnored) {
    PJFreeCell cell;
    PJFreeCellProperty property{{10, 20, 200, 200}, 0};
    cell.setProperty(&property);
    cell.setImage(photo(400, 300));
    // Zero width, zero height and a null image each clear the photo. The frame must stay finite,
    // because no scale can be taken from a zero side.
    for (const QImage& flat : {photo(0, 300), photo(400, 0), QImage()}) {
        cell.setImage(flat);
        EXPECT_TRUE(cell.image().isNull());
        const QRectF frame = cell.frame();
        EXPECT_TRUE(std::isfinite(frame.width()) && std::isfinite(frame.height()));
        EXPECT_EQ(frame, QRectF(10, 45, 200, 150));  // the last good placement stays
    }
}

}  // namespace
