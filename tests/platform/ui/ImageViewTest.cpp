#include "platform/ui/ImageView.h"

#include "support/PlatformTest.h"

using platform::ContentMode;
using platform::ImageView;

namespace {

class ImageViewTest : public testsupport::PlatformTest {};

QImage solid(const QColor& color, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

}  // namespace

// Worked: aspect fit takes min(100 / 40, 80 / 20) = 2.5, giving 100 × 50 centred at y = 15; aspect
// fill takes 4, giving 160 × 80 at x = −30; centring places it at ((100 − 40) / 2, (80 − 20) / 2)
// = (30, 30).
TEST_F(ImageViewTest, ContentModesPlaceThePicture) {
    // A 40 x 20 picture in 100 x 80 bounds.
    struct Case {
        ContentMode mode;
        QRectF expected;
    };
    const Case cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 80}},
        {ContentMode::Redraw, {0, 0, 100, 80}},
        {ContentMode::ScaleAspectFit, {0, 15, 100, 50}},
        {ContentMode::ScaleAspectFill, {-30, 0, 160, 80}},
        {ContentMode::Center, {30, 30, 40, 20}},
        {ContentMode::Top, {30, 0, 40, 20}},
        {ContentMode::Bottom, {30, 60, 40, 20}},
        {ContentMode::Left, {0, 30, 40, 20}},
        {ContentMode::Right, {60, 30, 40, 20}},
        {ContentMode::TopLeft, {0, 0, 40, 20}},
        {ContentMode::TopRight, {60, 0, 40, 20}},
        {ContentMode::BottomLeft, {0, 60, 40, 20}},
        {ContentMode::BottomRight, {60, 60, 40, 20}},
    };
    for (const Case& c : cases) {
        // The case is labelled by the mode's number, since the enum has no printable name here.
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(ImageView::imageRectForContentMode(QSizeF(40, 20), QRectF(0, 0, 100, 80), c.mode),
                  c.expected);
    }
    // A picture with zero width gets a null rect.
    EXPECT_TRUE(ImageView::imageRectForContentMode(QSizeF(0, 20), QRectF(0, 0, 100, 80),
                                                   ContentMode::ScaleAspectFit)
                    .isNull());
}

TEST_F(ImageViewTest, DrawsWhereTheContentModeSays) {
    ImageView view(QRectF(0, 0, 100, 80));
    view.setImage(solid(Qt::red, QSize(40, 20)));
    view.setContentMode(ContentMode::BottomRight);
    const QImage shot = view.renderImage(1.0);
    // Bottom-right places the picture at 60 to 100 across and 60 to 80 down, so (80, 70) is inside
    // it and the other two points are outside and left transparent.
    EXPECT_EQ(shot.pixelColor(80, 70), QColor(Qt::red));
    EXPECT_EQ(qAlpha(shot.pixel(50, 40)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(10, 70)), 0);
}

TEST_F(ImageViewTest, OverflowingPictureIsClippedOnlyWhenAsked) {
    ImageView view(QRectF(0, 0, 100, 80));
    view.setImage(solid(Qt::red, QSize(40, 20)));
    view.setContentMode(ContentMode::ScaleAspectFill);
    // The filled picture overflows the bounds, and the bounding rect covers the overflow until
    // clipping is turned on.
    EXPECT_EQ(view.boundingRect(), QRectF(-30, 0, 160, 80));
    view.setClipsToBounds(true);
    EXPECT_EQ(view.boundingRect(), QRectF(0, 0, 100, 80));
}

TEST_F(ImageViewTest, MadeWithAPictureItTakesItsPointSizeAndNoTouches) {
    QImage retina = solid(Qt::blue, QSize(80, 40));
    retina.setDevicePixelRatio(2);
    ImageView view(retina);
    // 80 × 40 pixels at ratio 2 give a 40 × 20 point frame.
    EXPECT_EQ(view.frame(), QRectF(0, 0, 40, 20));
    EXPECT_FALSE(view.isUserInteractionEnabled());
    // Interaction is off, so a point inside the frame finds no view.
    EXPECT_EQ(view.hitTest(QPointF(10, 10)), nullptr);
}

TEST_F(ImageViewTest, HighlightedPictureShowsWhileHighlighted) {
    ImageView view(QRectF(0, 0, 10, 10));
    view.setImage(solid(Qt::red, QSize(10, 10)));
    view.setHighlighted(true);
    // While highlighted with no highlighted picture set, the normal picture is shown.
    EXPECT_EQ(view.currentImage().pixelColor(0, 0), QColor(Qt::red));  // none set: the normal one
    view.setHighlightedImage(solid(Qt::green, QSize(10, 10)));
    // Once a highlighted picture is set it is the one drawn.
    EXPECT_EQ(view.renderImage(1.0).pixelColor(5, 5), QColor(Qt::green));
}
