/*
 * Checks the compare screen that the editor opens over a root screen. Each test presents it
 * modally with the edited picture, that picture's transform and the original, then reloads and
 * settles before checking anything. Which picture is on show is judged from the two image views'
 * alphas and from which of the two buttons is disabled. The tests cover the opening state and
 * texts, switching between the pictures, an empty original, the layout with the status bar shown
 * and hidden, and the done button dismissing and freeing the screen.
 */
#include "factory/editor/FacCompareViewController.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// A 40 x 30 picture of one colour. The edited picture is red and the original is blue, so any
// image comparison can tell them apart.
QImage solid(const QColor& colour) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The compare screen presented over a plain root screen, as the editor opens it.
class FacCompareViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = showRoot(new platform::ViewController);
    }
    // The root screen is deleted before the base teardown runs, the reverse of the order in SetUp.
    void TearDown() override {
        delete root;
        UiTest::TearDown();
    }

    // The pictures and the transform are set before presenting, and reloadData is called after
    // presenting. Settling then lets the animated presentation run before any check.
    void open(const QImage& origin, const QTransform& transform) {
        compare = new FacCompareViewController();
        compare->setCurrentImage(current);
        compare->setCurrentTransform(transform);
        compare->setOriginImage(origin);
        root->presentModalViewControllerAnimated(compare, true);
        compare->reloadData();
        testsupport::settle();
    }
    // Which picture is on show, as the alphas and the disabled button say.
    void expectShowing(bool currentShown) {
        // Exactly one view is opaque. The button for the picture on show is the disabled one, so
        // tapping it cannot switch anything.
        EXPECT_EQ(compare->currentImageView()->alpha(), currentShown ? 1.0 : 0.0);
        EXPECT_EQ(compare->originImageView()->alpha(), currentShown ? 0.0 : 1.0);
        EXPECT_EQ(compare->currentButton()->isEnabled(), !currentShown);
        EXPECT_EQ(compare->originButton()->isEnabled(), currentShown);
    }

    platform::ViewController* root = nullptr;
    // A QPointer goes null when its object is destroyed, so a later test can tell that dismissal
    // freed the controller rather than leaving a dangling pointer.
    QPointer<FacCompareViewController> compare;
    const QImage current = solid(Qt::red);
    const QImage origin = solid(Qt::blue);
};

// Only the edited picture takes the opener's transform, here a 90 degree turn. The original keeps
// the identity transform.
TEST_F(FacCompareViewControllerTest, OpensOnTheCurrentPictureWithTheOpenersTransform) {
    const QTransform turned = QTransform().rotate(90);
    open(origin, turned);
    expectShowing(true);
    EXPECT_EQ(compare->currentImageView()->image(), current);
    EXPECT_EQ(compare->currentImageView()->viewTransform(), turned);
    EXPECT_EQ(compare->originImageView()->image(), origin);
    EXPECT_EQ(compare->originImageView()->viewTransform(), QTransform());
    EXPECT_EQ(compare->titleLabel()->text(), "Compare");
    EXPECT_EQ(compare->originLabel()->text(), "Original");
    EXPECT_EQ(compare->currentLabel()->text(), "Edited");
    EXPECT_FALSE(compare->originButton()->imageForState(platform::ControlState::Disabled).isNull());
    EXPECT_FALSE(compare->bottomViewBGImageView()->image().isNull());
}

TEST_F(FacCompareViewControllerTest, ButtonsCrossFadeAndTheShownOneIsDisabled) {
    open(origin, QTransform());
    testsupport::tap(compare->originButton());
    expectShowing(false);
    // Pressed again: disabled, so nothing changes.
    testsupport::tap(compare->originButton());
    expectShowing(false);
    testsupport::tap(compare->currentButton());
    expectShowing(true);
}

TEST_F(FacCompareViewControllerTest, EmptyHistoryShowsAnEmptyOrigin) {
    // A null image as the original still switches views as usual; the origin view just holds the
    // null image.
    open(QImage(), QTransform());
    testsupport::tap(compare->originButton());
    expectShowing(false);
    EXPECT_TRUE(compare->originImageView()->image().isNull());
}

// Opened from an album screen the status bar is hidden and the screen is 480 points high: the
// background, the bars and the pictures' place follow, with nothing left black below the bar.
TEST_F(FacCompareViewControllerTest, FillsTheScreenWithOrWithoutTheStatusBar) {
    // Two rounds, with the status bar shown and then hidden. Each round opens a fresh compare
    // screen and closes it with done, so the next round starts on the bare root.
    for (const bool statusBarHidden : {false, true}) {
        SCOPED_TRACE(statusBarHidden ? "status bar hidden" : "status bar shown");
        platform::Application::sharedApplication().setStatusBarHidden(statusBarHidden);
        testsupport::settle();
        open(origin, QTransform());
        const QRectF screen = window()->applicationFrame();
        platform::View* shown = compare->view();
        // The compare view must cover exactly the application frame, whatever height that frame
        // has for the current status bar setting.
        EXPECT_EQ(shown->convertRectToView(shown->bounds(), nullptr), screen);
        EXPECT_EQ(compare->backgroundImageView()->frame(), shown->bounds());
        EXPECT_EQ(compare->topBarView()->frame().top(), 0);
        EXPECT_EQ(compare->bottomBarView()->frame().bottom(), shown->bounds().bottom());
        EXPECT_EQ(compare->bottomViewBGImageView()->frame(), compare->bottomBarView()->bounds());
        // The pictures keep clear of both bars.
        EXPECT_GE(compare->currentImageView()->frame().top(),
                  compare->topBarView()->frame().bottom());
        EXPECT_LE(compare->currentImageView()->frame().bottom(),
                  compare->bottomBarView()->frame().top());
        EXPECT_EQ(compare->originImageView()->frame(), compare->currentImageView()->frame());
        // Drawn, the bottom row of the window shows the bar, not black.
        const QImage drawn = window()->grab().toImage();
        // The middle pixel of the window's last row. A lightness above 10 on QColor's 0 to 255
        // scale means the bar is drawn there, not black.
        const QColor bottomMiddle = drawn.pixelColor(drawn.width() / 2, drawn.height() - 1);
        EXPECT_GT(bottomMiddle.lightness(), 10);
        testsupport::tap(compare->doneButton());
        testsupport::settle();
    }
    // Shows the status bar again so later tests do not start with it hidden.
    platform::Application::sharedApplication().setStatusBarHidden(false);
}

TEST_F(FacCompareViewControllerTest, DoneDismissesAndReleasesTheScreen) {
    open(origin, QTransform());
    testsupport::tap(compare->doneButton());
    testsupport::settle();
    // After done, the root presents nothing, and the null QPointer shows the controller was
    // deleted.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(compare.isNull());
}

}  // namespace
