// What one view adds to the drawn window: the window drawn with it and without it (hidden for a
// moment), compared pixel by pixel. It reads a title's ink over any art behind it.
#pragma once

#include <QRect>

namespace platform {
class View;
class Window;
}  // namespace platform

namespace testsupport {

// The window pixels (at the window's scale) that drawing `view` changes clearly, as their
// bounding box; empty when it changes none. Events are not run between the two drawings.
QRect inkOf(platform::Window* window, platform::View* view);

}  // namespace testsupport
