/*
 * Exercises View geometry, point conversion, hit testing, subview order and ownership,
 * autoresizing, animation, rendering and deferred layout, then touch delivery through a real
 * window. Tests on the plain ViewTest fixture build standalone view trees. TouchTest uses the UI
 * fixture, whose window() supplies the window view that touch helpers such as tap, drag and pinch
 * send input through. TouchRecorder is the shared probe: it logs each touch phase with its touch
 * count and keeps the last touch list, so a test can check both the sequence and the final
 * positions.
 */
#include "platform/ui/View.h"

#include <QPainter>
#include <QTransform>
#include <QVariantAnimation>
#include <cmath>
#include <optional>

#include "platform/core/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/StatusBarView.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::View;

namespace {

// Empty fixture; everything comes from PlatformTest.
class ViewTest : public testsupport::PlatformTest {};

// Records the touches a view receives, without passing them on.
class TouchRecorder : public View {
public:
    using View::View;
    // Each entry is "phase:count", so a one-finger tap logs "began:1" then "ended:1".
    QStringList log;
    // Replaced on every phase, so after a gesture it holds the touches of the final call.
    QList<platform::Touch> last;
    void touchesBegan(const platform::TouchList& t) override { record("began", t); }
    void touchesMoved(const platform::TouchList& t) override { record("moved", t); }
    void touchesEnded(const platform::TouchList& t) override { record("ended", t); }
    void touchesCancelled(const platform::TouchList& t) override { record("cancelled", t); }

private:
    void record(const char* phase, const platform::TouchList& touches) {
        log.append(QString("%1:%2").arg(phase).arg(touches.size()));
        last = touches;
    }
};

// Compares each coordinate within 1e-6, because values that pass through transforms pick up
// floating-point error.
void expectNear(const QPointF& actual, const QPointF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
}

}  // namespace

TEST_F(ViewTest, FrameBoundsAndCenterStayConsistent) {
    View view(QRectF(10, 20, 100, 50));
    EXPECT_EQ(view.frame(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));
    // The centre is the frame origin plus half the size: (10 + 50, 20 + 25) = (60, 45).
    EXPECT_EQ(view.center(), QPointF(60, 45));

    // Setting the centre keeps the size, so the origin becomes (0 - 50, 0 - 25).
    view.setCenter(QPointF(0, 0));
    EXPECT_EQ(view.frame(), QRectF(-50, -25, 100, 50));

    // A bounds origin shifts the content, not the frame.
    view.setBounds(QRectF(30, 40, 100, 50));
    EXPECT_EQ(view.frame(), QRectF(-50, -25, 100, 50));

    // A rotation turns about the centre; the frame is the bounding box.
    view.setViewTransform(QTransform().rotate(90));
    // Turning the 100 x 50 frame by 90 degrees gives a 50 x 100 bounding box around the unchanged
    // centre (0, 0).
    const QRectF frame = view.frame();
    EXPECT_NEAR(frame.width(), 50, 1e-9);
    EXPECT_NEAR(frame.height(), 100, 1e-9);
    expectNear(frame.center(), QPointF(0, 0));
}

TEST_F(ViewTest, ConvertsPointsThroughTransformsAndBoundsOrigins) {
    View root(QRectF(0, 0, 320, 480));
    auto* scroller = new View(QRectF(10, 10, 200, 200));
    root.addSubview(scroller);
    scroller->setBounds(QRectF(0, 100, 200, 200));  // scrolled down by 100
    auto* child = new View(QRectF(50, 150, 40, 40));
    scroller->addSubview(child);

    // The child sits at (50, 150) in a scroller whose bounds start at (0, 100), so it appears at
    // (50, 50) in the scroller; adding the scroller's (10, 10) gives (60, 60).
    expectNear(child->convertPointToView(QPointF(0, 0), &root), QPointF(60, 60));
    expectNear(root.convertPointToView(QPointF(60, 60), child), QPointF(0, 0));

    // Doubling puts the origin 40 instead of 20 from the centre (70, 170), at (30, 130);
    // subtracting the bounds origin gives (30, 30), and adding (10, 10) gives (40, 40).
    child->setViewTransform(QTransform().scale(2, 2));
    // Scaled about its centre (70, 170 in the scroller), so its origin moved 20 points up-left.
    expectNear(child->convertPointToView(QPointF(0, 0), &root), QPointF(40, 40));
    // Converting back through the same chain must undo the scale and both offsets.
    expectNear(child->convertPointFromView(QPointF(40, 40), &root), QPointF(0, 0));
    // The 40-point width doubles to 80 in the root.
    const QRectF inRoot = child->convertRectToView(child->bounds(), &root);
    EXPECT_NEAR(inRoot.width(), 80, 1e-9);
}

