// The cut, headless: the frame turned into pixels of a picture whose every pixel names its own
// place (red = x, green = y), and the canvas's compounding cuts and reset.
#include "factory/tools/FacCutImageView.h"

#include <QTransform>

#include <cmath>

#include <gtest/gtest.h>

#include "factory/tools/FacCutImageViewFrame.h"
#include "platform/ui/ImageView.h"
#include "support/PlatformTest.h"

namespace {

// The picture lies on screen at (50, 150), one point per pixel.
const QSizeF kCanvas(300, 400);
const QRectF kPictureOnScreen(50, 150, 200, 100);

QImage checker() {
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x, y, ((x / 10 + y / 10) % 2) * 255));
        }
    }
    return picture;
}

FacCutImageViewFrame frameOver(const QPointF& screenCentre, const QSizeF& size) {
    FacCutImageViewFrame frame(kCanvas);
    frame.setBackGroundRect(kPictureOnScreen);
    frame.setBackGroundImageSize(QSizeF(200, 100));
    frame.initClipPointsBsize(frame.fromScreen(screenCentre), size);
    return frame;
}

// Every channel within `tolerance`, alpha included.
bool sameImage(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) {
        return false;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance ||
                std::abs(qAlpha(p) - qAlpha(q)) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

TEST(FacCutImageViewFrameCutTest, UnturnedFrameInsideCutsExactlyThePixelsUnderIt) {
    const QImage picture = checker();
    // Over picture pixels x 70..129, y 30..69.
    const FacCutImageViewFrame frame = frameOver(QPointF(150, 200), QSizeF(60, 40));
    const QImage cut = frame.ClipImage(picture);
    ASSERT_EQ(cut.size(), QSize(60, 40));
    EXPECT_TRUE(sameImage(cut, picture.copy(70, 30, 60, 40), 0));
    EXPECT_EQ(frame.getCurrentBounds(picture), QSizeF(60, 40));
}

TEST(FacCutImageViewFrameCutTest, FrameOverTheLeftEdgeLosesTheOverhang) {
    const QImage picture = checker();
    // Hangs 10 points over the picture's left edge.
    const FacCutImageViewFrame frame = frameOver(QPointF(70, 200), QSizeF(60, 40));
    const QImage cut = frame.ClipImage(picture);
    ASSERT_EQ(cut.size(), QSize(50, 40));
    EXPECT_TRUE(sameImage(cut, picture.copy(0, 30, 50, 40), 0));
    EXPECT_EQ(frame.getCurrentBounds(picture), QSizeF(50, 40));
}

TEST(FacCutImageViewFrameCutTest, EllipseClearsTheCornersAndKeepsTheSideMiddles) {
    FacCutImageViewFrame frame = frameOver(QPointF(150, 200), QSizeF(60, 40));
    frame.setClipFrameType(FacCutImageViewFrame::kEllipse);
    const QImage cut = frame.ClipImage(checker());
    ASSERT_EQ(cut.size(), QSize(60, 40));
    for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39)}) {
        EXPECT_EQ(qAlpha(cut.pixel(corner)), 0) << corner.x() << ", " << corner.y();
    }
    for (const QPoint middle : {QPoint(1, 20), QPoint(58, 20), QPoint(30, 1), QPoint(30, 38)}) {
        EXPECT_EQ(qAlpha(cut.pixel(middle)), 255) << middle.x() << ", " << middle.y();
    }
}

