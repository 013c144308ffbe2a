/*
 * Turns the keyboard's frame in the window into bar tops in a superview's coordinates, converting
 * window y through that superview.
 */
#include "platform/ui/KeyboardBarPlacement.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

// A window y in the coordinates of `superview`.
qreal fromWindowY(const View* superview, qreal y) {
    return superview ? superview->convertPointFromView(QPointF(0, y), nullptr).y() : y;
}

}  // namespace

qreal KeyboardBarPlacement::topOnKeyboard(const View* superview, qreal barHeight) {
    return topOnKeyboard(superview, barHeight, Keyboard::shownFrame().bottom());
}

qreal KeyboardBarPlacement::topOnKeyboard(const View* superview, qreal barHeight,
                                          qreal keyboardBottom) {
    // With the default bottom of 480 and a bar 44 high: 480 - 216 - 44 = 220 in window points,
    // then converted.
    return fromWindowY(superview, keyboardBottom - Keyboard::kHeight - barHeight);
}

qreal KeyboardBarPlacement::topBelowScreen(const View* superview) {
    return fromWindowY(superview, Keyboard::hiddenFrame().top());
}

}  // namespace platform