TEST_F(ViewTest, HitTestingFollowsThePhoneRules) {
    View root(QRectF(0, 0, 320, 480));
    auto* back = new View(QRectF(0, 0, 200, 200));
    auto* front = new View(QRectF(100, 100, 200, 200));
    root.addSubview(back);
    root.addSubview(front);
    auto* rotated = new View(QRectF(0, 0, 100, 20));
    front->addSubview(rotated);
    // Rotated, the bar covers x 90 to 110 and y 50 to 150 in front, which is x 190 to 210 and y
    // 150 to 250 in the root.
    rotated->setCenter(QPointF(100, 100));
    rotated->setViewTransform(QTransform().rotate(90));  // now a 20 x 100 bar standing up

    struct Case {
        const char* what;
        QPointF point;
        View* expected;
    };
    // (200, 160) is (100, 60) in front and lies inside the standing bar; (240, 200) is (140, 100),
    // inside the unrotated 50 to 150 by 90 to 110 box but outside the turned one.
    const Case cases[] = {
        {"only the back view", {50, 50}, back},
        {"overlap goes to the later sibling", {150, 150}, front},
        {"rotated child, inside after rotation", {200, 160}, rotated},
        {"rotated child, inside before rotation only", {240, 200}, front},
        {"outside every subview", {310, 470}, &root},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root.hitTest(c.point), c.expected) << c.what;
    }

    // A child outside its parent's bounds cannot be hit through the parent.
    auto* sticking = new View(QRectF(-50, -50, 40, 40));
    // (-30, -30) lies outside the root's own bounds as well, so the root reports no hit at all
    // rather than itself.
    back->addSubview(sticking);
    EXPECT_EQ(root.hitTest(QPointF(-30, -30)), nullptr);

    // Hiding, near-zero alpha and disabled interaction each make front be skipped; each setting is
    // undone before the next is tried.
    front->setHidden(true);
    EXPECT_EQ(root.hitTest(QPointF(150, 150)), back);
    front->setHidden(false);
    front->setAlpha(0.005);
    EXPECT_EQ(root.hitTest(QPointF(150, 150)), back);
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root.hitTest(QPointF(150, 150)), back);
}

TEST_F(ViewTest, SubviewOrderOperations) {
    View root;
    auto* a = new View;
    auto* b = new View;
    auto* c = new View;
    root.addSubview(a);
    root.addSubview(b);
    root.addSubview(c);
    using L = QList<View*>;
    EXPECT_EQ(root.subviews(), (L{a, b, c}));
    root.bringSubviewToFront(a);
    EXPECT_EQ(root.subviews(), (L{b, c, a}));
    root.sendSubviewToBack(a);
    EXPECT_EQ(root.subviews(), (L{a, b, c}));
    // Inserting a above c in {a, b, c} moves it to the end: {b, c, a}.
    root.insertSubviewAboveSubview(a, c);
    EXPECT_EQ(root.subviews(), (L{b, c, a}));
    // Inserting a below b puts it back at the front.
    root.insertSubviewBelowSubview(a, b);
    EXPECT_EQ(root.subviews(), (L{a, b, c}));
    root.exchangeSubviewAtIndexWithSubviewAtIndex(0, 2);
    EXPECT_EQ(root.subviews(), (L{c, b, a}));
    // The new order is mirrored in z values, so the first subview has the lowest.
    EXPECT_LT(c->zValue(), b->zValue());

    // Moving a view to a new superview takes it out of the old one.
    auto* other = new View;
    root.addSubview(other);
    // Adding b to other removes it from root, leaving {c, a, other}.
    other->addSubview(b);
    EXPECT_EQ(root.subviews(), (L{c, a, other}));
    EXPECT_EQ(b->superview(), other);
    // A view cannot become its own ancestor.
    b->addSubview(other);
    EXPECT_EQ(other->superview(), &root);

    c->setTag(7);
    b->setTag(9);
    // The tag search descends into nested views: b now sits under other, not directly under root.
    EXPECT_EQ(root.viewWithTag(9), b);
    // A tag no view carries gives nullptr.
    EXPECT_EQ(root.viewWithTag(8), nullptr);
}

