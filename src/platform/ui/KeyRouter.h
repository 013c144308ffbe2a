// KeyRouter: where the desktop's key presses of a window go.
//
// The phone shows alerts, sheets and presented screens in windows of their own, and only the key
// window hears the keyboard. Here they are views of the one window marked as key layers
// (View::setKeyLayer); the frontmost shown key layer, or the window's view when none shows, is the
// screen in front, and a key press reaches only that:
// - A key layer the window has not drawn (it or a view within it) since it was shown takes no
//   key: the key is swallowed, so nobody answers what the user has not seen (an alert put up
//   within a frame of a key press). A layer of which nothing can be drawn takes keys once the
//   window has drawn it at rest in a frame after such a key.
// - Tab and Shift+Tab (Backtab) move the keyboard focus among the screen's text inputs in the
//   order they lie on the screen (top to bottom, then left to right), wrapping at the ends. An
//   input is a stop when the user could tap it: it and its ancestors are shown, opaque enough and
//   take touches, and it can edit (enabled, editable). An input whose delegate refuses is passed.
// - The key layer is asked first (View::keyLayerKeyPressed, then the answers given with
//   setAnswers): an alert, a sheet or a menu answers Escape (its cancel) and Return (its default
//   button).
// - Any other key reaches the first responder only when it lies within the screen in front and
//   that screen takes touches (the input itself may be an unseen one that only hears keys);
//   otherwise it is swallowed, so nothing beneath an alert or a sheet changes and a screen that
//   takes no touches (a form while it sends) takes no keys.
// The screen in front owns the keyboard: presenting or pushing a screen ends the editing beneath
// it, and an input that leaves the window stops editing (see View and ViewController).
// - A widget hosted in the screen in front (a web page) that was clicked into, while no input of
//   ours edits, hears every key, Tab and Shift+Tab included: they walk the page's own fields.
// - A key held down repeats (a press marked as a repeat, or one that comes at the very moment of a
//   release of the same key, as the X server's repeats do). Letters, Backspace and the arrows
//   repeat as in any text field; a repeated Return, Enter or Escape answers nothing (no alert,
//   sheet, menu or field's return), except that a multi-line text view that took the first Return
//   as a new line takes the repeats as new lines.
// Key releases are not routed: text inputs ignore them and the window's gestures need them.
#pragma once

#include <QList>

#include <functional>

class QKeyEvent;

namespace platform {

class TextInputResponder;
class View;
class Window;

class KeyRouter {
public:
    enum class Direction { Forward, Backward };

    // The frontmost shown key layer of the window's view tree, or the window's view.
    static View* frontLayer(const Window& window);
    // The Tab stops within `layer`, in on-screen order (window coordinates).
    static QList<TextInputResponder*> tabStops(View* layer);
    // Moves the first responder to the next (previous) Tab stop of the screen in front, from the
    // first (last) one when none of them edits; false when no stop took the focus.
    static bool moveFocus(const Window& window, Direction direction);
    // Routes one key press; true when it was dealt with here (answered or swallowed) and must not
    // reach the scene.
    static bool keyPressed(const Window& window, const QKeyEvent& event);
    // The window tells each key release, which is not routed: a held key's repeats come as a
    // release and a press at the same moment, which the desktop does not always mark as repeats.
    static void keyReleased(const QKeyEvent& event);
    // What Escape (its cancel, or closing it) and Return (its default button) do while `layer` is
    // the frontmost key layer, as a tap on that button would, when the layer does not answer the
    // key itself (View::keyLayerKeyPressed); an empty one leaves the key to the layer's inputs.
    // Either may delete the layer. They go with the layer.
    static void setAnswers(View* layer, std::function<void()> escape, std::function<void()> enter);
    // Escape for a screen that is no covering view (a form while it sends): while the key layer
    // holding `screen` (the presented screen it shows in) is in front, Escape runs `escape`, as
    // the screen's cancel button would. An empty `escape` takes back what was given for `screen`,
    // from the layer it was given to. Covering views answer through CoveringView instead.
    static void setScreenEscape(View* screen, std::function<void()> escape);

    // Views tell these: the window drew the view (View::paint with the window's viewport; drawing
    // it into an image does not count), so the key layers holding it have been seen; and the view
    // was hidden, left its window or goes, so it takes no key until the window draws it again.
    static void viewDrawn(const View* view);
    static void layerHidden(const View* view);
    // The window tells this after drawing a frame: a key layer a key found undrawn takes keys from
    // then on even when nothing of it was drawn, once the frame shows it at rest (no animation
    // moving or fading it or a view holding it), so no screen is left without keys.
    static void windowDrew(const Window& window);

private:
    // Where a press that is not the page's and not a swallowed repeat goes.
    static bool route(const Window& window, const QKeyEvent& event);
};

}  // namespace platform
