#include "platform/ui/Window.h"

#include <QBackingStore>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/View.h"
#include "support/PlatformTest.h"

namespace {

class WindowTest : public testsupport::PlatformTest {};

TEST_F(WindowTest, TheFirstFrameIsToldOnceAfterItIsDrawn) {
    platform::Window window(1.0);
    QSignalSpy told(&window, &platform::Window::firstFrameDrawn);
    EXPECT_FALSE(window.hasDrawnFirstFrame());

    window.show();
    ASSERT_TRUE(told.wait(5000));
    EXPECT_TRUE(window.hasDrawnFirstFrame());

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

    const std::function<void()> makePages = window.prepareFirstFrame();
    ASSERT_NE(window.backingStore(), nullptr);
    const auto* prepared = static_cast<const QImage*>(window.backingStore()->paintDevice());
    const uchar* buffer = prepared->constBits();
    EXPECT_EQ(prepared->size(), QSize(640, 960));
    std::thread(makePages).join();
    window.makeKeyAndVisible();
    ASSERT_TRUE(told.wait(5000));

    const auto* drawn = static_cast<const QImage*>(window.backingStore()->paintDevice());
    EXPECT_EQ(drawn->constBits(), buffer) << "the frame was drawn into a buffer made anew";
    EXPECT_EQ(drawn->pixelColor(320, 480), QColor(Qt::red));
}

TEST_F(WindowTest, AFramePreparedAndNotYetMadeCostsNothingOnceTheWindowIsGone) {
    std::function<void()> makePages;
    {
        platform::Window window(1.0);
        makePages = window.prepareFirstFrame();
    }
    makePages();  // claimed by the window as it went: touches nothing
    platform::Window later(1.0);
    later.makeKeyAndVisible();  // a window never prepared shows as before
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.hasDrawnFirstFrame(); }, 5000));
}

}  // namespace