TEST_F(ViewTest, RemovedViewsStayOwnedAndForeignSubviewsSurviveTheirSuperview) {
    QPointer<View> removed;
    QPointer<View> foreign;
    QObject owner;
    {
        View root;
        removed = new View;
        root.addSubview(removed);
        removed->removeFromSuperview();
        EXPECT_EQ(removed->superview(), nullptr);
        // Keeping root as the QObject parent means root's destructor deletes the removed view, as
        // checked after the block.
        EXPECT_EQ(removed->parent(), &root);  // still owned, never leaked

        // A view with its own QObject parent keeps that parent when added; it outlives root, and
        // its superview is cleared.
        foreign = new View(QRectF(), &owner);
        root.addSubview(foreign);
        EXPECT_EQ(foreign->parent(), &owner);
    }
    EXPECT_TRUE(removed.isNull());
    ASSERT_FALSE(foreign.isNull());
    EXPECT_EQ(foreign->superview(), nullptr);
}

TEST_F(ViewTest, DeletingASubviewTakesItOutOfItsSuperview) {
    View root(QRectF(0, 0, 100, 100));
    auto* child = new View(QRectF(0, 0, 100, 100));
    root.addSubview(child);
    // Deleting the child directly drops it from the subview list, so the hit test falls back to
    // the root.
    delete child;
    EXPECT_TRUE(root.subviews().isEmpty());
    EXPECT_EQ(root.hitTest(QPointF(50, 50)), &root);
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewSize) {
    using F = View::AutoresizingFlag;
    struct Case {
        const char* what;
        View::Autoresizing mask;
        QRectF expected;
    };
    // Superview 100 x 100 grows to 200 x 150; the child starts at (10, 10, 50, 50).
    const Case cases[] = {
        {"fixed", View::Autoresizing(F::AutoresizingNone), {10, 10, 50, 50}},
        {"flexible size", F::FlexibleWidth | F::FlexibleHeight, {10, 10, 150, 100}},
        {"pinned right and bottom",
         F::FlexibleLeftMargin | F::FlexibleTopMargin,
         {110, 60, 50, 50}},
        // Margins of 10 and 40 share the 100 points of growth in that ratio.
        {"flexible margins share the growth",
         F::FlexibleLeftMargin | F::FlexibleRightMargin,
         {30, 10, 50, 50}},
    };
    // Each case builds a fresh parent, adds the child and only then resizes, so the mask acts on
    // the 100 by 50 growth. In the margins case the left margin gets 10/50 of 100, which is 20.
    for (const Case& c : cases) {
        View parent(QRectF(0, 0, 100, 100));
        auto* child = new View(QRectF(10, 10, 50, 50));
        child->setAutoresizingMask(c.mask);
        parent.addSubview(child);
        parent.setFrame(QRectF(0, 0, 200, 150));
        EXPECT_EQ(child->frame(), c.expected) << c.what;
    }
}

TEST_F(ViewTest, AnimatedChangesShowTheFinalModelAtOnceAndCompleteLater) {
    // With instant mode off, the 10-second animation cannot finish on its own while the test runs.
    platform::Animation::setInstant(false);
    View view(QRectF(0, 0, 10, 10));
    bool done = false;
    bool finishedFlag = false;
    platform::Animation::animate(
        10.0,
        [&] {
            view.setFrame(QRectF(100, 100, 10, 10));
            view.setAlpha(0.5);
        },
        [&](bool finished) {
            done = true;
            finishedFlag = finished;
        });
    EXPECT_EQ(view.frame(), QRectF(100, 100, 10, 10));
    EXPECT_EQ(view.alpha(), 0.5);
    // The model takes the final values at once, while the presentation still shows the starting
    // centre (5, 5) until finishAll.
    EXPECT_EQ(view.presentationCenter(), QPointF(5, 5));
    EXPECT_GT(platform::Animation::runningCount(), 0);
    EXPECT_FALSE(done);

    // finishAll completes the animation synchronously and calls the completion with finished =
    // true.
    platform::Animation::finishAll();
    EXPECT_TRUE(done);
    EXPECT_TRUE(finishedFlag);
    EXPECT_EQ(view.presentationCenter(), QPointF(105, 105));
    EXPECT_EQ(view.presentationAlpha(), 0.5);
    EXPECT_EQ(platform::Animation::runningCount(), 0);
}

