/*
 * Checks ScrollView with synthetic touches, wheel events and pinches in a live window. It covers
 * paging, rubber-banding, flings, the order of delegate calls, cancelling controls inside, nested
 * scroll views, zoom, scroll-to-top and indicators. Recorder keeps the delegate calls as names and
 * folds consecutive DidScroll calls into one, so the expected lists do not depend on how many
 * frames a move took. The fixture's scroll view is 320×400 at window y 40, and drags are given in
 * window points through the root view. Set-up leaves animations instant, so most results are read
 * right after the gesture or after settle.
 */
#include "platform/ui/ScrollView.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/StatusBarView.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::ScrollView;
using platform::View;
using testsupport::drag;
using testsupport::settle;

// Records delegate calls by name; runs of scrollViewDidScroll count as one entry.
class Recorder : public platform::ScrollViewDelegate {
public:
    QStringList events;
    // Returned as the view to zoom. Left null, the scroll view has nothing to zoom.
    View* zoomView = nullptr;
    // The scale passed to the last DidEndZooming call.
    double endedAtScale = 0;

    void scrollViewDidScroll(ScrollView*) override {
        // Adds DidScroll only when the previous entry differs, so a run of scrolls counts once.
        if (events.isEmpty() || events.last() != "DidScroll") {
            events << "DidScroll";
        }
    }
    void scrollViewWillBeginDragging(ScrollView*) override { events << "WillBeginDragging"; }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView*, bool decelerate) override {
        events << (decelerate ? "DidEndDragging(decelerate)" : "DidEndDragging(stop)");
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override {
        events << "WillBeginDecelerating";
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { events << "DidEndDecelerating"; }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override {
        events << "DidEndScrollingAnimation";
    }
    View* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, View*, double scale) override {
        events << "DidEndZooming";
        endedAtScale = scale;
    }
    void scrollViewDidScrollToTop(ScrollView*) override { events << "DidScrollToTop"; }
};

class ScrollViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = window()->windowView();
        scroll = new ScrollView(QRectF(0, 40, 320, 400));
        root->addSubview(scroll);
        scroll->setDelegate(&recorder);
    }

    // A drag in window points (the scroll view's frame starts at y = 40).
    void dragWindow(QPointF from, QPointF to) { drag(root, from, to); }

    View* root = nullptr;
    ScrollView* scroll = nullptr;
    Recorder recorder;
};

// The content is 960 wide, which is three pages of 320.
TEST_F(ScrollViewTest, PagingSnapsToThePageInTheDragsDirection) {
    struct Case {
        int startPage;
        qreal dragX;  // finger movement; negative moves towards later pages
        int expectedPage;
    } const cases[] = {
        {0, -100, 1},                             // a short flick is enough to turn the page
        {1, -30, 2},  {1, 100, 0}, {2, -100, 2},  // the last page bounces back
        {0, 100, 0},                              // so does the first
        {1, -6, 1},                               // below the drag threshold nothing moves
        {0, -300, 1},                             // one page per drag, even a long one
    };
    scroll->setPagingEnabled(true);
    scroll->setContentSize(QSizeF(960, 400));
    for (const Case& c : cases) {
        // Each case starts exactly on a page, at 320 × page.
        scroll->setContentOffset(QPointF(320 * c.startPage, 0));
        // Leftward drags start near the right edge and rightward drags near the left, so even the
        // 300-point drag ends inside the view at x 10.
        const QPointF start = c.dragX < 0 ? QPointF(310, 200) : QPointF(10, 200);
        dragWindow(start, start + QPointF(c.dragX, 0));
        EXPECT_EQ(scroll->contentOffset(), QPointF(320 * c.expectedPage, 0))
            << "from page " << c.startPage << " dragging " << c.dragX;
        // A paging drag settles on its page with no deceleration left running.
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

// The content is 1000 tall in a 400 view, so offsets run from 0 to 600. The first drag pulls down
// 100 points while already at the top.
TEST_F(ScrollViewTest, DraggingPastAnEdgeRubberBandsAndBouncesBack) {
    scroll->setContentSize(QSizeF(320, 1000));
    testsupport::press(root, QPointF(160, 100));
    testsupport::moveTo(root, QPointF(160, 200));
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_LT(scroll->contentOffset().y(), -20) << "pulled past the top";
    EXPECT_GT(scroll->contentOffset().y(), -100) << "but less than the finger moved";
    testsupport::release(root, QPointF(160, 200));
    settle();
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));

    // A long fling towards the end stops at the last possible offset.
    scroll->setContentOffset(QPointF(0, 500));
    // A 340-point upward drag from offset 500 would pass 600. It stops at 1000 − 400.
    dragWindow(QPointF(160, 400), QPointF(160, 60));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 600));

    scroll->setBounces(false);
    testsupport::press(root, QPointF(160, 200));
    testsupport::moveTo(root, QPointF(160, 100));
    // The finger moves up again from offset 600. Without bounces the offset cannot pass the end.
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 600)) << "no rubber band without bounces";
    testsupport::release(root, QPointF(160, 100));
}

