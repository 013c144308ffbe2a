// TapDetectingView: the base of the editor's canvases. It holds the picture being worked on
// (tapSubview) and turns the platform's touches into the gesture machine's hooks: by default a
// one-finger pan moves the picture, a two-finger pinch scales and moves it, a double tap zooms it
// 1.5 times about the tap, and single, double and two-finger taps go to the delegate.
//
// Canvases override the hooks to paint, warp or drag instead; the gesture's state (tap location,
// middle point, start flags) is the machine's, reached through gesture(). The pending single tap
// runs from a timer on this view's clock. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/editor/TapGestureMachine.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
}

class TapDetectingView : public platform::View, public TapGestureMachine::Host {
    Q_OBJECT
public:
    static constexpr double kDoubleTapZoomSeconds = 0.2;

    explicit TapDetectingView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~TapDetectingView() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    TapDetectingViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TapDetectingViewDelegate* delegate) { m_delegate.reset(delegate); }

    // The picture view, owned by this view. The setter removes and deletes the old one and does
    // not place the new one: the canvas adds it where it belongs.
    platform::ImageView* tapSubview() const { return m_tapSubview; }
    void setTapSubview(platform::ImageView* tapSubview);

    TapGestureMachine& gesture() { return m_gesture; }
    const TapGestureMachine& gesture() const { return m_gesture; }

    static double distanceBetweenPointAndPoint(const QPointF& a, const QPointF& b);

    // Hooks (TapGestureMachine::Host). The began and ended hooks do nothing here.
    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override {}
    void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override {}
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void twoFingersMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void handleSingleTap() override;
    void handleDoubleTap() override;
    void handleTwoFingerTap() override;
    void zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint, double times) override;
    virtual void reloadData() {}

    // Platform touches, handed to the gesture machine in this view's coordinates.
    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;

private:
    TapTouchList tapTouches(const platform::TouchList& touches) const;
    double now() const;
    void followSingleTapDue();

    platform::DelegatePointer<TapDetectingViewDelegate> m_delegate;
    QPointer<platform::ImageView> m_tapSubview;
    TapGestureMachine m_gesture{*this};
    QElapsedTimer m_clock;
    QTimer m_singleTapTimer;
};