TEST_F(ViewTest, ANewChangeInterruptsTheRunningAnimation) {
    platform::Animation::setInstant(false);
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> first;
    platform::Animation::animate(
        10.0, [&] { view.setCenter(QPointF(50, 50)); }, [&](bool f) { first = f; });
    // A direct set during the animation cancels it, calls the completion with false before
    // returning, and moves the presentation straight to the new value.
    view.setCenter(QPointF(7, 7));  // direct set wins
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    EXPECT_EQ(view.presentationCenter(), QPointF(7, 7));
    EXPECT_EQ(platform::Animation::runningCount(), 0);
}

TEST_F(ViewTest, InstantAnimationsCompleteOnTheNextLoopPass) {
    View view(QRectF(0, 0, 10, 10));
    int calls = 0;
    // No setInstant(false) here: the presentation already has the final transform, and the
    // completion waits for settle().
    platform::Animation::animate(
        0.3, [&] { view.setViewTransform(QTransform().rotate(45)); }, [&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);  // never inside the caller
    EXPECT_EQ(view.presentationTransform(), QTransform().rotate(45));
    testsupport::settle();
    EXPECT_EQ(calls, 1);
}

TEST_F(ViewTest, RotationAnimatesThroughTurningNotShrinking) {
    View view;
    platform::Animation::animate(0.1, [&] { view.setAlpha(0.5); });  // registers interpolators
    // Once interpolators are registered, a QVariantAnimation over QTransform values uses them;
    // half of 1000 ms gives the midpoint.
    QVariantAnimation probe;
    probe.setStartValue(QVariant::fromValue(QTransform()));
    probe.setEndValue(QVariant::fromValue(QTransform().rotate(170).scale(3, 3)));
    probe.setDuration(1000);
    probe.setCurrentTime(500);
    const QTransform half = probe.currentValue().value<QTransform>();
    // Half-way: turned by 85 degrees and scaled by 2, not a blend of the two matrices.
    EXPECT_NEAR(std::atan2(half.m12(), half.m11()) * 180 / M_PI, 85.0, 1e-6);
    // The determinant of the 2 x 2 part is the scale squared; half-way from 1 to 3 is 2, so 4.
    EXPECT_NEAR(half.m11() * half.m22() - half.m12() * half.m21(), 4.0, 1e-6);
}

TEST_F(ViewTest, RendersTheSubtreeIntoAnImageAtAnySize) {
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    auto* red = new View(QRectF(0, 0, 50, 50));
    red->setBackgroundColor(Qt::red);
    root.addSubview(red);
    auto* hiddenBlue = new View(QRectF(50, 50, 50, 50));
    hiddenBlue->setBackgroundColor(Qt::blue);
    hiddenBlue->setHidden(true);
    root.addSubview(hiddenBlue);
    auto* clip = new View(QRectF(50, 0, 50, 50));
    clip->setClipsToBounds(true);
    root.addSubview(clip);
    auto* overflow = new View(QRectF(0, 0, 50, 100));  // clipped to its parent's top half
    overflow->setBackgroundColor(Qt::green);
    clip->addSubview(overflow);

    // Rendering the 100 x 100 root at 200 x 200 doubles everything, so each pixel below maps to
    // half its coordinates.
    const QImage image = root.renderImage(QSize(200, 200));
    ASSERT_EQ(image.size(), QSize(200, 200));
    // (50, 50) maps to (25, 25), inside red; (150, 150) maps to (75, 75), where the hidden blue
    // view is skipped.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 150), QColor(Qt::white));
    // (150, 50) maps to (75, 25), inside clip and green; (150, 120) maps to (75, 60), inside
    // overflow's frame but below clip's 50-point height.
    EXPECT_EQ(image.pixelColor(150, 50), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(150, 120), QColor(Qt::white));
}

TEST_F(ViewTest, LayoutIsDeferredAndCoalesced) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    } view;
    view.setFrame(QRectF(0, 0, 10, 10));
    view.setFrame(QRectF(0, 0, 20, 20));
    view.setNeedsLayout();
    // Two frame changes and setNeedsLayout only mark the view; nothing runs yet.
    EXPECT_EQ(view.layouts, 0);
    testsupport::settle();
    // The marks are coalesced into one layout pass.
    EXPECT_EQ(view.layouts, 1);
    view.setNeedsLayout();
    // layoutIfNeeded runs the pending layout synchronously.
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 2);
}

