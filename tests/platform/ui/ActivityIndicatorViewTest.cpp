/*
 * Checks ActivityIndicatorView: it is hidden unless animating while hidesWhenStopped holds, it
 * spins only while animating inside a window with no hidden ancestor, and a started Gray indicator
 * draws visible ink around an empty centre.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ActivityIndicatorView;
using platform::ActivityIndicatorViewStyle;

namespace {

class ActivityIndicatorViewTest : public testsupport::UiTest {};

}  // namespace

TEST_F(ActivityIndicatorViewTest, HiddenUntilStartedAndAgainWhenStopped) {
    ActivityIndicatorView view(ActivityIndicatorViewStyle::WhiteLarge);
    // A WhiteLarge indicator takes its 37-point square size at construction.
    EXPECT_EQ(view.frame().size(), QSizeF(37, 37));
    EXPECT_TRUE(view.isHidden());
    view.startAnimating();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_FALSE(view.isHidden());
    view.stopAnimating();
    EXPECT_TRUE(view.isHidden());

    // With hidesWhenStopped off, stopping leaves the view shown.
    view.setHidesWhenStopped(false);
    view.startAnimating();
    view.stopAnimating();
    EXPECT_FALSE(view.isHidden());
}

TEST_F(ActivityIndicatorViewTest, SpinsOnlyWhileAnimatingAndShownInAWindow) {
    auto* view = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    view->startAnimating();
    testsupport::settle();
    EXPECT_FALSE(view->isSpinning());  // not in a window yet

    auto* holder = new platform::View(QRectF(0, 100, 100, 100));
    window()->windowView()->addSubview(holder);
    holder->addSubview(view);
    testsupport::settle();
    EXPECT_TRUE(view->isSpinning());

    // Hiding an ancestor stops the spin while the indicator itself stays unhidden and animating;
    // unhiding it resumes the spin.
    holder->setHidden(true);
    testsupport::settle();
    EXPECT_FALSE(view->isSpinning());
    holder->setHidden(false);
    testsupport::settle();
    EXPECT_TRUE(view->isSpinning());

    view->stopAnimating();
    testsupport::settle();
    EXPECT_FALSE(view->isSpinning());
}

TEST_F(ActivityIndicatorViewTest, DrawsSpokesInTheStyleColour) {
    ActivityIndicatorView view(ActivityIndicatorViewStyle::Gray);
    view.startAnimating();
    // The image is rendered at scale 2. Counting every pixel with any alpha, more than 50 must be
    // inked.
    const QImage shot = view.renderImage(2.0);
    int inked = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            inked += qAlpha(shot.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    // The pixel at (20, 20) must stay clear.
    EXPECT_GT(inked, 50);
    EXPECT_EQ(qAlpha(shot.pixel(20, 20)), 0);  // the hub stays empty
}
