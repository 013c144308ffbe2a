#include "platform/ui/Window.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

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

}  // namespace
