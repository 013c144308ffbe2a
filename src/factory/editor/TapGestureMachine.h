// TapGestureMachine: the gesture rules of the editor's canvases, apart from any view. It is fed
// the touches of one view (in that view's coordinates) with the time of each event, keeps the
// gesture's flags and tells its host which hook to run: touch began, one- or two-finger move,
// single, double or two-finger tap, one-finger touch ended.
//
// A single tap is reported 0.35 s after its finger lifted, unless another touch comes down first
// (so a double tap reports no single tap). The host asks when that is due (singleTapDueAt) and
// calls advanceTo with the clock; tests drive the clock by hand.
//
// A cancelled touch (an alert or overlay took the touches) ends the whole gesture as if every
// finger had lifted: the flags are reset, no tap is reported, a pending single tap is dropped,
// and later events of the gesture's other fingers are ignored.
//
// The base behaviours (pan, pinch, double-tap zoom) are here too, so that a canvas's default
// hooks and a test host share them; they move the picture through the host's zoom hook.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

struct TapTouch {
    int id = 0;
    QPointF location;          // in the canvas's coordinates
    QPointF previousLocation;  // where the touch was at its previous event
    int tapCount = 1;
};
using TapTouchList = QList<TapTouch>;

// What the phone's touch event says about the canvas: every touch on it during this event, the
// changed ones and the resting ones, in the order they came down.
struct TapTouchEvent {
    TapTouchList viewTouches;
};

class TapGestureMachine {
public:
    static constexpr double kSingleTapDelaySeconds = 0.35;
    static constexpr double kDoubleTapZoom = 1.5;
    // The picture never shrinks to a size whose both sides are this small or smaller.
    static constexpr double kMinimumSide = 100;

    class Host {
    public:
        virtual ~Host() = default;
        virtual void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                  const TapTouchEvent& event) = 0;
        virtual void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                                  const TapTouchEvent& event) = 0;
        virtual void oneFingerMoveWithEvent(const TapTouchList& touches,
                                            const TapTouchEvent& event) = 0;
        virtual void twoFingersMoveWithEvent(const TapTouchList& touches,
                                             const TapTouchEvent& event) = 0;
        virtual void handleSingleTap() = 0;
        virtual void handleDoubleTap() = 0;
        virtual void handleTwoFingerTap() = 0;
        // Moves and scales the picture so the point under currentMiddlePoint lands under
        // `middlePoint`, `times` as large.
        virtual void zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint,
                                                         double times) = 0;
    };

    explicit TapGestureMachine(Host& host) : m_host(host) {}
    TapGestureMachine(const TapGestureMachine&) = delete;
    TapGestureMachine& operator=(const TapGestureMachine&) = delete;

    // The touches of one event; `now` in seconds on the host's clock.
    void touchesBegan(const TapTouchList& touches);
    void touchesMoved(const TapTouchList& touches);
    void touchesEnded(const TapTouchList& touches, double now);
    void touchesCancelled(const TapTouchList& touches);
    // Reports the pending single tap when it is due at `now`.
    void advanceTo(double now);
    std::optional<double> singleTapDueAt() const { return m_singleTapDue; }
    int touchCount() const { return int(m_touches.size()); }

    // The base behaviours of the hooks.
    void panWithTouches(const TapTouchList& touches);
    void pinchWithEvent(const TapTouchEvent& event);
    // Sets currentMiddlePoint to tapLocation, then zooms 1.5 times about it.
    void zoomAboutTapLocation();
    // The picture frame after zooming and moving; `frame` itself when both new sides would be
    // kMinimumSide or less.
    static QRectF zoomedFrame(const QRectF& frame, const QPointF& middlePoint,
                              const QPointF& previousMiddlePoint, double times);

    // The gesture's state, as the canvases read and change it.
    QPointF tapLocation() const { return m_tapLocation; }
    void setTapLocation(const QPointF& point) { m_tapLocation = point; }
    bool multipleTouches() const { return m_multipleTouches; }
    bool twoFingerTapIsPossible() const { return m_twoFingerTapIsPossible; }
    bool isMoving() const { return m_isMoving; }
    void setIsMoving(bool moving) { m_isMoving = moving; }
    double currentDistance() const { return m_currentDistance; }
    void setCurrentDistance(double distance) { m_currentDistance = distance; }
    QPointF currentMiddlePoint() const { return m_currentMiddlePoint; }
    void setCurrentMiddlePoint(const QPointF& point) { m_currentMiddlePoint = point; }
    bool twoFingerTouchStart() const { return m_twoFingerTouchStart; }
    void setTwoFingerTouchStart(bool start) { m_twoFingerTouchStart = start; }
    bool oneFingerTouchStart() const { return m_oneFingerTouchStart; }
    void setOneFingerTouchStart(bool start) { m_oneFingerTouchStart = start; }
    // For the canvases: the base only clears mouseSwiped and sets lastPoint when one finger
    // comes down.
    int mouseMoved() const { return m_mouseMoved; }
    void setMouseMoved(int moved) { m_mouseMoved = moved; }
    bool mouseSwiped() const { return m_mouseSwiped; }
    void setMouseSwiped(bool swiped) { m_mouseSwiped = swiped; }
    QPointF lastPoint() const { return m_lastPoint; }
    void setLastPoint(const QPointF& point) { m_lastPoint = point; }

private:
    TapTouchEvent eventWith(const TapTouchList& changed);
    void endGesture();

    Host& m_host;
    TapTouchList m_touches;  // on the canvas now, in the order they came down
    std::optional<double> m_singleTapDue;

    QPointF m_tapLocation;
    bool m_multipleTouches = false;
    bool m_twoFingerTapIsPossible = true;
    bool m_isMoving = false;
    double m_currentDistance = 0;
    QPointF m_currentMiddlePoint;
    bool m_twoFingerTouchStart = true;
    bool m_oneFingerTouchStart = true;
    int m_mouseMoved = 0;
    bool m_mouseSwiped = false;
    QPointF m_lastPoint;
};

// ((x1 + x2) / 2, (y1 + y2) / 2).
QPointF midpointBetweenPoints(const QPointF& a, const QPointF& b);
