// Driving screens from tests: taps, drags and pinches sent as real pointer events to the window
// that shows the view, and lookups of views by class, tag or text.
#pragma once

#include <QPointF>
#include <QString>
#include <functional>

#include "platform/ui/View.h"

namespace testsupport {

// How long a test waits for a page of the web engine to reach the state it waits for; the first
// page also starts the engine, which a loaded machine makes slow. A wait ends as soon as its state
// is reached.
constexpr int kWebPageWaitMs = 100000;

// Runs pending events, zero-second timers and deferred deletions.
void settle();

// Taps the view at a point of its own (its centre by default).
void tap(platform::View* view);
void tapAt(platform::View* view, const QPointF& pointInView);
// Two or more quick taps at one point; the last touch's tap count is `count`.
void multiTap(platform::View* view, int count);
// Drags within the view's window from one point of the view to another in `steps` moves.
void drag(platform::View* view, const QPointF& from, const QPointF& to, int steps = 6);
// Presses and holds (no release) / moves / releases, for tests that look between phases.
void press(platform::View* view, const QPointF& pointInView);
void moveTo(platform::View* view, const QPointF& pointInView);
void release(platform::View* view, const QPointF& pointInView);
// Two fingers about the centre of `view` (which should accept several touches): the distance
// between them grows by `scale` and turns by `degrees`.
void pinch(platform::View* view, qreal scale, qreal degrees = 0);

// The desktop's own gestures, sent to the view's window as the desktop sends them, at a point of
// the view: a wheel turn (`notches` of 120 units, away from the user when positive, along y, or
// along x with `sideways`), a touchpad gesture, a key let go, a double click (press, release, the
// double-click press after `pauseMs`, release).
enum class WheelAxis { Vertical, Sideways };
void turnWheel(platform::View* view, const QPointF& pointInView, qreal notches,
               Qt::KeyboardModifiers modifiers, WheelAxis axis = WheelAxis::Vertical);
void touchpadGesture(platform::View* view, const QPointF& pointInView, Qt::NativeGestureType type,
                     qreal value = 0);
void releaseKey(platform::View* view, Qt::Key key);
void doubleClick(platform::View* view, const QPointF& pointInView, int pauseMs = 0);

// Every view under `root` (itself included), front to back not guaranteed, that passes `match`.
QList<platform::View*> findViews(platform::View* root,
                                 const std::function<bool(platform::View*)>& match);
template <typename T>
QList<T*> findViewsOfType(platform::View* root) {
    QList<T*> found;
    for (platform::View* view :
         findViews(root, [](platform::View* v) { return qobject_cast<T*>(v) != nullptr; })) {
        found.append(qobject_cast<T*>(view));
    }
    return found;
}
// The first visible view whose displayed text equals `text`, or nullptr.
platform::View* findViewWithText(platform::View* root, const QString& text);
// True when the view and all its ancestors are shown.
bool isShown(const platform::View* view);

}  // namespace testsupport
