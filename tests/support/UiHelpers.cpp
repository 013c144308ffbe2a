/*
 * Drives screens with synthetic Qt events. View points are turned into window points, then into
 * viewport pixels by multiplying by the window's scale. Mouse, wheel and gesture events go to the
 * window's viewport and key events to the window. Most helpers finish with settle(). Lookups walk
 * the view tree depth-first, a parent before its children.
 */
#include "support/UiHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QTransform>
#include <QWheelEvent>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/Window.h"

namespace testsupport {
namespace {

// A missing window is recorded as a non-fatal test failure. Callers then return without sending
// anything.
platform::Window* windowOf(platform::View* view) {
    platform::Window* window = view ? view->window() : nullptr;
    EXPECT_NE(window, nullptr) << "the view is not in a window";
    return window;
}

// Press and move report the left button held; release reports none. A move names no changed
// button. Example: window point (10, 20) at scale 1.5 becomes viewport point (15, 30).
void sendMouse(platform::Window* window, QEvent::Type type, const QPointF& windowPoint,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The scene is drawn from the viewport's top-left corner, so window points scale directly.
    const QPointF viewportPoint = windowPoint * window->scale();
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, viewportPoint, window->viewport()->mapToGlobal(viewportPoint), button,
                      buttons, modifiers);
    QApplication::sendEvent(window->viewport(), &event);
}

QPointF inWindow(platform::View* view, const QPointF& point) {
    return view->convertPointToView(point, nullptr);
}

// There is no settle between press and release; callers settle afterwards.
void click(platform::Window* window, const QPointF& windowPoint) {
    sendMouse(window, QEvent::MouseButtonPress, windowPoint);
    sendMouse(window, QEvent::MouseButtonRelease, windowPoint);
}

}  // namespace

// Deferred deletions are flushed explicitly, since processEvents alone need not run them. Five
// rounds let work that posts further work, one round at a time, finish.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void tap(platform::View* view) {
    tapAt(view, view->bounds().center());
}

void tapAt(platform::View* view, const QPointF& pointInView) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    click(window, inWindow(view, pointInView));
    settle();
}

// The clicks go back to back with no settle between them, so they arrive as one quick series. A
// count of zero or less sends nothing but still settles.
void multiTap(platform::View* view, int count) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    const QPointF at = inWindow(view, view->bounds().center());
    for (int i = 0; i < count; ++i) {
        click(window, at);
    }
    settle();
}

// Neither press nor moveTo settles, so a test sees the state right after the event. Only release
// settles.
void press(platform::View* view, const QPointF& pointInView) {
    if (platform::Window* window = windowOf(view)) {
        sendMouse(window, QEvent::MouseButtonPress, inWindow(view, pointInView));
    }
}

void moveTo(platform::View* view, const QPointF& pointInView) {
    if (platform::Window* window = windowOf(view)) {
        sendMouse(window, QEvent::MouseMove, inWindow(view, pointInView));
    }
}

void release(platform::View* view, const QPointF& pointInView) {
    if (platform::Window* window = windowOf(view)) {
        sendMouse(window, QEvent::MouseButtonRelease, inWindow(view, pointInView));
        settle();
    }
}

void drag(platform::View* view, const QPointF& from, const QPointF& to, int steps) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    // Window points are taken once, so the path stays put while the view scrolls under it.
    const QPointF start = inWindow(view, from);
    const QPointF end = inWindow(view, to);
    sendMouse(window, QEvent::MouseButtonPress, start);
    // Moves land at evenly spaced fractions of the path. Steps 6 from (0, 0) to (60, 0) gives x =
    // 10, 20, ..., 60. With zero steps the loop does not run, so no division by zero happens.
    for (int i = 1; i <= steps; ++i) {
        sendMouse(window, QEvent::MouseMove, start + (end - start) * (qreal(i) / steps));
    }
    sendMouse(window, QEvent::MouseButtonRelease, end);
    settle();
}