// 300-tall content fits the 400 view, so a drag has nothing to scroll and sends no delegate call
// at all.
TEST_F(ScrollViewTest, ContentThatFitsDoesNotDragUnlessAlwaysBouncing) {
    scroll->setContentSize(QSizeF(320, 300));
    dragWindow(QPointF(160, 300), QPointF(160, 100));
    EXPECT_TRUE(recorder.events.isEmpty()) << recorder.events.join(", ").toStdString();

    // With alwaysBounceVertical the same drag starts, but the offset returns to 0.
    scroll->setAlwaysBounceVertical(true);
    dragWindow(QPointF(160, 300), QPointF(160, 100));
    EXPECT_TRUE(recorder.events.contains("WillBeginDragging"));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0)) << "bounced back";
}

// A 100-point drag. An offset above 150 shows that the fling carried the content on.
TEST_F(ScrollViewTest, DelegateHearsADragThatFlingsInOrder) {
    scroll->setContentSize(QSizeF(320, 3000));
    dragWindow(QPointF(160, 300), QPointF(160, 200));
    const QStringList expected{"WillBeginDragging",     "DidScroll", "DidEndDragging(decelerate)",
                               "WillBeginDecelerating", "DidScroll", "DidEndDecelerating"};
    EXPECT_EQ(recorder.events, expected) << recorder.events.join(", ").toStdString();
    EXPECT_GT(scroll->contentOffset().y(), 150) << "travelled on after the finger lifted";
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, WithRealAnimationsAFlingTakesTimeAndEndsInTheSameOrder) {
    // A global switch, so this test's scroll actually takes time.
    platform::Animation::setInstant(false);  // the next test's set-up turns it back on
    scroll->setContentSize(QSizeF(320, 3000));
    dragWindow(QPointF(160, 300), QPointF(160, 200));
    EXPECT_TRUE(scroll->isDecelerating());
    const qreal early = scroll->contentOffset().y();
    // Polls for up to 5000 ms until the deceleration ends.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !scroll->isDecelerating(); }, 5000));
    EXPECT_GT(scroll->contentOffset().y(), early);
    EXPECT_GT(scroll->contentOffset().y(), 150);
    const QStringList expected{"WillBeginDragging",     "DidScroll", "DidEndDragging(decelerate)",
                               "WillBeginDecelerating", "DidScroll", "DidEndDecelerating"};
    EXPECT_EQ(recorder.events, expected) << recorder.events.join(", ").toStdString();
}

// The finger travels 100 points, then rests. The release speed comes out zero, so the drag ends
// with stop and the offset equals the finger's travel.
TEST_F(ScrollViewTest, AFingerThatRestsBeforeLiftingDoesNotFling) {
    scroll->setContentSize(QSizeF(320, 3000));
    testsupport::press(root, QPointF(160, 300));
    testsupport::moveTo(root, QPointF(160, 250));
    testsupport::moveTo(root, QPointF(160, 200));
    QTest::qWait(150);  // longer than the span the release speed is measured over
    testsupport::release(root, QPointF(160, 200));
    const QStringList expected{"WillBeginDragging", "DidScroll", "DidEndDragging(stop)"};
    EXPECT_EQ(recorder.events, expected) << recorder.events.join(", ").toStdString();
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
}

