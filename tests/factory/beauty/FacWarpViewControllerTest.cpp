#include "factory/beauty/FacWarpViewController.h"

#include <QFile>

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "factory/beauty/FacFaceLiftViewController.h"
#include "factory/beauty/FacZoomEyeViewController.h"
#include "factory/beauty/MagnifierView.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/widgets/PubLoadingView.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

const QString kEnableSave = QStringLiteral("NOTIFICATION_ENABLE_FACHOME_SAVEBTN");

// Vertical stripes of four colours, 8 pixels wide: any warp bends them.
QImage stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200),
                            qRgb(230, 230, 230)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, colours[(x / 8) % 4]);
        }
    }
    return image;
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QRectF doubledAboutCentre(const QRectF& frame) {
    return {frame.x() - frame.width() / 2, frame.y() - frame.height() / 2, 2 * frame.width(),
            2 * frame.height()};
}

struct WarpScreen {
    std::string name;
    // The picture the canvas works on.
    std::function<QImage(const COImage&)> picture;
    // What a user does to warp the photo, in the canvas's coordinates.
    std::function<void(FacWarpView*)> warp;
};

// Parameters print as their names in test failures.
void PrintTo(const WarpScreen& c, std::ostream* out) {
    *out << c.name;
}

class FacWarpViewControllerTest : public testsupport::EditorTest,
                                  public ::testing::WithParamInterface<WarpScreen> {
protected:
    FacWarpViewController* openWarpTool() {
        photo = testsupport::filedPicture(stripes(240, 180));
        if (!photo) {
            return nullptr;
        }
        before = photo->modifyImage();
        openEditor(photo);
        return qobject_cast<FacWarpViewController*>(
            openTool(QString::fromStdString(GetParam().name)));
    }

    std::shared_ptr<COImage> photo;
    QImage before;
};

// The screen opens in zoom mode, doubles the photo once it has appeared and turns to the warp:
// its button shows chosen and the radius panel stands above the bar.
TEST_P(FacWarpViewControllerTest, OpensZoomedInAndWarping) {
    FacWarpViewController* tool = openWarpTool();
    ASSERT_NE(tool, nullptr);
    settle();
    const QRectF fitted = ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        QSizeF(before.size()), 340, 280, QPointF(160, 250));
    EXPECT_EQ(tool->currentImageView()->frame(), doubledAboutCentre(fitted));
    EXPECT_FALSE(tool->needZoom());
    EXPECT_EQ(tool->tapView()->operationType(), FacWarpView::kWarp);
    EXPECT_TRUE(tool->zoomButton()->isEnabled());
    EXPECT_FALSE(tool->sizeButton()->isEnabled());
    EXPECT_EQ(tool->brushSizeSliderView()->frame().bottom(), tool->bottomView()->frame().top());
    EXPECT_TRUE(samePixels(tool->tapView()->shownImage(), GetParam().picture(*photo)));
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
}

// A warp marks the photo changed; Apply stores a changed working rendition of the same size and
// adds one undo step.
TEST_P(FacWarpViewControllerTest, ApplyStoresTheWarpWithAnUndoStep) {
    FacWarpViewController* tool = openWarpTool();
    ASSERT_NE(tool, nullptr);
    settle();
    GetParam().warp(tool->tapView());
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
    const QImage shown = tool->tapView()->shownImage();
    EXPECT_FALSE(samePixels(shown, GetParam().picture(*photo)));

    clearNotices();
    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
    for (const QString& file : testsupport::stepFiles(documents(), 1)) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_EQ(photo->modifyImage().size(), before.size());
    EXPECT_FALSE(samePixels(photo->modifyImage(), before));
    EXPECT_EQ(notices(kEnableSave), 1);
}

// Reset asks first: Cancel keeps the warp; Reset puts the picture back, doubled as at the
// opening, and the canvas keeps to the mode the buttons show. Back then leaves the photo as it
// was.
TEST_P(FacWarpViewControllerTest, ResetAsksThenStartsOverInTheModeShown) {
    FacWarpViewController* tool = openWarpTool();
    ASSERT_NE(tool, nullptr);
    settle();
    GetParam().warp(tool->tapView());
    const QImage warped = tool->tapView()->shownImage();
    tap(tool->zoomButton());
    EXPECT_EQ(tool->tapView()->operationType(), FacWarpView::kZoom);
    EXPECT_EQ(tool->brushSizeSliderView()->frame().top(), tool->bottomView()->frame().top());

    testsupport::answerAlertLater(0);  // "Cancel"
    tap(tool->topBarResetButton());
    settle();
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_EQ(tool->tapView()->shownImage(), warped);

    testsupport::answerAlertLater(1);  // "Reset"
    tap(tool->topBarResetButton());
    settle();
    const QImage picture = GetParam().picture(*photo);
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_TRUE(samePixels(tool->tapView()->shownImage(), picture));
    EXPECT_EQ(tool->currentImageView()->frame(),
              doubledAboutCentre(ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
                  QSizeF(picture.size()), 340, 280, QPointF(160, 250))));
    EXPECT_FALSE(tool->zoomButton()->isEnabled());
    EXPECT_EQ(tool->tapView()->operationType(), FacWarpView::kZoom);

    tap(tool->sizeButton());
    EXPECT_EQ(tool->tapView()->operationType(), FacWarpView::kWarp);
    GetParam().warp(tool->tapView());
    tap(tool->topBarBackButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->maxStep(), 0);
    EXPECT_TRUE(samePixels(photo->modifyImage(), before));
}