void pinch(platform::View* view, qreal scale, qreal degrees) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    const QPointF center = inWindow(view, view->bounds().center());
    // The radius is a quarter of the shorter side but at least 8. For bounds 100 x 60 it is 15,
    // and with scale 2 the last point lies 30 from the centre.
    const qreal radius =
        std::max<qreal>(8, std::min(view->bounds().width(), view->bounds().height()) / 4);
    const QPointF start = center + QPointF(radius, 0);
    const int steps = 8;
    sendMouse(window, QEvent::MouseButtonPress, start, Qt::AltModifier);
    QPointF last = start;
    for (int i = 1; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // The radius and the angle both grow linearly over the 8 steps, reaching radius * scale
        // and `degrees` at the last one.
        const qreal r = radius * (1 + (scale - 1) * t);
        const qreal a = degrees * t * M_PI / 180.0;
        last = center + QPointF(r * std::cos(a), r * std::sin(a));
        sendMouse(window, QEvent::MouseMove, last, Qt::AltModifier);
    }
    sendMouse(window, QEvent::MouseButtonRelease, last, Qt::AltModifier);
    settle();
}

void turnWheel(platform::View* view, const QPointF& pointInView, qreal notches,
               Qt::KeyboardModifiers modifiers, WheelAxis axis) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    const QPointF at = inWindow(view, pointInView) * window->scale();
    // 120 units make one notch, so 0.5 notches gives 60. The pixel delta stays empty, and this
    // helper does not settle.
    const int units = int(std::lround(notches * 120));
    const QPoint delta = axis == WheelAxis::Vertical ? QPoint(0, units) : QPoint(units, 0);
    QWheelEvent event(at, window->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->viewport(), &event);
}

void touchpadGesture(platform::View* view, const QPointF& pointInView, Qt::NativeGestureType type,
                     qreal value) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    const QPointF at = inWindow(view, pointInView) * window->scale();
    // Two fingers are reported, and the same point is used as both position and scene position.
    // This helper does not settle.
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              window->viewport()->mapToGlobal(at), value, QPointF());
    QApplication::sendEvent(window->viewport(), &event);
}

void releaseKey(platform::View* view, Qt::Key key) {
    if (platform::Window* window = windowOf(view)) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
        // Sent to the window, not its viewport, and with no matching press.
        QApplication::sendEvent(window, &event);
        settle();
    }
}

// The order follows Qt's double click: press, release, the double-click press, then release. A
// positive pause runs the event loop through qWait before the second press.
void doubleClick(platform::View* view, const QPointF& pointInView, int pauseMs) {
    platform::Window* window = windowOf(view);
    if (!window) {
        return;
    }
    const QPointF at = inWindow(view, pointInView);
    click(window, at);
    if (pauseMs > 0) {
        QTest::qWait(pauseMs);
    }
    sendMouse(window, QEvent::MouseButtonDblClick, at);
    sendMouse(window, QEvent::MouseButtonRelease, at);
    settle();
}

// Preorder, so a view comes before its subviews. A null root gives an empty list.
QList<platform::View*> findViews(platform::View* root,
                                 const std::function<bool(platform::View*)>& match) {
    QList<platform::View*> found;
    if (!root) {
        return found;
    }
    if (match(root)) {
        found.append(root);
    }
    for (platform::View* child : root->subviews()) {
        found.append(findViews(child, match));
    }
    return found;
}

// Any hidden or fully transparent ancestor makes the result false. A null view gives false because
// the loop never runs.
bool isShown(const platform::View* view) {
    for (const platform::View* v = view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0) {
            return false;
        }
    }
    return view != nullptr;
}

platform::View* findViewWithText(platform::View* root, const QString& text) {
    const auto views = findViews(
        root, [&text](platform::View* v) { return v->displayedText() == text && isShown(v); });
    // The first match in preorder, so an outer view wins over a nested one with the same text.
    return views.isEmpty() ? nullptr : views.first();
}

}  // namespace testsupport
