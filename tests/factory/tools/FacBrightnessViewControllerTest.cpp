/*
 * Drives the editor's brightness tool on a filed photo whose working rendition is replaced with a
 * 1201 x 901 pattern, through its sliders and buttons as a user would. release sets a slider and
 * then sends both the value-changed and touch-end calls, which is what starts an adjustment pass;
 * caughtUp then waits for the tool to be idle with its shown settings equal to the chosen ones.
 * The tests cover slider changes made during a running pass, Save at full size, Reset and Back
 * during a pass, and the panel buttons.
 */
#include "factory/tools/FacBrightnessViewController.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "factory/editor/FacUndoService.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

class FacBrightnessViewControllerTest : public testsupport::EditorTest {
protected:
    // A photo whose working rendition is 1201 x 901, as the stored photo size makes it.
    FacBrightnessViewController* openOnLargePhoto() {
        // A null photo is passed on, so the caller's ASSERT_NE stops the test instead of crashing
        // here.
        photo = testsupport::filedPhoto(false, qRgb(10, 20, 30));
        if (!photo) {
            return nullptr;
        }
        // Each channel wraps every 256 pixels, e.g. pixel (300, 10) is qRgb(44, 10, 90), so an
        // adjustment that changes any one colour shows somewhere.
        QImage picture(1201, 901, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                row[x] = qRgb(x % 256, y % 256, 90);
            }
        }
        // The flag is set around the replacement and cleared after it, so the photo opens as
        // unchanged and later checks of imageHaveChanged see only what the tool did.
        photo->setImageHaveChanged(true);
        photo->setModifyImage(picture);
        photo->setImageHaveChanged(false);
        openEditor(photo);
        auto* tool = qobject_cast<FacBrightnessViewController*>(
            openTool(QStringLiteral("FacBrightnessViewController")));
        testsupport::settle();  // the HSV copy is made after the overlay shows
        return tool;
    }

    // Only after the touch-end call do the tests find a pass running, so the value change alone is
    // not enough to start one.
    static void release(FacBrightnessViewController* tool, platform::Slider* slider, float value) {
        slider->setValue(value);
        tool->sliderBarActionsValueChanged(slider);
        tool->sliderBarActionsTouchEnd(slider);
    }

    // Idle alone is not enough: a pass queued behind another has not started yet, so the shown
    // settings must also match before this returns true, within ten seconds.
    static bool caughtUp(FacBrightnessViewController* tool) {
        return QTest::qWaitFor(
            [tool] { return !tool->imageDealing() && tool->shownSettings() == tool->settings(); },
            10000);
    }

    std::shared_ptr<COImage> photo;
};

TEST_F(FacBrightnessViewControllerTest, PictureCatchesUpWithSlidersLetGoDuringAPass) {
    FacBrightnessViewController* tool = openOnLargePhoto();
    ASSERT_NE(tool, nullptr);
    // Nothing has been adjusted yet, so Save starts disabled.
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());

    release(tool, tool->brightnessSlider(), 0.8F);
    ASSERT_TRUE(tool->imageDealing());
    // Let go while the first pass runs: no second pass now, one more when it ends.
    release(tool, tool->greenToRedSlider(), 0.2F);
    // Two releases land while the first pass runs; the final picture must reflect all three
    // sliders, not just the first.
    release(tool, tool->contrastSlider(), 0.7F);
    ASSERT_TRUE(caughtUp(tool));

    // Only the three moved sliders differ from the defaults in BrightnessSettings.
    BrightnessSettings expected;
    expected.brightnessValue = 0.8F;
    expected.contrastValue = 0.7F;
    expected.greenToRedValue = 0.2F;
    EXPECT_EQ(tool->shownSettings(), expected);
    // The shown picture is the preview image, converted and adjusted with the same settings, so
    // equality proves the last pass used the final values.
    EXPECT_EQ(tool->currentImageView()->image(),
              adjustedImage(makeHsvCopy(photo->previewImage()), expected));
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
}

