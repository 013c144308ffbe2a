/*
 * Drives an MTView inside a root view with raw touch events and checks how it moves itself and
 * what it reports to its delegate. The first test lifts one of three fingers and expects the other
 * two to take over with no jump. The second turns processing off: new touches are dropped, and
 * later phases go to the remaining-set delegate calls.
 */
#include "jigsaw/canvas/MTView.h"

#include <gtest/gtest.h>

#include "support/PlatformTest.h"

namespace {

using platform::Touch;
using platform::TouchPhase;

// Previous and current points are equal, so each event says only where the finger is now.
Touch finger(int id, QPointF at, TouchPhase phase) {
    Touch touch;
    touch.id = id;
    touch.phase = phase;
    touch.windowPoint = at;
    touch.previousWindowPoint = at;
    return touch;
}

// Records what the view tells its delegate.
class Recorder : public MTViewDelegate {
public:
    // Counts every began touch the view takes on. Moved and ended touches it responds to are not
    // counted.
    void MTViewTouchesBeganRespondingSetWithEvent(MTView*, const platform::TouchList& t) override {
        responding += t.size();
    }
    void MTViewTouchesMovedRespondingSetWithEvent(MTView*, const platform::TouchList&) override {}
    void MTViewTouchesEndedRespondingSetWithEvent(MTView*, const platform::TouchList&) override {}
    void MTViewTouchesBeganRemainingSetWithEvent(MTView*, const platform::TouchList& t) override {
        remaining += t.size();
    }
    void MTViewTouchesMovedRemainingSetWithEvent(MTView*, const platform::TouchList& t) override {
        remaining += t.size();
    }
    void MTViewTouchesEndedRemainingSetWithEvent(MTView*, const platform::TouchList& t) override {
        remaining += t.size();
    }
    // remaining adds up touches of all three phases that the view passes on instead of handling.
    qsizetype responding = 0;
    qsizetype remaining = 0;
};

class MTViewTest : public testsupport::PlatformTest {
protected:
    // The view sits at (50, 50) in a 300 by 300 root and is its own transform view, so a gesture
    // moves the view itself.
    void SetUp() override {
        PlatformTest::SetUp();
        root = std::make_unique<platform::View>(QRectF(0, 0, 300, 300));
        view = new MTView(QRectF(50, 50, 100, 100));
        root->addSubview(view);
        view->setTransformView(view);
        view->setDelegate(&recorder);
    }
    // Where a point of the view's own content lies now, in the root.
    QPointF shown(const QPointF& local) const { return view->transformToSuperview().map(local); }
    QPointF local(const QPointF& inRoot) const {
        return view->transformToSuperview().inverted().map(inRoot);
    }

    std::unique_ptr<platform::View> root;
    MTView* view = nullptr;
    Recorder recorder;
};

// Finger 3 joins after two fingers have moved. Lifting finger 1 must leave the transform as it is
// and keep fingers 2 and 3 tracked, and the next move must carry the content under both to their
// new places.
TEST_F(MTViewTest, LiftingTheFirstFingerHandsOverWithoutAJump) {
    view->touchesBegan(
        {finger(1, {70, 70}, TouchPhase::Began), finger(2, {130, 130}, TouchPhase::Began)});
    view->touchesMoved(
        {finger(1, {60, 60}, TouchPhase::Moved), finger(2, {150, 150}, TouchPhase::Moved)});
    view->touchesBegan({finger(3, {100, 140}, TouchPhase::Began)});
    // The content points under fingers 2 and 3 are taken before finger 1 lifts, so the checks
    // below measure the hand-over.
    const QPointF under2 = local({150, 150});
    const QPointF under3 = local({100, 140});
    const QTransform before = view->viewTransform();

    view->touchesEnded({finger(1, {60, 60}, TouchPhase::Ended)});
    EXPECT_EQ(view->viewTransform(), before);
    EXPECT_EQ(view->pAllTouchsMap().size(), 2u);

    view->touchesMoved(
        {finger(2, {170, 120}, TouchPhase::Moved), finger(3, {90, 190}, TouchPhase::Moved)});
    EXPECT_NEAR(shown(under2).x(), 170, 1e-3);
    EXPECT_NEAR(shown(under2).y(), 120, 1e-3);
    EXPECT_NEAR(shown(under3).x(), 90, 1e-3);
    EXPECT_NEAR(shown(under3).y(), 190, 1e-3);
    // All three began touches were responded to, and none was passed on.
    EXPECT_EQ(recorder.responding, 3);
    EXPECT_EQ(recorder.remaining, 0);
}

TEST_F(MTViewTest, WithoutProcessingNewTouchesAreDroppedThenPassedOn) {
    view->setBProcess(false);
    view->touchesBegan({finger(1, {70, 70}, TouchPhase::Began)});
    EXPECT_EQ(recorder.responding, 0);
    EXPECT_EQ(recorder.remaining, 0);
    view->touchesMoved({finger(1, {90, 90}, TouchPhase::Moved)});
    view->touchesCancelled({finger(1, {90, 90}, TouchPhase::Cancelled)});
    // The began touch reached neither count, while the move and the cancel each passed one touch
    // on, giving 2.
    EXPECT_EQ(recorder.remaining, 2);
    EXPECT_EQ(view->viewTransform(), QTransform());
}

}  // namespace