INSTANTIATE_TEST_SUITE_P(Screens, FacWarpViewControllerTest,
                         ::testing::Values(
                             // A short push across a stripe edge in small steps.
                             WarpScreen{"FacFaceLiftViewController",
                                        [](const COImage& photo) { return photo.previewImage(); },
                                        [](FacWarpView* canvas) {
                                            testsupport::drag(canvas, {150, 250}, {170, 250}, 8);
                                        }},
                             // A lift over the photo's middle.
                             WarpScreen{"FacZoomEyeViewController",
                                        [](const COImage& photo) { return photo.modifyImage(); },
                                        [](FacWarpView* canvas) {
                                            testsupport::tapAt(canvas, {160, 250});
                                        }}),
                         [](const ::testing::TestParamInfo<WarpScreen>& info) {
                             return info.param.name;
                         });

class FacFaceLiftViewControllerTest : public testsupport::EditorTest {
protected:
    // The face-lift tool on a striped photo, once it has appeared.
    FacFaceLiftViewController* openFaceLift() {
        const auto photo = testsupport::filedPicture(stripes(240, 180));
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        auto* tool = qobject_cast<FacFaceLiftViewController*>(
            openTool(QStringLiteral("FacFaceLiftViewController")));
        settle();
        return tool;
    }
};

// Face-lift's own Apply says the picture is being processed and leaves the Save notice to the
// apply sequence.
TEST_F(FacFaceLiftViewControllerTest, ApplySaysItIsProcessing) {
    FacFaceLiftViewController* tool = openFaceLift();
    ASSERT_NE(tool, nullptr);
    testsupport::drag(tool->tapView(), {150, 250}, {170, 250}, 8);
    clearNotices();
    tool->applyButtonAction();
    EXPECT_EQ(PubLoadingView::sharedPubLoadingView().loadingLabel()->text(),
              platform::localizedString(QStringLiteral("PRECESSING_IMAGE_WARNING")));
    EXPECT_EQ(notices(kEnableSave), 0);
    settle();
    EXPECT_EQ(notices(kEnableSave), 1);
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
}

// Whether the window, drawn, shows the face-lift loupe: it draws otherwise with the loupe hidden.
bool loupeDrawn(FacWarpView* canvas) {
    MagnifierView* loupe = canvas->magnifierView();
    if (loupe == nullptr) {
        return false;
    }
    platform::Window* window = canvas->window();
    const QImage shown = window->grab().toImage();
    loupe->setHidden(true);
    const QImage without = window->grab().toImage();
    loupe->setHidden(false);
    return shown != without;
}

// The loupe shows while one finger pushes and goes when it lifts; a pinch with Ctrl and the wheel
// leaves none behind, nor does a second finger joining a push.
TEST_F(FacFaceLiftViewControllerTest, TheLoupeShowsOnlyWhileOneFingerPushes) {
    FacFaceLiftViewController* tool = openFaceLift();
    ASSERT_NE(tool, nullptr);
    FacWarpView* canvas = tool->tapView();
    const QPointF at(150, 250);

    testsupport::press(canvas, at);
    settle();
    EXPECT_TRUE(loupeDrawn(canvas)) << "no loupe while a finger pushes";
    testsupport::release(canvas, at);
    settle();
    EXPECT_FALSE(loupeDrawn(canvas)) << "the loupe stayed after the finger lifted";

    testsupport::turnWheel(canvas, at, 2, Qt::ControlModifier);
    testsupport::releaseKey(canvas, Qt::Key_Control);
    settle();
    EXPECT_FALSE(loupeDrawn(canvas)) << "the loupe stayed after a pinch";

    testsupport::pinch(canvas, 1.3);
    settle();
    EXPECT_FALSE(loupeDrawn(canvas)) << "the loupe stayed after a two-finger pinch";
}

}  // namespace
