/*
 * Runs three brush screens, whitening, hair dye and lip gloss, through one parameterised suite,
 * plus one lip-gloss-only check. Each test files a photo of a single colour, opens the editor,
 * opens the tool named by the parameter and settles before touching it. The checks cover the
 * opening set-up (swatches, first colour, art name, blend mode, frame), a stroke then Apply, and
 * Reset then Back. Alerts are answered ahead of time with answerAlertLater before the tap that
 * raises them.
 */
#include "factory/beauty/FacBeautyBrushViewController.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "factory/beauty/FacLipGlossViewController.h"
#include "factory/editor/FacUndoService.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

// A uniform colour, so any pixel that differs from it shows where a stroke reached.
constexpr QRgb kPhoto = qRgb(100, 120, 140);

// One row per screen: the values the opened tool must report.
struct Brush {
    std::string name;
    // Expected size of colorArray.
    int swatches;
    FacColorDO first;  // swatch 1
    QString firstSwatchArt;
    // Expected result of blendModelForView for the canvas.
    int blendMode;
    // True when the opening frame is the fitted frame doubled about its centre rather than the
    // fitted frame itself.
    bool opensZoomedIn;
};

// Parameters print as their names in test failures.
void PrintTo(const Brush& c, std::ostream* out) {
    *out << c.name;
}

// Keeps the centre and doubles both sides: (10, 20, 40, 30) gives (-10, 5, 80, 60).
QRectF doubledAboutCentre(const QRectF& frame) {
    return {frame.x() - frame.width() / 2, frame.y() - frame.height() / 2, 2 * frame.width(),
            2 * frame.height()};
}

class FacBeautyBrushViewControllerTest : public testsupport::EditorTest,
                                         public ::testing::WithParamInterface<Brush> {
protected:
    // Returns nullptr when filing the photo fails, so each caller's ASSERT_NE stops the test
    // there.
    FacBeautyBrushViewController* openBrush() {
        photo = testsupport::filedPhoto(false, kPhoto);
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        auto* tool = qobject_cast<FacBeautyBrushViewController*>(
            openTool(QString::fromStdString(GetParam().name)));
        settle();
        return tool;
    }
    // A stroke through the middle of the shown photo, left to right.
    static void strokeAcross(FacBeautyBrushViewController* tool) {
        // The shown frame can be doubled past the canvas, so the stroke's ends are clamped to
        // 0..320 and moved 4 points inward to stay on the visible photo.
        const QRectF shown = tool->tapView()->tapSubview()->frame();
        const qreal y = shown.center().y();
        testsupport::drag(tool->tapView(), {std::max<qreal>(shown.left(), 0) + 4, y},
                          {std::min<qreal>(shown.right(), 320) - 4, y}, 10);
    }
    std::shared_ptr<COImage> photo;
};

TEST_P(FacBeautyBrushViewControllerTest, ConfiguresTheBrushBase) {
    FacBeautyBrushViewController* tool = openBrush();
    ASSERT_NE(tool, nullptr);
    const Brush& brush = GetParam();
    ASSERT_EQ(tool->colorArray().size(), brush.swatches);
    EXPECT_EQ(tool->colorArray().first(), brush.first);
    EXPECT_EQ(tool->colorsName().arg(1), brush.firstSwatchArt);
    EXPECT_EQ(tool->blendModelForView(tool->tapView()), brush.blendMode);
    EXPECT_EQ(tool->type(), 0);
    // Recomputes the fitted frame for the photo's size with bounds 340 and 280 and centre (160,
    // 250), so the comparison needs no value read back from the tool.
    const QRectF fitted = ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        QSizeF(photo->modifyImage().size()), 340, 280, QPointF(160, 250));
    EXPECT_EQ(tool->currentImageView()->frame(),
              brush.opensZoomedIn ? doubledAboutCentre(fitted) : fitted);
    EXPECT_EQ(tool->tapView()->backView()->frame(), tool->currentImageView()->frame());
    EXPECT_FALSE(PublicStyleManager::sharedPublicStyleManager()
                     .getStyledImage(brush.firstSwatchArt)
                     .isNull());
}

// A stroke in the first colour changes the photo under it, and Apply stores that at the photo's
// size with an undo step.
TEST_P(FacBeautyBrushViewControllerTest, PaintsAndApplies) {
    FacBeautyBrushViewController* tool = openBrush();
    ASSERT_NE(tool, nullptr);
    const QImage before = photo->modifyImage();
    // The tool opens with type 0; the colour button moves it to 1 before the stroke is drawn.
    tap(tool->colorButton());
    settle();
    EXPECT_EQ(tool->type(), 1);
    strokeAcross(tool);
    EXPECT_TRUE(photo->imageHaveChanged());

    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
    const QImage applied = photo->modifyImage();
    ASSERT_EQ(applied.size(), before.size());
    const QPoint middle(applied.width() / 2, applied.height() / 2);
    EXPECT_NE(applied.pixel(middle), before.pixel(middle));
    // Row 2 lies far above the horizontal stroke through the middle, so its pixel must keep the
    // photo's colour: the change stays local.
    EXPECT_EQ(applied.pixel(middle.x(), 2), before.pixel(middle.x(), 2));
}

