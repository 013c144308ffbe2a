// Keyboard bars as the window draws them: whatever view holds a bar, its drawn bottom edge must lie
// on the keyboard's top edge (the keyboard itself is not drawn), at every scale the window draws
// at.
#pragma once

#include <optional>

#include <QtGlobal>

namespace platform {
class View;
class Window;
}  // namespace platform

namespace testsupport {

// The bottom edge of what `bar` adds to the drawn window (DrawnInk), in window points: one past
// its lowest changed pixel row, over the window's scale; none when it draws nothing.
std::optional<qreal> drawnBottomOf(platform::Window* window, platform::View* bar);

// Expects the bar, drawn, to end on the keyboard's top edge, within one pixel.
void expectDrawnOnKeyboardEdge(platform::Window* window, platform::View* bar);

}  // namespace testsupport
