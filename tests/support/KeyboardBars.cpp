/*
 * Measures where a keyboard bar's drawn pixels end and checks that edge against the keyboard's
 * top, in window points.
 */
#include "support/KeyboardBars.h"

#include <QRect>

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "support/DrawnInk.h"

namespace testsupport {

std::optional<qreal> drawnBottomOf(platform::Window* window, platform::View* bar) {
    const QRect ink = inkOf(window, bar);
    if (ink.isEmpty()) {
        return std::nullopt;
    }
    // E.g. ink ending on row 527 at scale 2 gives 528 / 2 = 264 points, which is 480 - 216.
    return (ink.bottom() + 1) / window->scale();
}

void expectDrawnOnKeyboardEdge(platform::Window* window, platform::View* bar) {
    ASSERT_NE(bar, nullptr) << "no keyboard bar";
    const std::optional<qreal> bottom = drawnBottomOf(window, bar);
    // An ASSERT failure returns from this function, so the comparison below runs only when a
    // bottom was measured.
    ASSERT_TRUE(bottom.has_value()) << "the keyboard bar draws nothing";
    // The keyboard's top edge lies 216 points above the 480-point screen's bottom.
    EXPECT_NEAR(*bottom, 480 - 216, 1 / window->scale())
        << "the keyboard bar's drawn bottom is not on the keyboard's edge";
}

}  // namespace testsupport