// The UI fixture supplies window(), which touch tests need.
class TouchTest : public testsupport::UiTest {};

TEST_F(TouchTest, TouchesGoToTheHitViewAndUnhandledOnesReachTheSuperview) {
    auto* recorder = new TouchRecorder(QRectF(0, 100, 320, 200));
    window()->windowView()->addSubview(recorder);
    auto* plain = new View(QRectF(10, 10, 50, 50));
    recorder->addSubview(plain);

    testsupport::tap(plain);
    EXPECT_EQ(recorder->log, (QStringList{"began:1", "ended:1"}));
    ASSERT_EQ(recorder->last.size(), 1);
    // The touch's view is plain, the hit view, yet the recorder receives it because plain passes
    // unhandled touches on.
    EXPECT_EQ(recorder->last[0].view, plain);
    // Both locations imply the touch lands at plain's centre: (25, 25) in plain, and (10 + 25, 10
    // + 25) in the recorder.
    expectNear(recorder->last[0].locationInView(plain), QPointF(25, 25));
    expectNear(recorder->last[0].locationInView(recorder), QPointF(35, 35));
}

TEST_F(TouchTest, QuickTapsCountUp) {
    auto* recorder = new TouchRecorder(QRectF(0, 100, 320, 200));
    window()->windowView()->addSubview(recorder);
    testsupport::multiTap(recorder, 2);
    ASSERT_EQ(recorder->last.size(), 1);
    EXPECT_EQ(recorder->last[0].tapCount, 2);
}

TEST_F(TouchTest, AnAncestorCanTakeOverAMovingTouch) {
    struct Taker : TouchRecorder {
        using TouchRecorder::TouchRecorder;
        // Claims the touch once its window position differs from the previous one, so the first
        // move hands it over.
        bool shouldTakeOverTouch(const platform::Touch& touch) override {
            return QLineF(touch.windowPoint, touch.previousWindowPoint).length() > 0;
        }
    };
    auto* taker = new Taker(QRectF(0, 100, 320, 200));
    window()->windowView()->addSubview(taker);
    auto* inner = new TouchRecorder(QRectF(10, 10, 100, 100));
    taker->addSubview(inner);

    testsupport::drag(inner, QPointF(20, 20), QPointF(60, 20), 4);
    // The inner view sees the touch begin, then sees it cancelled when the ancestor takes it.
    EXPECT_EQ(inner->log, (QStringList{"began:1", "cancelled:1"}));
    // The taker logs at least began, one moved and ended.
    ASSERT_GE(taker->log.size(), 3);
    EXPECT_EQ(taker->log.front(), "began:1");
    EXPECT_EQ(taker->log.back(), "ended:1");
}

TEST_F(TouchTest, AltDragGivesTwoMirroredTouches) {
    auto* recorder = new TouchRecorder(QRectF(60, 140, 200, 200));
    recorder->setMultipleTouchEnabled(true);
    window()->windowView()->addSubview(recorder);
    testsupport::pinch(recorder, 2.0);
    ASSERT_EQ(recorder->last.size(), 2);
    const QPointF a = recorder->last[0].locationInView(recorder);
    const QPointF b = recorder->last[1].locationInView(recorder);
    // The two touches are mirrored about the centre of the 200 x 200 view.
    expectNear((a + b) / 2, QPointF(100, 100));
    EXPECT_NEAR(QLineF(a, b).length(), 200.0, 1e-6);  // 2 x 50 on each side
}

TEST_F(TouchTest, WindowFramesTheRootControllerBelowTheStatusBar) {
    // The 320 x 480 screen minus a 20-point status bar at the top.
    EXPECT_EQ(window()->applicationFrame(), QRectF(0, 20, 320, 460));
    // The window follows the application's status-bar flag.
    platform::Application::sharedApplication().setStatusBarHidden(true);
    EXPECT_EQ(window()->applicationFrame(), QRectF(0, 0, 320, 480));
    EXPECT_TRUE(window()->statusBarView()->isHidden());
    platform::Application::sharedApplication().setStatusBarHidden(false);
    EXPECT_EQ(window()->applicationFrame(), QRectF(0, 20, 320, 460));
}
