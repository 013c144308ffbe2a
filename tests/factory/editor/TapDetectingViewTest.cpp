#include "factory/editor/TapDetectingView.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/TouchDispatcher.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class RecordingDelegate : public TapDetectingViewDelegate {
public:
    void tapDetectingViewGotSingleTapAtPoint(TapDetectingView*, const QPointF& p) override {
        log << QStringLiteral("single %1,%2").arg(p.x()).arg(p.y());
    }
    void tapDetectingViewGotDoubleTapAtPoint(TapDetectingView*, const QPointF& p) override {
        log << QStringLiteral("double %1,%2").arg(p.x()).arg(p.y());
    }
    QStringList log;
};

// A canvas on screen with its picture view, driven by real pointer events.
class TapDetectingViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = new TapDetectingView(QRectF(0, 20, 320, 400));
        window()->windowView()->addSubview(canvas);
        auto* picture = new platform::ImageView(QRectF(60, 100, 200, 200));
        canvas->setTapSubview(picture);
        canvas->addSubview(picture);
        canvas->setDelegate(&delegate);
    }
    void TearDown() override {
        delete canvas;
        UiTest::TearDown();
    }
    // Lets the single-tap delay run out.
    static void waitPastSingleTapDelay() {
        QTest::qWait(int(TapGestureMachine::kSingleTapDelaySeconds * 1000) + 150);
    }

    QPointer<TapDetectingView> canvas;
    RecordingDelegate delegate;
};

TEST_F(TapDetectingViewTest, TapIsReportedOnlyAfterTheDelay) {
    QElapsedTimer sinceTap;
    sinceTap.start();
    testsupport::tapAt(canvas, QPointF(30, 40));
    // A heavily loaded machine may take longer than the delay to deliver the tap itself.
    if (sinceTap.elapsed() < 300) {
        EXPECT_TRUE(delegate.log.isEmpty());
    }
    // Waits for the report itself (a loaded machine may run the delay's timer late), then as
    // long again so a second report would show.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate.log.isEmpty(); }, 30000));
    waitPastSingleTapDelay();
    EXPECT_EQ(delegate.log, QStringList({"single 30,40"}));
}

TEST_F(TapDetectingViewTest, DoubleTapZoomsThePictureAboutTheTap) {
    testsupport::multiTap(canvas, 2);
    waitPastSingleTapDelay();
    EXPECT_EQ(delegate.log, QStringList({"double 160,200"}));
    // (60, 100, 200, 200) grown 1.5 times about the canvas centre (160, 200).
    EXPECT_EQ(canvas->tapSubview()->frame(), QRectF(10, 50, 300, 300));
}

TEST_F(TapDetectingViewTest, PinchScalesThePicture) {
    testsupport::pinch(canvas, 2.0);
    const QRectF frame = canvas->tapSubview()->frame();
    EXPECT_GT(frame.width(), 300);
    EXPECT_NEAR(frame.width(), frame.height(), 0.01);
    EXPECT_TRUE(delegate.log.isEmpty());
}

// The desktop's ways: the wheel with Ctrl and a touchpad's pinch scale the picture about the
// pointer as two fingers would; a touchpad's turn leaves it be (the canvas does not turn); a double
// click zooms like a double tap. The picture is (60, 100, 200, 200) in the canvas.
TEST_F(TapDetectingViewTest, WheelTouchpadAndDoubleClickZoomThePictureAboutThePointer) {
    const QPointF pointer(160, 200);  // the picture's centre
    testsupport::turnWheel(canvas, pointer, 1, Qt::ControlModifier);
    EXPECT_EQ(canvas->tapSubview()->frame(), QRectF(35, 75, 250, 250));
    testsupport::releaseKey(canvas, Qt::Key_Control);

    testsupport::touchpadGesture(canvas, pointer, Qt::BeginNativeGesture);
    testsupport::touchpadGesture(canvas, pointer, Qt::RotateNativeGesture, 30);
    EXPECT_EQ(canvas->tapSubview()->frame(), QRectF(35, 75, 250, 250));
    testsupport::touchpadGesture(canvas, pointer, Qt::ZoomNativeGesture, -0.2);
    testsupport::touchpadGesture(canvas, pointer, Qt::EndNativeGesture);
    EXPECT_EQ(canvas->tapSubview()->frame(), QRectF(60, 100, 200, 200));
    EXPECT_TRUE(delegate.log.isEmpty()) << "a pinch is no tap";

    // Grown 1.5 times about the click at (110, 150): the clicked point of the picture stays put.
    testsupport::doubleClick(canvas, QPointF(110, 150));
    EXPECT_EQ(canvas->tapSubview()->frame(), QRectF(35, 75, 300, 300));
    EXPECT_EQ(delegate.log, QStringList({"double 110,150"}));
}

// Shrinking stops short of a picture whose sides are both 100 points or less; the fingers'
// distance at the refused step is the reference of the next.
TEST_F(TapDetectingViewTest, APinchThatWouldLeaveNoSideOverAHundredChangesNothing) {
    const QPointF pointer(160, 200);
    const struct {
        qreal notches;
        QRectF frame;
    } steps[] = {
        {-1, QRectF(80, 120, 160, 160)},
        {-1, QRectF(96, 136, 128, 128)},
        {-1, QRectF(108.8, 148.8, 102.4, 102.4)},
        {-1, QRectF(108.8, 148.8, 102.4, 102.4)},  // 81.92 would be too small
        {1, QRectF(96, 136, 128, 128)},
    };
    for (const auto& step : steps) {
        testsupport::turnWheel(canvas, pointer, step.notches, Qt::ControlModifier);
        EXPECT_EQ(canvas->tapSubview()->frame(), step.frame);
    }
    testsupport::releaseKey(canvas, Qt::Key_Control);
}

TEST_F(TapDetectingViewTest, CancelledTouchesReportNoTap) {
    testsupport::press(canvas, QPointF(30, 40));
    window()->touchDispatcher()->cancelAll();
    testsupport::release(canvas, QPointF(30, 40));
    waitPastSingleTapDelay();
    EXPECT_TRUE(delegate.log.isEmpty());
    EXPECT_EQ(canvas->gesture().touchCount(), 0);
}

TEST_F(TapDetectingViewTest, NewPictureViewReplacesAndDeletesTheOld) {
    QPointer<platform::ImageView> old = canvas->tapSubview();
    auto* replacement = new platform::ImageView(QRectF(0, 0, 50, 50));
    canvas->setTapSubview(replacement);
    testsupport::settle();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(canvas->tapSubview(), replacement);
    EXPECT_EQ(replacement->superview(), nullptr) << "the canvas places its picture itself";
}

}  // namespace