// The cut as the rule draws it, for a frame turned by `quarters` quarter turns (counter-clockwise
// on screen): in the bitmap, y upward, with its origin moved to (cw / 2, ch / 2) and turned by -t,
// the picture covers (-px, -py, W, H). Each bitmap pixel takes the picture pixel its centre falls
// in; outside the picture it stays clear.
QImage ruleCut(const QImage& picture, int quarters, QSize cut, QPointF cropCentre) {
    // Turning by t = quarters * 90 degrees, exactly.
    static constexpr int kCos[] = {1, 0, -1, 0};
    static constexpr int kSin[] = {0, 1, 0, -1};
    const int turn = ((quarters % 4) + 4) % 4;
    QImage expected(cut, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x) {
            // The pixel's centre about the bitmap's centre, y upward.
            const double dx = x + 0.5 - cut.width() / 2.0;
            const double dy = (cut.height() - (y + 0.5)) - cut.height() / 2.0;
            // Back through the turn by -t: the point of the picture, from its left and bottom.
            const double a = kCos[turn] * dx - kSin[turn] * dy + cropCentre.x();
            const double b = kSin[turn] * dx + kCos[turn] * dy + cropCentre.y();
            const int column = static_cast<int>(std::floor(a));
            const int row = picture.height() - 1 - static_cast<int>(std::floor(b));
            if (picture.rect().contains(column, row)) {
                expected.setPixel(x, y, picture.pixel(column, row));
            }
        }
    }
    return expected;
}

struct QuarterTurn {
    const char* name;
    float degrees;
    QSize cut;  // the frame's size, unturned: the cut is this size upright
};

void PrintTo(const QuarterTurn& turn, std::ostream* out) {
    *out << turn.name;
}

class FacCutQuarterTurnTest : public testing::TestWithParam<QuarterTurn> {};

// A whole number of quarter turns with whole-pixel offsets moves pixels and changes none.
TEST_P(FacCutQuarterTurnTest, MovesEveryPixelExactly) {
    const QuarterTurn& turn = GetParam();
    const QImage picture = checker();  // every pixel differs from every other
    // The crop centre lies at picture pixel corner (100, 50) from the left and bottom.
    FacCutImageViewFrame frame = frameOver(QPointF(150, 200), QSizeF(turn.cut));
    frame.clipRotate(turn.degrees);

    const QImage cut =
        frame.ClipImage(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    ASSERT_EQ(cut.width(), turn.cut.width());
    ASSERT_EQ(cut.height(), turn.cut.height());
    const QImage expected = ruleCut(picture, static_cast<int>(std::lround(turn.degrees / 90)),
                                    turn.cut, QPointF(100, 50));
    int differing = 0;
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x) {
            differing += cut.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "of " << cut.width() * cut.height() << " pixels";
}

constexpr QuarterTurn kQuarterTurns[] = {
    {"Counterclockwise", 90, {60, 40}},
    {"Clockwise", -90, {60, 40}},
    {"HalfTurn", 180, {60, 40}},
    {"ThreeQuarters", 270, {80, 100}},
    {"CounterclockwiseTall", 90, {100, 100}},
};

INSTANTIATE_TEST_SUITE_P(Turns, FacCutQuarterTurnTest, testing::ValuesIn(kQuarterTurns),
                         [](const testing::TestParamInfo<QuarterTurn>& info) {
                             return std::string(info.param.name);
                         });

TEST(FacCutImageViewFrameCutTest, TurnedFrameLeavesUncoveredCornersTransparent) {
    const QImage picture = checker();
    // The whole picture, turned 30 degrees: the bitmap's corners lie off the picture.
    FacCutImageViewFrame frame = frameOver(QPointF(150, 200), QSizeF(240, 120));
    frame.clipRotate(30);
    const QImage cut = frame.ClipImage(picture);
    ASSERT_FALSE(cut.isNull());
    EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cut.pixel(cut.width() - 1, cut.height() - 1)), 0);
    EXPECT_EQ(qAlpha(cut.pixel(cut.width() / 2, cut.height() / 2)), 255);
}

TEST(FacCutImageViewFrameCutTest, FrameWhollyOffThePictureCutsNothing) {
    const QImage picture = checker();
    for (const QPointF centre : {QPointF(20, 60), QPointF(150, 350), QPointF(290, 200)}) {
        const FacCutImageViewFrame frame = frameOver(centre, QSizeF(30, 30));
        EXPECT_TRUE(frame.ClipImage(picture).isNull()) << centre.x() << ", " << centre.y();
    }
    FacCutImageViewFrame other = frameOver(QPointF(150, 200), QSizeF(60, 40));
    other.setClipFrameType(1);  // no such shape
    EXPECT_TRUE(other.ClipImage(picture).isNull());
}

class FacCutImageViewTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        canvas = std::make_unique<FacCutImageView>(QRectF(QPointF(0, 0), kCanvas));
        auto* picture = new platform::ImageView(kPictureOnScreen);
        picture->setImage(checker());
        canvas->setTapSubview(picture);
        canvas->addSubview(picture);
        canvas->reloadData();
    }
    void TearDown() override {
        canvas.reset();
        PlatformTest::TearDown();
    }
    FacCutImageViewFrame& frame() { return canvas->frameView()->clipFrame(); }
    void placeFrame(const QPointF& screenCentre, const QSizeF& size) {
        frame().initClipPointsBsize(frame().fromScreen(screenCentre), size);
    }

    std::unique_ptr<FacCutImageView> canvas;
};

TEST_F(FacCutImageViewTest, CutsCompoundAndResetReturnsToTheOpeningPicture) {
    placeFrame(QPointF(150, 200), QSizeF(60, 40));
    ASSERT_TRUE(canvas->cutImage());
    EXPECT_EQ(canvas->shownImage().size(), QSize(60, 40));
    // Shown at the scale its pixels had, centred in the canvas, the frame covering it exactly.
    EXPECT_EQ(canvas->tapSubview()->frame(), QRectF(120, 180, 60, 40));
    EXPECT_NEAR(frame().clipFrameWidth(), 60, 0.01);
    EXPECT_NEAR(frame().clipFrameHeight(), 40, 0.01);

    // The second cut works on the first: its top-left 20 x 10 pixels.
    placeFrame(QPointF(130, 185), QSizeF(20, 10));
    ASSERT_TRUE(canvas->cutImage());
    EXPECT_TRUE(sameImage(canvas->shownImage(), checker().copy(70, 30, 20, 10), 0));

    canvas->reset();
    EXPECT_TRUE(sameImage(canvas->shownImage(), checker(), 0));
    EXPECT_EQ(canvas->tapSubview()->frame(), kPictureOnScreen);
    EXPECT_NEAR(frame().clipFrameWidth(), 150, 0.01);
    EXPECT_EQ(frame().backGroundRect(), kPictureOnScreen);
}

TEST_F(FacCutImageViewTest, ZoomingThePictureKeepsTheFrameOnThePixelsUnderIt) {
    // A double tap zooms 1.5 times about (150, 200), the picture's centre.
    canvas->gesture().setTapLocation(QPointF(150, 200));
    canvas->handleDoubleTap();
    const QRectF zoomed = canvas->tapSubview()->frame();
    EXPECT_EQ(zoomed, QRectF(0, 125, 300, 150));
    EXPECT_EQ(frame().backGroundRect(), zoomed);
    // 60 x 40 points now hold 40 x 26.67 pixels about the picture's centre.
    placeFrame(QPointF(150, 200), QSizeF(60, 40));
    ASSERT_TRUE(canvas->cutImage());
    EXPECT_EQ(canvas->shownImage().size(), QSize(40, 26));
    // Its first pixel is the picture's (80, 36), give or take the sampling of a part pixel.
    const QRgb first = canvas->shownImage().pixel(0, 0);
    EXPECT_EQ(qRed(first), 80);
    EXPECT_NEAR(qGreen(first), 36, 1);
}

TEST_F(FacCutImageViewTest, AFrameOffThePictureLeavesItAsItWas) {
    placeFrame(QPointF(20, 60), QSizeF(30, 30));
    EXPECT_FALSE(canvas->cutImage());
    EXPECT_TRUE(sameImage(canvas->shownImage(), checker(), 0));
    EXPECT_EQ(canvas->tapSubview()->frame(), kPictureOnScreen);
}

TEST_F(FacCutImageViewTest, PicturesUnderTenPixelsCannotBeCutFurther) {
    EXPECT_TRUE(canvas->canCutImage());
    placeFrame(QPointF(150, 200), QSizeF(9, 30));
    ASSERT_TRUE(canvas->cutImage());
    EXPECT_FALSE(canvas->canCutImage());
}

}  // namespace