// The control covers content y 100–160. Window y 170 is content y 130 at offset 0, because the
// frame starts at window y 40.
TEST_F(ScrollViewTest, AControlInsideIsCancelledWhenItsTouchDragsAndStillTaps) {
    scroll->setContentSize(QSizeF(320, 1000));
    auto* control = new platform::Control(QRectF(100, 100, 120, 60));
    scroll->addSubview(control);
    QStringList sent;
    control->addTarget(
        nullptr, [&] { sent << "UpInside"; }, platform::ControlEvent::TouchUpInside);
    control->addTarget(
        nullptr, [&] { sent << "Cancel"; }, platform::ControlEvent::TouchCancel);
    control->addTarget(
        nullptr, [&] { sent << "UpOutside"; }, platform::ControlEvent::TouchUpOutside);

    testsupport::tap(control);
    EXPECT_EQ(sent, QStringList{"UpInside"});
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));

    sent.clear();
    // A 60-point upward drag scrolls the content, so the control gets Cancel instead of an up
    // event.
    dragWindow(QPointF(160, 170), QPointF(160, 110));  // upwards, the way the content scrolls
    EXPECT_EQ(sent, QStringList{"Cancel"});
    EXPECT_GT(scroll->contentOffset().y(), 50);

    // Sideways the scroll view cannot move, so the control keeps its touch.
    sent.clear();
    scroll->setContentOffset(QPointF(0, 0));
    // The content is as wide as the view, so the sideways drag cannot scroll. The release at
    // window (215, 170) is content (215, 130), still inside the control's x 100–220, so the
    // control sends UpInside.
    dragWindow(QPointF(160, 170), QPointF(215, 170));
    EXPECT_EQ(sent, QStringList{"UpInside"});
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

// The pager covers content y 100–300, which is window y 140–340, so both drags start inside it.
TEST_F(ScrollViewTest, NestedScrollViewsShareADragByDirection) {
    // A horizontal pager inside a vertical list: each moves only its own way.
    scroll->setContentSize(QSizeF(320, 1200));
    auto* pager = new ScrollView(QRectF(0, 100, 320, 200));
    pager->setContentSize(QSizeF(960, 200));
    pager->setPagingEnabled(true);
    scroll->addSubview(pager);

    // A 100-point leftward drag turns the pager one page to 320, and the outer list stays put.
    dragWindow(QPointF(300, 240), QPointF(200, 240));
    EXPECT_EQ(pager->contentOffset(), QPointF(320, 0));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));

    // An 80-point upward drag moves only the outer list.
    dragWindow(QPointF(160, 280), QPointF(160, 200));
    EXPECT_EQ(pager->contentOffset(), QPointF(320, 0));
    EXPECT_GT(scroll->contentOffset().y(), 60);
}

// The view returned by the delegate is what gets zoomed, within scales 1 to 3.
TEST_F(ScrollViewTest, PinchZoomsTheDelegatesViewWithinTheLimits) {
    auto* content = new View(QRectF(0, 0, 320, 400));
    scroll->addSubview(content);
    scroll->setContentSize(QSizeF(320, 400));
    recorder.zoomView = content;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);

    struct Case {
        qreal pinch;
        qreal expected;
    } const cases[] = {{2, 2}, {1.25, 2.5}, {4, 3}, {0.1, 1}};
    for (const Case& c : cases) {
        recorder.events.clear();
        testsupport::pinch(scroll, c.pinch);
        EXPECT_NEAR(scroll->zoomScale(), c.expected, 0.01) << "pinch " << c.pinch;
        EXPECT_NEAR(recorder.endedAtScale, c.expected, 0.01);
        EXPECT_TRUE(recorder.events.contains("DidEndZooming"));
        // The content size and the zoomed view's frame grow with the scale.
        EXPECT_NEAR(scroll->contentSize().width(), 320 * c.expected, 0.5);
        EXPECT_NEAR(content->frame().width(), 320 * c.expected, 0.5);
        // The offset stays within the zoomed content.
        EXPECT_GE(scroll->contentOffset().x(), -0.01);
        // The largest horizontal offset is the zoomed width minus the view width, 320 × scale −
        // 320.
        EXPECT_LE(scroll->contentOffset().x(), 320 * c.expected - 320 + 0.01);
    }
}

// No view comes back from viewForZoomingInScrollView, so a pinch leaves the scale at 1 even though
// up to 3 is allowed.
TEST_F(ScrollViewTest, PinchWithoutAZoomingViewDoesNothing) {
    scroll->setContentSize(QSizeF(320, 1000));
    scroll->setMaximumZoomScale(3);
    testsupport::pinch(scroll, 2);
    EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(ScrollViewTest, ZoomToRectFillsTheViewAndKeepsTheRectInSight) {
    auto* content = new View(QRectF(0, 0, 320, 400));
    scroll->addSubview(content);
    scroll->setContentSize(QSizeF(320, 400));
    recorder.zoomView = content;
    scroll->setMaximumZoomScale(4);
    // A 160×200 rect in a 320×400 view needs scale 2 to fill it. Its origin then lands at (320,
    // 400), which is also the largest offset for 640×800 content.
    scroll->zoomToRectAnimated(QRectF(160, 200, 160, 200), true);
    settle();
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), QPointF(320, 400));
    EXPECT_TRUE(recorder.events.contains("DidEndZooming"));

    // A scale set in code is clamped to the maximum zoom scale.
    scroll->setZoomScale(10);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4) << "limited to the maximum";
}

