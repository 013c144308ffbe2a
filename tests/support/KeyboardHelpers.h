// Typing in tests: key presses sent to a window as the desktop sends them, so they reach the
// focused text input through the scene's focus.
#pragma once

#include <QString>
#include <Qt>

namespace platform {
class Window;
}

namespace testsupport {

// One key, with modifiers; `text` is what the key types (empty for keys that type nothing).
void pressKey(platform::Window* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {});
// Types each character of `text` ("\n" presses Return).
void typeText(platform::Window* window, const QString& text);

}  // namespace testsupport
