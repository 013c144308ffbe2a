/*
 * Tests that a BorderButtonView puts its row of buttons below the outline it frames when there is
 * room and above it otherwise, and that a BorderView passes button taps to its delegate and hides
 * on a touch outside the outline. Both tests build their views on a 320 by 480 host view inside
 * the test window, and a Clicks delegate records each button press.
 */
#include "album/browser/BorderButtonView.h"

#include <gtest/gtest.h>

#include "album/browser/BorderView.h"
#include "platform/ui/Button.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;

// Records each press as "tag:index" so a test can compare the whole sequence of presses with one
// list.
class Clicks : public BorderButtonViewDelegate {
public:
    void buttonClickButtonIndex(int viewTag, int buttonIndex) override {
        clicks << QStringLiteral("%1:%2").arg(viewTag).arg(buttonIndex);
    }
    QStringList clicks;
};

QImage buttonImage() {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGreen);
    return image;
}

class BorderButtonViewTest : public testsupport::UiTest {
protected:
    void TearDown() override {
        delete host;
        UiTest::TearDown();
    }
    // Each call makes a new host and overwrites the pointer, so a test that calls it more than
    // once deletes the previous host first.
    platform::View* hostView() {
        host = new platform::View(QRectF(0, 0, 320, 480));
        window()->windowView()->addSubview(host);
        return host;
    }
    // QPointer becomes null when the loop deletes the host, so the delete in TearDown then does
    // nothing.
    QPointer<platform::View> host;
    Clicks delegate;
};

// The expected frames follow from the cases: below, the frame keeps the outline's top (100) and is
// 85 high; at the bottom the outline ends at 470 and the frame ends there too (385 + 85); at the
// left edge a frame centred on the outline would start at -30, so it starts at 0.
TEST_F(BorderButtonViewTest, TheButtonsGoBelowTheOutlineWhenTheyFitElseAbove) {
    const struct {
        const char* name;
        QRectF outline;
        int position;
        QRectF frame;
    } cases[] = {
        {"room below", QRectF(100, 100, 60, 50), BorderButtonView::kButtonsBelow,
         QRectF(90, 100, 80, 85)},
        {"at the bottom", QRectF(100, 420, 60, 50), BorderButtonView::kButtonsAbove,
         QRectF(90, 385, 80, 85)},
        {"at the left edge", QRectF(0, 100, 20, 50), BorderButtonView::kButtonsBelow,
         QRectF(0, 100, 80, 85)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* view = new BorderButtonView(QRectF(0, 0, 320, 480), c.outline,
                                          {buttonImage(), buttonImage()}, &delegate);
        hostView()->addSubview(view);
        view->setBorderViewFrame(c.outline);
        EXPECT_EQ(view->buttonPosition(), c.position);
        EXPECT_EQ(view->frame(), c.frame);
        // The border view, seen from the host, must cover exactly the outline whichever side the
        // buttons take.
        EXPECT_EQ(view->borderView()->convertRectToView(view->borderView()->bounds(), host),
                  c.outline);
        // Gives the next case a fresh host with no leftover views.
        delete host;
    }
}

TEST_F(BorderButtonViewTest, AButtonReportsTheViewsTagAndItsIndexAndAnOutsideTouchHides) {
    auto* border = new BorderView(QRectF(0, 0, 320, 480), QRectF(100, 100, 60, 50),
                                  {buttonImage(), buttonImage()}, &delegate, 7);
    hostView()->addSubview(border);
    testsupport::tap(border->buttonView()->buttons().at(1));
    settle();
    EXPECT_EQ(delegate.clicks, QStringList{"7:1"});
    testsupport::tapAt(border, QPointF(120, 120));
    // Only the second tap, at (10, 400), falls outside the outline at (100, 100, 60, 50).
    EXPECT_FALSE(border->isHidden()) << "inside the outline";
    testsupport::tapAt(border, QPointF(10, 400));
    EXPECT_TRUE(border->isHidden());
}

}  // namespace
