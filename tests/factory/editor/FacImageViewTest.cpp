/*
 * Checks the framed photo view. Its inner image view fills its bounds, and three shadow strips sit
 * along its bottom and right edges and its corner. The bottom and right strips are cut down to the
 * part of the photo inside the window. A picture set on the view lives in the inner view only.
 */
#include "factory/editor/FacImageView.h"

#include <gtest/gtest.h>

#include "support/PlatformTest.h"

namespace {

class FacImageViewTest : public testsupport::UiTest {};

// Example from "zoomed in": the frame starts at (-500, -700) in the window, so the bottom strip
// starts 500 points into the view, at the window's left edge. Its width is 320, the window's
// width, and the right strip's height is 480.
TEST_F(FacImageViewTest, ShadowStripsFollowThePhotoButNeverOutgrowTheWindow) {
    const struct {
        const char* name;
        QRectF frame;
        QRectF bottom;
        QRectF right;
    } cases[] = {
        {"inside the window", {20, 30, 100, 80}, {1, 80, 100, 14}, {100, 1, 14, 80}},
        // Zoomed far beyond the window: the strips start where the window does.
        {"zoomed in", {-500, -700, 2000, 3000}, {500, 3000, 320, 14}, {2000, 700, 14, 480}},
        {"wider than the window by a little",
         {10, 20, 315, 100},
         {1, 100, 320, 14},
         {315, 1, 14, 100}},
        // Pushed off the left edge: nothing of the bottom strip is on screen.
        {"off to the left", {-300, 10, 200, 100}, {300, 100, 0, 14}, {200, 1, 14, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh view at a throwaway 50 x 50 frame. It is placed in the window
        // before setFrame, so the strips are computed against the window.
        auto* view = new FacImageView(QRectF(0, 0, 50, 50));
        window()->windowView()->addSubview(view);
        view->setFrame(c.frame);
        EXPECT_EQ(view->subImageView()->frame(), QRectF(QPointF(), c.frame.size()));
        EXPECT_EQ(view->bottomShadowImageView()->frame(), c.bottom);
        EXPECT_EQ(view->rightShadowImageView()->frame(), c.right);
        EXPECT_EQ(view->cornerShadowImageView()->frame(),
                  QRectF(c.frame.width(), c.frame.height(), 14, 14));
        for (platform::ImageView* strip :
             {view->bottomShadowImageView(), view->rightShadowImageView(),
              view->cornerShadowImageView()}) {
            EXPECT_TRUE(strip->clipsToBounds());
            EXPECT_FALSE(strip->image().isNull());
        }
        delete view;
    }
}

TEST_F(FacImageViewTest, ThePictureIsTheInnerViews) {
    FacImageView view(QRectF(0, 0, 40, 30));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    view.setImage(picture);
    EXPECT_EQ(view.image(), picture);
    EXPECT_EQ(view.subImageView()->image(), picture);
    // Calling the base class's image() directly reads the view's own image, which stays null; only
    // the inner view holds the picture.
    EXPECT_TRUE(view.ImageView::image().isNull());
}

}  // namespace
