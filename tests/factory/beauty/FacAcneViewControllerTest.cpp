#include "factory/beauty/FacAcneViewController.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstring>

#include "factory/beauty/AcneFilter.h"
#include "factory/beauty/FacAcneView.h"
#include "factory/editor/FacUndoService.h"
#include "shell/image/COImage.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

constexpr QRgb kSkin = qRgb(230, 190, 170);
constexpr QRgb kSpot = qRgb(120, 40, 40);

// Skin with 2 x 2 spots every 20 pixels: a 9 x 9 median takes each spot away.
QImage spottedSkin() {
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(kSkin);
    for (int y = 10; y < 180; y += 20) {
        for (int x = 10; x < 240; x += 20) {
            for (const QPoint offset : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                image.setPixel(QPoint(x, y) + offset, kSpot);
            }
        }
    }
    return image;
}

// The median is OpenCV's, border handling included.
TEST(AcneFilterTest, IsOpenCvsNineByNineMedian) {
    QImage picture(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y,
                             qRgb((x * 37 + y * 11) % 256, (x * x + y) % 256, (y * 53) % 256));
        }
    }
    const QImage smoothed = getMedianBlurImage(picture);
    ASSERT_EQ(smoothed.size(), picture.size());
    ASSERT_EQ(smoothed.format(), QImage::Format_RGB888);
    const cv::Mat in(picture.height(), picture.width(), CV_8UC3, picture.bits(),
                     std::size_t(picture.bytesPerLine()));
    cv::Mat expected;
    cv::medianBlur(in, expected, 9);
    for (int y = 0; y < picture.height(); ++y) {
        ASSERT_EQ(std::memcmp(smoothed.constScanLine(y), expected.ptr(y), 3 * picture.width()), 0)
            << "row " << y;
    }
    EXPECT_TRUE(getMedianBlurImage(QImage()).isNull());
}

class FacAcneViewControllerTest : public testsupport::EditorTest {
protected:
    FacAcneViewController* openAcne() {
        photo = testsupport::filedPicture(spottedSkin());
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        auto* tool =
            qobject_cast<FacAcneViewController*>(openTool(QStringLiteral("FacAcneViewController")));
        settle();
        return tool;
    }
    // A stroke along the photo's row `y` (in pixels) from column `fromX` to `toX`.
    void brushRow(FacAcneViewController* tool, int y, int fromX, int toX) {
        const QRectF shown = tool->tapView()->tapSubview()->frame();
        const qreal s = shown.width() / photo->modifyImage().width();
        const QPointF origin = shown.topLeft();
        testsupport::drag(tool->tapView(), origin + QPointF(fromX, y) * s,
                          origin + QPointF(toX, y) * s, 12);
    }
    // A spot's dark pixels about (x, y); the working rendition is the picture scaled one pixel
    // larger, which softens and shifts the spots a little.
    static bool spotAt(const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 2; ++dy) {
            for (int dx = -1; dx <= 2; ++dx) {
                if (qRed(image.pixel(x + dx, y + dy)) < 180) {
                    return true;
                }
            }
        }
        return false;
    }
    std::shared_ptr<COImage> photo;
};

TEST_F(FacAcneViewControllerTest, OpensWithTheBrushOnTheSplashScreen) {
    FacAcneViewController* tool = openAcne();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->operationType(), 1);
    EXPECT_FALSE(tool->grayButton()->isEnabled());
    EXPECT_EQ(tool->grayButton()->frame().size(), QSizeF(104, 39));
    EXPECT_DOUBLE_EQ(tool->grayButton()->frame().center().x(), 130 + 59 / 2.0);
    EXPECT_EQ(tool->grayButtonLabel()->frame().width(), 80);
    auto* canvas = qobject_cast<FacAcneView*>(tool->tapView());
    ASSERT_NE(canvas, nullptr);
    // The layer starts as the photo; the brush reveals the median.
    EXPECT_TRUE(spotAt(canvas->makeCurrentImage(), 170, 90));
    EXPECT_FALSE(spotAt(canvas->grayImage(), 170, 90));
}

// Brushed spots go, erased ones come back, spots outside the band stay; Apply adds a step.
TEST_F(FacAcneViewControllerTest, BrushThenEraseThenApply) {
    FacAcneViewController* tool = openAcne();
    ASSERT_NE(tool, nullptr);
    brushRow(tool, 90, 0, 240);
    EXPECT_TRUE(photo->imageHaveChanged());
    tap(tool->colorButton());  // the eraser
    settle();
    EXPECT_EQ(tool->operationType(), 2);
    brushRow(tool, 90, 0, 100);

    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
    const QImage applied = photo->modifyImage();
    EXPECT_FALSE(spotAt(applied, 170, 90));  // brushed
    EXPECT_FALSE(spotAt(applied, 210, 90));
    EXPECT_TRUE(spotAt(applied, 50, 90));   // brushed, then erased
    EXPECT_TRUE(spotAt(applied, 170, 30));  // never brushed
}

// Cancel keeps the strokes; Reset brings the photo back and keeps the mode; Back changes nothing.
TEST_F(FacAcneViewControllerTest, ResetAndBackLeaveThePhoto) {
    FacAcneViewController* tool = openAcne();
    ASSERT_NE(tool, nullptr);
    const QImage before = photo->modifyImage();
    brushRow(tool, 90, 0, 240);
    auto* canvas = qobject_cast<FacAcneView*>(tool->tapView());
    ASSERT_NE(canvas, nullptr);

    testsupport::answerAlertLater(0);
    tap(tool->topBarResetButton());
    settle();
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_FALSE(spotAt(canvas->makeCurrentImage(), 170, 90));

    testsupport::answerAlertLater(1);
    tap(tool->topBarResetButton());
    settle();
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_EQ(tool->operationType(), 1);
    EXPECT_TRUE(spotAt(canvas->makeCurrentImage(), 170, 90));

    brushRow(tool, 90, 0, 240);
    tap(tool->topBarBackButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->maxStep(), 0);
    EXPECT_EQ(photo->modifyImage().convertToFormat(QImage::Format_RGB32),
              before.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
