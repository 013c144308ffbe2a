/*
 * Tests Window's first-frame reporting and its ahead-of-time first frame. prepareFirstFrame
 * creates the backing store early and returns a callable that fills it; that callable can run on
 * another thread, and showing the window then draws into the same buffer. If the window is
 * destroyed first, running the callable has no effect. A last test checks that key combinations
 * raise a shake signal or post a memory-warning notification.
 */
#include "platform/ui/Window.h"

#include <QBackingStore>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"

namespace {

class WindowTest : public testsupport::PlatformTest {};

TEST_F(WindowTest, TheFirstFrameIsToldOnceAfterItIsDrawn) {
    // The argument is a scale: at 2.0 the prepared buffer is 640 x 960, twice the 320 x 480
    // screen.
    platform::Window window(1.0);
    QSignalSpy told(&window, &platform::Window::firstFrameDrawn);
    EXPECT_FALSE(window.hasDrawnFirstFrame());

    window.show();
    ASSERT_TRUE(told.wait(5000));
    EXPECT_TRUE(window.hasDrawnFirstFrame());

    // Forces a second frame; the short wait lets it be processed before the count is checked.
    window.viewport()->repaint();
    QTest::qWait(20);
    EXPECT_EQ(told.count(), 1) << "a later frame is not the first";
}

TEST_F(WindowTest, AFramePreparedOnAnotherThreadIsTheBufferTheFirstFrameDraws) {
    platform::Window window(2.0);
    auto* red = new platform::View(window.screenBounds());
    red->setBackgroundColor(Qt::red);
    window.windowView()->addSubview(red);
    QSignalSpy told(&window, &platform::Window::firstFrameDrawn);

    // The backing store exists as soon as the frame is prepared, so its buffer address can be
    // captured for comparison after showing.
    const std::function<void()> makePages = window.prepareFirstFrame();
    ASSERT_NE(window.backingStore(), nullptr);
    const auto* prepared = static_cast<const QImage*>(window.backingStore()->paintDevice());
    const uchar* buffer = prepared->constBits();
    EXPECT_EQ(prepared->size(), QSize(640, 960));
    // The fill runs on another thread and is joined before the window is shown.
    std::thread(makePages).join();
    window.makeKeyAndVisible();
    ASSERT_TRUE(told.wait(5000));

    const auto* drawn = static_cast<const QImage*>(window.backingStore()->paintDevice());
    // The same bits pointer shows the prepared buffer was reused.
    EXPECT_EQ(drawn->constBits(), buffer) << "the frame was drawn into a buffer made anew";
    EXPECT_EQ(drawn->pixelColor(320, 480), QColor(Qt::red));
}

TEST_F(WindowTest, AFramePreparedAndNotYetMadeCostsNothingOnceTheWindowIsGone) {
    std::function<void()> makePages;
    {
        platform::Window window(1.0);
        makePages = window.prepareFirstFrame();
    }
    // The callable runs after its window is gone.
    makePages();  // claimed by the window as it went: touches nothing
    platform::Window later(1.0);
    // Preparing is optional: a plain window still draws its first frame.
    later.makeKeyAndVisible();  // a window never prepared shows as before
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.hasDrawnFirstFrame(); }, 5000));
}

}  // namespace

namespace {

// The desktop's keys for what a phone reports by itself: Ctrl+Shift+Z a shake, Ctrl+Shift+M a
// memory warning; other modifiers do neither.
TEST_F(WindowTest, KeysStandInForAShakeAndAMemoryWarning) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int shakes;
        int warnings;
    };
    const Case cases[] = {
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 1, 0},
        {Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, 0, 1},
        {Qt::Key_Z, Qt::ControlModifier, 0, 0},
        {Qt::Key_M, Qt::ShiftModifier, 0, 0},
    };
    platform::Window window(1.0);
    // The window is made key before any key is pressed.
    window.makeKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh spy, observer and counter per case keep the counts from adding up across cases.
        QSignalSpy shakes(&window, &platform::Window::shakeMotion);
        QObject observer;
        int warnings = 0;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer,
            QString::fromLatin1(platform::ApplicationDidReceiveMemoryWarningNotification),
            [&warnings](const platform::Notification&) { ++warnings; });
        testsupport::pressKey(&window, c.key, c.modifiers);
        EXPECT_EQ(shakes.count(), c.shakes);
        EXPECT_EQ(warnings, c.warnings);
    }
}

}  // namespace