TEST_F(ScrollViewTest, AWheelTurnScrollsAModestStepInItsDirection) {
    scroll->setContentSize(QSizeF(320, 5000));
    auto* control = new platform::Control(QRectF(0, 0, 320, 5000));
    scroll->addSubview(control);
    int taps = 0;
    control->addTarget(
        nullptr, [&] { ++taps; }, platform::ControlEvent::TouchUpInside);
    // Builds a wheel event at a viewport point with only a vertical angle delta and sends it
    // straight to the viewport. 120 is one notch.
    auto turn = [this](int angle) {
        const QPointF at(160, 200);
        QWheelEvent event(at, window()->viewport()->mapToGlobal(at.toPoint()), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window()->viewport(), &event);
        settle();
    };
    turn(-120);  // one notch towards the user: the content moves up
    const qreal step = scroll->contentOffset().y();
    EXPECT_GE(step, 30);
    EXPECT_LE(step, 200);
    turn(120);
    // Turning back by the same angle returns the content to the top.
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    EXPECT_EQ(taps, 0) << "a wheel turn is no tap";
}

TEST_F(ScrollViewTest, AnimatedScrollsEndWithTheirOwnCallbacks) {
    scroll->setContentSize(QSizeF(320, 2000));
    // With instant animations the offset is already set. The delegate calls arrive only after
    // settle.
    scroll->setContentOffsetAnimated(QPointF(0, 300), true);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 300)) << "instant animations jump at once";
    settle();
    EXPECT_EQ(recorder.events, (QStringList{"DidScroll", "DidEndScrollingAnimation"}));

    recorder.events.clear();
    // Bringing the rect's bottom, 950, to the bottom of the 400 view gives offset 550. A rect
    // already inside 550–950 leaves the offset alone.
    scroll->scrollRectToVisibleAnimated(QRectF(0, 900, 320, 50), false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 550)) << "the rect's bottom at the bottom";
    scroll->scrollRectToVisibleAnimated(QRectF(0, 600, 320, 50), false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 550)) << "already visible";
    // A rect above the visible area is brought to the top edge, so the offset becomes its y.
    scroll->scrollRectToVisibleAnimated(QRectF(0, 100, 320, 50), false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));

    recorder.events.clear();
    // Succeeds only when exactly one scroll view lies under the given view. A second one makes it
    // return false.
    EXPECT_TRUE(ScrollView::scrollToTopInView(root));
    settle();
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(recorder.events, (QStringList{"DidScroll", "DidScrollToTop"}));

    auto* second = new ScrollView(QRectF(0, 0, 100, 100));
    root->addSubview(second);
    EXPECT_FALSE(ScrollView::scrollToTopInView(root)) << "ambiguous with two candidates";
}

TEST_F(ScrollViewTest, ATapOnTheStatusBarScrollsToTheTop) {
    scroll->setContentSize(QSizeF(320, 2000));
    scroll->setContentOffset(QPointF(0, 700));
    // A tap on the status bar leads to the same scroll-to-top, with DidScrollToTop sent.
    testsupport::tap(window()->statusBarView());
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(recorder.events.contains("DidScrollToTop"));
}

TEST_F(ScrollViewTest, IndicatorsShowOnlyWhileMoving) {
    scroll->setContentSize(QSizeF(320, 2000));
    // Counts visible children of the scroll view that are not Views, taking those children to be
    // the indicators.
    auto indicatorsShown = [this] {
        int shown = 0;
        for (QGraphicsItem* item : scroll->childItems()) {
            shown += !dynamic_cast<View*>(item) && item->isVisible() ? 1 : 0;
        }
        return shown;
    };
    testsupport::press(root, QPointF(160, 300));
    testsupport::moveTo(root, QPointF(160, 200));
    // The content is no wider than the view, so only the vertical indicator shows during the drag.
    EXPECT_EQ(indicatorsShown(), 1) << "vertical only";
    testsupport::release(root, QPointF(160, 200));
    settle();
    EXPECT_EQ(indicatorsShown(), 0);
}

}  // namespace
