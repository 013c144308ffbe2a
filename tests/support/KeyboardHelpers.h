// Typing in tests: key presses sent to a window as the desktop sends them, so they reach the
// focused text input through the scene's focus.
#pragma once

#include <QImage>
#include <QString>
#include <Qt>

namespace platform {
class View;
class Window;
}  // namespace platform

namespace testsupport {

// One key, with modifiers; `text` is what the key types (empty for keys that type nothing).
void pressKey(platform::Window* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {});
// How the desktop sends a held key's repeats: each a release and a press marked as repeats, or
// (as the X server's reach the application when the toolkit cannot tell) unmarked, the release and
// the press at one and the same moment.
enum class Repeats { Marked, Unmarked };
// Holds `key` down for `repeats` repeats as the desktop's auto-repeat sends them: the press, then
// a release and a press for each repeat, the window let run a frame before each, and the release.
void holdKey(platform::Window* window, int key, int repeats, const QString& text = {},
             Repeats sent = Repeats::Marked);
// Types each character of `text` ("\n" presses Return).
void typeText(platform::Window* window, const QString& text);
// Tab and Shift+Tab as the desktop sends them (Shift+Tab arrives as Backtab with Shift held).
void pressTab(platform::Window* window);
void pressShiftTab(platform::Window* window);

// What the window, drawn now, shows inside `view` (at the window's scale).
QImage drawnIn(platform::Window* window, const platform::View* view);
// How many pixels of the text inputs' caret blue the window, drawn, shows inside `view`.
int caretPixelsDrawnIn(platform::Window* window, const platform::View* view);

}  // namespace testsupport