TEST_F(FacBrightnessViewControllerTest, ApplyAdjustsTheWorkingRenditionAtItsOwnSize) {
    FacBrightnessViewController* tool = openOnLargePhoto();
    ASSERT_NE(tool, nullptr);
    // Captured before any pass, so the expected result below starts from the unadjusted working
    // rendition.
    const QImage working = photo->modifyImage();
    release(tool, tool->saturationSlider(), 0.3F);
    release(tool, tool->yellowToBlueSlider(), 0.7F);
    ASSERT_TRUE(caughtUp(tool));
    BrightnessSettings expected;
    expected.saturationValue = 0.3F;
    expected.yellowToBlueValue = 0.7F;
    // Computed from the working rendition, not the preview, which is what Save must adjust.
    const QImage wanted = adjustedImage(makeHsvCopy(working), expected);

    // Save must add exactly one undo step and return to the editor.
    const int stepBefore = editor->undoService()->currentStep();
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), stepBefore + 1);
    // The size check first, so a result made at preview size fails here with a clear message.
    ASSERT_EQ(photo->modifyImage().size(), QSize(1201, 901));
    EXPECT_EQ(photo->modifyImage().convertToFormat(wanted.format()), wanted);
}

TEST_F(FacBrightnessViewControllerTest, ResetDropsAPassStartedBeforeIt) {
    FacBrightnessViewController* tool = openOnLargePhoto();
    ASSERT_NE(tool, nullptr);
    release(tool, tool->brightnessSlider(), 0.0F);
    ASSERT_TRUE(tool->imageDealing());
    // Reset comes while the brightness pass is still running; its result must not show once it
    // ends.
    tool->resetCurrentImageView();
    ASSERT_TRUE(QTest::qWaitFor([tool] { return !tool->imageDealing(); }, 10000));
    testsupport::settle();
    EXPECT_EQ(tool->shownSettings(), BrightnessSettings{});
    // The slider returns to 0.5, matching the default settings checked above.
    EXPECT_EQ(tool->brightnessSlider()->value(), 0.5F);
    // With the pass dropped, the view shows the working rendition itself and the photo counts as
    // unchanged again.
    EXPECT_EQ(tool->currentImageView()->image(), photo->modifyImage());
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
}

TEST_F(FacBrightnessViewControllerTest, ClosingDuringAPassDropsItsResult) {
    FacBrightnessViewController* tool = openOnLargePhoto();
    ASSERT_NE(tool, nullptr);
    const QImage working = photo->modifyImage();
    release(tool, tool->contrastSlider(), 0.9F);
    ASSERT_TRUE(tool->imageDealing());
    // QPointer reads null once the tool is destroyed, which is how the wait below knows Back has
    // closed it.
    const QPointer<FacBrightnessViewController> alive(tool);
    testsupport::tap(tool->topBarBackButton());
    testsupport::settle();
    ASSERT_TRUE(QTest::qWaitFor([&alive] { return alive.isNull(); }, 10000));
    // Gives the running pass time to finish after the tool is gone, so the checks below see
    // whether its result reached the photo.
    QTest::qWait(200);  // long enough for the pass to end and its result to be dropped
    testsupport::settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(photo->modifyImage(), working);
    EXPECT_FALSE(photo->imageHaveChanged());
}

TEST_F(FacBrightnessViewControllerTest, PanelButtonsAndATouchOnThePictureMoveThePanels) {
    FacBrightnessViewController* tool = openOnLargePhoto();
    ASSERT_NE(tool, nullptr);
    // Both panels are compared with the bottom view's y: the panel in use sits above it, the
    // hidden one level with it.
    const qreal bottomY = tool->bottomView()->frame().y();
    // The saturation panel is the one shown first, so its button starts disabled.
    EXPECT_FALSE(tool->saturationButton()->isEnabled());
    EXPECT_LT(tool->saturationView()->frame().y(), bottomY);
    EXPECT_EQ(tool->colorSpaceView()->frame().y(), bottomY);

    testsupport::tap(tool->colorSpaceButton());
    testsupport::settle();
    EXPECT_FALSE(tool->colorSpaceButton()->isEnabled());
    EXPECT_TRUE(tool->saturationButton()->isEnabled());
    EXPECT_LT(tool->colorSpaceView()->frame().y(), bottomY);
    EXPECT_EQ(tool->saturationView()->frame().y(), bottomY);

    // A tap on the picture lowers the shown panel and enables both buttons again.
    testsupport::tapAt(tool->tapView(), QPointF(160, 150));
    testsupport::settle();
    EXPECT_EQ(tool->colorSpaceView()->frame().y(), bottomY);
    EXPECT_TRUE(tool->colorSpaceButton()->isEnabled());
    EXPECT_TRUE(tool->saturationButton()->isEnabled());
}

}  // namespace
