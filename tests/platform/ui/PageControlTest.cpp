/*
 * Checks PageControl through taps and setters. A tap on the left or right part of the control
 * moves the current page by one, never past the first or last page. ValueChanged is sent only when
 * the page actually changes. With deferred display the shown page lags until
 * updateCurrentPageDisplay, while a page set in code shows at once. Setters clamp the page into
 * range, and hidesForSinglePage takes a one-page control out of hit testing. The fixture adds each
 * control to the window so that taps reach it.
 */
#include "platform/ui/PageControl.h"

#include "support/ControlHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ControlEvent;
using platform::PageControl;

namespace {

class PageControlTest : public testsupport::UiTest {
protected:
    // Each control is 320 wide and 36 high and is placed at y 300 in the window. Pages are set
    // before the current page, so that page is clamped against the new count.
    PageControl* addControl(int pages, int current) {
        auto* control = new PageControl(QRectF(0, 300, 320, 36));
        control->setNumberOfPages(pages);
        control->setCurrentPage(current);
        window()->windowView()->addSubview(control);
        return control;
    }
    // Taps on alternating spots, so that no tap counts as a repeat of the last.
    void tapSide(PageControl* control, bool left) {
        // Points are in the control's own coordinates, with y 18 at mid-height. Left taps
        // alternate between x 40 and x 100, right taps between x 280 and x 220, all clear of the
        // middle at 160.
        testsupport::tapAt(control,
                           QPointF(left ? 40 + (m_taps % 2) * 60 : 280 - (m_taps % 2) * 60, 18));
        ++m_taps;
    }

private:
    // Kept across the whole test, so taps alternate even from one case to the next.
    int m_taps = 0;
};

}  // namespace

TEST_F(PageControlTest, TapOnEitherHalfMovesOnePage) {
    struct Case {
        const char* name;
        int pages, current;
        bool left;
        int expected;
        int changes;
    };
    const Case cases[] = {
        {"left goes back", 5, 2, true, 1, 1},
        {"right goes on", 5, 2, false, 3, 1},
        {"no page before the first", 5, 0, true, 0, 0},
        {"no page after the last", 5, 4, false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh control, which is removed and deleted at the end so that the next
        // case's control is the only one at that spot.
        PageControl* control = addControl(c.pages, c.current);
        // The recorder is attached after addControl, so the setCurrentPage made during set-up is
        // not counted.
        testsupport::ControlEventRecorder recorder(control);
        tapSide(control, c.left);
        EXPECT_EQ(control->currentPage(), c.expected);
        EXPECT_EQ(control->displayedPage(), c.expected);
        EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), c.changes);
        control->removeFromSuperview();
        delete control;
    }
}

TEST_F(PageControlTest, DeferredDisplayWaitsForUpdate) {
    PageControl* control = addControl(3, 0);
    control->setDefersCurrentPageDisplay(true);
    tapSide(control, false);
    // The current page moves at once, but the displayed page stays on 0 until the update.
    EXPECT_EQ(control->currentPage(), 1);
    EXPECT_EQ(control->displayedPage(), 0);
    control->updateCurrentPageDisplay();
    EXPECT_EQ(control->displayedPage(), 1);
    // Set in code, the page shows at once.
    control->setCurrentPage(2);
    EXPECT_EQ(control->displayedPage(), 2);
}

TEST_F(PageControlTest, PageIsClampedAndSinglePageCanHide) {
    PageControl control(QRectF(0, 0, 100, 36));
    control.setNumberOfPages(3);
    // 9 is clamped to the last page, 2. Shrinking to two pages pulls page 2 down to 1, and a
    // negative page becomes 0.
    control.setCurrentPage(9);
    EXPECT_EQ(control.currentPage(), 2);
    control.setNumberOfPages(2);
    EXPECT_EQ(control.currentPage(), 1);
    control.setCurrentPage(-4);
    EXPECT_EQ(control.currentPage(), 0);

    control.setNumberOfPages(1);
    // With one page the control still takes touches, until hidesForSinglePage is set.
    EXPECT_EQ(control.hitTest(QPointF(50, 18)), &control);
    control.setHidesForSinglePage(true);
    EXPECT_EQ(control.hitTest(QPointF(50, 18)), nullptr);
    // For three pages, 39 wide is expected, with the height matching the frame's 36.
    EXPECT_EQ(control.sizeForNumberOfPages(3), QSizeF(3 * 7 + 2 * 9, 36));
}
