#include "factory/beauty/FacFaceLiftView.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "shell/widgets/PubLoadingView.h"
#include "support/PlatformTest.h"

namespace {

// A picture whose bytes grow linearly across it: red with x, green with y. Bilinear samples of
// it are exact, so a picture twice the size samples at 2 S what the small one samples at S.
QImage ramp(int width, int height, int xStep, int yStep) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * xStep, y * yStep, 100));
        }
    }
    return image;
}

TapTouchList touch(const QPointF& point) {
    return {TapTouch{1, point, point, 1}};
}

// The largest difference of any byte of two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                largest = std::max(largest,
                                   std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
        }
    }
    return largest;
}

class FacFaceLiftViewTest : public testsupport::UiTest {
protected:
    // The canvas over `preview` shown at one point a pixel from the canvas's corner.
    void showPreview(const QImage& preview) {
        canvas = std::make_unique<FacFaceLiftView>(QRectF(0, 0, 320, 460));
        auto* photo = new platform::ImageView(QRectF(QPointF(0, 0), QSizeF(preview.size())));
        photo->setImage(preview);
        canvas->setTapSubview(photo);
        canvas->addSubview(photo);
        canvas->reloadData();
    }
    // One finger down at the first point, moved through the others, lifted at the last.
    void stroke(std::initializer_list<QPointF> points) {
        const QPointF* point = points.begin();
        canvas->gesture().touchesBegan(touch(*point));
        for (++point; point != points.end(); ++point) {
            canvas->gesture().touchesMoved(touch(*point));
        }
        canvas->gesture().touchesEnded(touch(*(points.end() - 1)), 0);
    }
    // The strokes of the tests below: short steps that push and commit at a third of the radius,
    // a step longer than the limit, a second stroke elsewhere.
    void pushAbout() {
        stroke({{40, 30},
                {43, 30},
                {46, 31},
                {49, 32},
                {52, 32},
                {55, 33},
                {58, 33},
                {61, 34},
                {64, 34},
                {80, 34},
                {83, 35},
                {86, 36}});
        stroke({{30, 60}, {30, 57}, {31, 54}, {31, 51}, {32, 48}});
    }

    std::unique_ptr<FacFaceLiftView> canvas;
};

// The record keeps every push step in preview pixels with twice the ring's radius, a move that
// goes nowhere included, and closes each stroke with a separator.
TEST_F(FacFaceLiftViewTest, RecordsEveryStepAndClosesEachStroke) {
    showPreview(ramp(100, 80, 2, 2));
    canvas->setFingerRadius(10);
    stroke({{20, 20}, {22, 20}, {22, 20}, {25, 21}});
    const QList<FaceLiftDrawPointDO> expected = {
        {{20, 20}, {22, 20}, 20},
        {{22, 20}, {22, 20}, 20},
        {{22, 20}, {25, 21}, 20},
        FaceLiftDrawPointDO::separator(),
    };
    EXPECT_EQ(canvas->pointsArray(), expected);
    EXPECT_EQ(canvas->startPoint(), FaceLiftDrawPointDO::kNoPoint);

    // A touch that never moves adds only a separator; a reload empties the record.
    stroke({{50, 50}});
    EXPECT_EQ(canvas->pointsArray().size(), 5);
    EXPECT_TRUE(canvas->pointsArray().last().isSeparator());
    canvas->reloadData();
    EXPECT_TRUE(canvas->pointsArray().isEmpty());
}

// A step of 10 preview pixels or more warps nothing; the next short step opens a new push at its
// own last point.
TEST_F(FacFaceLiftViewTest, ALongStepWarpsNothingAndTheNextPushAnchorsAnew) {
    const QImage preview = ramp(100, 80, 2, 2);
    showPreview(preview);
    canvas->gesture().touchesBegan(touch({20, 20}));
    canvas->gesture().touchesMoved(touch({30, 20}));
    EXPECT_EQ(canvas->shownImage(), preview);
    EXPECT_EQ(canvas->startPoint(), FaceLiftDrawPointDO::kNoPoint);
    canvas->gesture().touchesMoved(touch({32, 20}));
    EXPECT_EQ(canvas->startPoint(), WarpPoint(30, 20));
    EXPECT_NE(canvas->shownImage(), preview);
    canvas->gesture().touchesEnded(touch({32, 20}), 0);
}

// With the photo shown at twice its pixel size the push radius stays in preview pixels: a ring
// of radius 5 pushes a disc 10 pixels in radius, not 5.
TEST_F(FacFaceLiftViewTest, TheRadiusIsInPreviewPixelsAtAnyZoom) {
    const QImage preview = ramp(100, 80, 2, 2);
    showPreview(preview);
    canvas->tapSubview()->setFrame(QRectF(0, 0, 200, 160));
    canvas->setFingerRadius(5);
    stroke({{100, 100}, {104, 100}});  // last point (50, 50) in the preview
    const QImage pushed = canvas->shownImage();
    EXPECT_NE(pushed.pixel(58, 50), preview.pixel(58, 50));
    EXPECT_EQ(pushed.pixel(61, 50), preview.pixel(61, 50));
}

// Apply's replay on a picture of the preview's own size gives exactly what the preview showed.
TEST_F(FacFaceLiftViewTest, ReplayOnThePreviewsSizeEqualsWhatItShowed) {
    const QImage preview = ramp(100, 80, 2, 2);
    showPreview(preview);
    pushAbout();
    const QImage live = canvas->shownImage();
    ASSERT_NE(live, preview);
    EXPECT_EQ(canvas->dealWithBigImage(preview), live);
    EXPECT_FLOAT_EQ(platform::UserDefaults::standard().floatForKey(
                        QString(PubLoadingView::kProgressMaxValueKey)),
                    float(canvas->pointsArray().size()));
}

// On a picture twice as wide every length doubles, the step limit and the commit distance
// included: the replay makes the same decisions, and every second pixel of it is what the
// preview showed, but for rounding: each of the five pushes stacked here samples between other
// pixels and may truncate a byte the other way.
TEST_F(FacFaceLiftViewTest, ReplayOnATwiceAsLargePictureEqualsThePreviewScaled) {
    const QImage preview = ramp(100, 80, 2, 2);
    const QImage working = ramp(200, 160, 1, 1);  // byte(2x, 2y) = the preview's byte(x, y)
    showPreview(preview);
    pushAbout();
    const QImage live = canvas->shownImage();
    const QImage replayed = canvas->dealWithBigImage(working);
    ASSERT_EQ(replayed.size(), working.size());
    QImage everySecond(preview.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < preview.height(); ++y) {
        for (int x = 0; x < preview.width(); ++x) {
            everySecond.setPixel(x, y, replayed.pixel(2 * x, 2 * y));
        }
    }
    EXPECT_GT(largestDifference(live, preview), 20);
    EXPECT_LE(largestDifference(everySecond, live), 3);
}

TEST_F(FacFaceLiftViewTest, AnEmptyRecordReplaysToThePictureItself) {
    const QImage preview = ramp(100, 80, 2, 2);
    showPreview(preview);
    const QImage working = ramp(200, 160, 1, 1);
    EXPECT_EQ(canvas->dealWithBigImage(working), working);
}

}  // namespace
