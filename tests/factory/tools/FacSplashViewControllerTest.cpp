/*
 * Tests the controller shared by the splash and mosaic tools. A parameterised test opens each tool
 * by name on a filed photo and checks its starting mode on both the controller and its canvas, and
 * which mode button is disabled. It then strokes across the shown photo and checks that the
 * changed image and the saved photo keep the working pixel size. A second test checks that reset
 * undoes a stroke, clears the changed flag and keeps splash mode.
 */
#include "factory/tools/FacSplashViewController.h"

#include <gtest/gtest.h>

#include "factory/tools/BrushCanvasFixture.h"
#include "factory/tools/FacMassaicViewController.h"
#include "factory/tools/FacSplashView.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

constexpr QRgb kColour = qRgb(200, 40, 40);

// name is the tool name passed to openTool; startMode is the operation type that tool is expected
// to start in.
struct Screen {
    const char* name;
    int startMode;
};

class FacSplashViewControllerTest : public testsupport::EditorTest,
                                    public ::testing::WithParamInterface<Screen> {};

// The splash and mosaic screens share the splash screen; each starts in its own mode, and a
// stroke through the photo's middle is applied at the photo's pixel size.
TEST_P(FacSplashViewControllerTest, StartsInItsModeAndAppliesAtThePhotoSize) {
    const auto photo = testsupport::filedPhoto(false, kColour);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    auto* tool =
        qobject_cast<FacSplashViewController*>(openTool(QString::fromLatin1(GetParam().name)));
    ASSERT_NE(tool, nullptr);
    settle();
    ASSERT_NE(tool->tapView(), nullptr);
    EXPECT_EQ(tool->operationType(), GetParam().startMode);
    EXPECT_EQ(tool->tapView()->operationType(), GetParam().startMode);
    // The button for the current mode is disabled: gray in mode 1, colour in mode 2.
    EXPECT_EQ(tool->grayButton()->isEnabled(), GetParam().startMode != 1);
    EXPECT_EQ(tool->colorButton()->isEnabled(), GetParam().startMode != 2);
    const QSize working = photo->modifyImage().size();

    const QRectF shown = tool->tapView()->tapSubview()->frame();
    // The stroke runs across the shown frame, 5 points in from each side at mid-height, so it
    // stays on the photo.
    brushtest::stroke(*tool->tapView(), QPointF(shown.left() + 5, shown.center().y()),
                      QPointF(shown.right() - 5, shown.center().y()));
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_EQ(tool->getImageToCompare().size(), working);

    tap(tool->topBarSaveButton());
    settle();
    // Saving closes the tool and returns to the editor.
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(photo->modifyImage().size(), working);
}

INSTANTIATE_TEST_SUITE_P(Screens, FacSplashViewControllerTest,
                         ::testing::Values(Screen{"FacSplashViewController", 2},
                                           Screen{"FacMassaicViewController", 1}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FacSplashViewControllerTest, ResetGreysThePhotoAgainAndKeepsTheMode) {
    const auto photo = testsupport::filedPhoto(false, kColour);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    auto* tool =
        qobject_cast<FacSplashViewController*>(openTool(QStringLiteral("FacSplashViewController")));
    ASSERT_NE(tool, nullptr);
    settle();
    const QRectF shown = tool->tapView()->tapSubview()->frame();
    brushtest::stroke(*tool->tapView(), QPointF(shown.left() + 5, shown.center().y()),
                      QPointF(shown.right() - 5, shown.center().y()));
    tool->resetCurrentImageView();
    settle();
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_EQ(tool->operationType(), 2);
    auto* canvas = qobject_cast<FacSplashView*>(tool->tapView());
    ASSERT_NE(canvas, nullptr);
    // After reset the canvas shows exactly its grey image, with no colour strokes left.
    EXPECT_EQ(canvas->makeCurrentImage(), canvas->grayImage());
}

}  // namespace