// Cancel keeps the strokes; Reset takes them away and shows the photo as it opened; Back then
// leaves the photo as it was.
TEST_P(FacBeautyBrushViewControllerTest, ResetAndBackLeaveThePhoto) {
    FacBeautyBrushViewController* tool = openBrush();
    ASSERT_NE(tool, nullptr);
    const QImage before = photo->modifyImage();
    const QRectF opened = tool->currentImageView()->frame();
    tap(tool->colorButton());
    settle();
    strokeAcross(tool);

    // Answer 0 dismisses the reset alert; the strokes remain and the photo still counts as
    // changed.
    testsupport::answerAlertLater(0);
    tap(tool->topBarResetButton());
    settle();
    EXPECT_TRUE(photo->imageHaveChanged());

    // Answer 1 confirms: the photo is unchanged again, Save is disabled, and the frame and middle
    // pixel match the opening.
    testsupport::answerAlertLater(1);
    tap(tool->topBarResetButton());
    settle();
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_EQ(tool->currentImageView()->frame(), opened);
    EXPECT_EQ(tool->tapView()->makeCurrentImage().pixel(before.width() / 2, before.height() / 2),
              before.pixel(before.width() / 2, before.height() / 2));

    // A fresh stroke after the reset that Back must throw away: no undo step is recorded and the
    // middle pixel is unchanged.
    strokeAcross(tool);
    tap(tool->topBarBackButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->maxStep(), 0);
    EXPECT_EQ(photo->modifyImage().pixel(before.width() / 2, before.height() / 2),
              before.pixel(before.width() / 2, before.height() / 2));
}

// The name generator returns param.name, so each instance is reported under its screen's name.
INSTANTIATE_TEST_SUITE_P(
    Brushes, FacBeautyBrushViewControllerTest,
    ::testing::Values(
        // The whitening table is stored in another order: its first swatch is lavender.
        Brush{"FacWhiteningViewController", 12,
              FacColorDO::facColorWithRedGreenBlueAlpha(230, 230, 250, 0.1f),
              QStringLiteral("FacWhitening/fa_wzsl_yst1_btn"), 27, false},
        Brush{"FacHairDyeViewController", 15,
              FacColorDO::facColorWithRedGreenBlueAlpha(254, 241, 2, 0.1f),
              QStringLiteral("FacHairDye/fa_rfjm_rs1_btn"), 8, true},
        // Lip gloss names its swatches in the hair-dye style, in its own folder.
        Brush{"FacLipGlossViewController", 11,
              FacColorDO::facColorWithRedGreenBlueAlpha(121, 9, 45, 0.25f),
              QStringLiteral("FacLipGloss/fa_rfjm_rs1_btn"), 8, true}),
    [](const ::testing::TestParamInfo<Brush>& info) { return info.param.name; });

class FacLipGlossViewControllerTest : public testsupport::EditorTest {};

// Back in zoom mode the eraser slider and the ring show the eraser's size again.
TEST_F(FacLipGlossViewControllerTest, ZoomShowsTheEraserSizeAgain) {
    const auto photo = testsupport::filedPhoto(false, kPhoto);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    auto* tool = qobject_cast<FacLipGlossViewController*>(
        openTool(QStringLiteral("FacLipGlossViewController")));
    ASSERT_NE(tool, nullptr);
    settle();
    tap(tool->eraserButton());
    settle();
    ASSERT_NE(tool->currentEraserSlider(), nullptr);
    // 24 is taken through changeEraserSize; the following 5 only moves the slider without being
    // taken.
    tool->currentEraserSlider()->setValue(24);
    tool->changeEraserSize(tool->currentEraserSlider());
    tool->currentEraserSlider()->setValue(5);  // moved, not yet taken
    // The size button shows the brush ring, radius 15; going back to zoom must restore 24, the
    // last value taken, on both the slider and the ring.
    tap(tool->sizeButton());
    settle();
    EXPECT_FLOAT_EQ(tool->tapView()->fingerCircle()->fingerRadius(), 15);
    tap(tool->zoomButton());
    EXPECT_FLOAT_EQ(tool->currentEraserSlider()->value(), 24);
    EXPECT_FLOAT_EQ(tool->tapView()->fingerCircle()->fingerRadius(), 24);
}

}  // namespace
