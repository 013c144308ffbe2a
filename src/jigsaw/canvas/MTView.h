// MTView: a view that moves, scales and turns its transform view under the user's fingers.
//
// One finger drags; two or more drag, pinch and turn at once so that the points under the first
// two fingers (lowest touch ids) stay under them (transformForTouchTracks). The view keeps each
// tracked finger's start point, in the transform view's superview, and the transform as it
// stood when the set of tracked fingers last changed (`originalTransform`); adding or lifting a
// finger bakes the gesture so far, so control passes on without a jump. A cancelled touch is an
// ended one.
//
// The delegate hears, per phase, the touches this view handled and those it did not; a touch is
// handled when it is tracked already or, on began, when respondsToTouch answers true (always, in
// this class) and `bProcess` is on. With `bProcess` off new touches that would be handled are
// dropped. The transform view is this view or one of its subviews (not owned through this link).
// Main thread only.
#pragma once

#include <QHash>
#include <QPointer>
#include <QTransform>

#include <map>

#include "jigsaw/canvas/MTViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

class MTView : public platform::View {
    Q_OBJECT
public:
    explicit MTView(const QRectF& frame = {}, QObject* parent = nullptr);

    QTransform originalTransform() const { return m_originalTransform; }
    void setOriginalTransform(const QTransform& transform) { m_originalTransform = transform; }
    // Tracked touch id -> start point in the transform view's superview.
    const std::map<int, QPointF>& pAllTouchsMap() const { return m_startPoints; }
    platform::View* transformView() const { return m_transformView.data(); }
    // Takes the new view's current transform as `originalTransform`; the same view again does
    // nothing.
    void setTransformView(platform::View* view);
    MTViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(MTViewDelegate* delegate) { m_delegate.reset(delegate); }
    bool bProcess() const { return m_bProcess; }
    void setBProcess(bool process) { m_bProcess = process; }

    virtual bool respondsToTouch(const platform::Touch& touch) const;
    void splitTouchesCheckRespondedContainedTouchesUnContainedTouches(
        const platform::TouchList& touches, bool checkResponded,
        platform::TouchList& containedTouches, platform::TouchList& unContainedTouches) const;
    // The transform of the gesture since the tracked set last changed.
    QTransform transformForTouch() const;
    // Applies the gesture so far to the transform view and keeps the result as the original.
    void updateOriginalTransform();
    void cacheTouches(const platform::TouchList& touches);
    void updateTouches();
    void removeTouches(const platform::TouchList& touches);

    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;

protected:
    void loadData();

private:
    QPointF locationOf(const platform::Touch& touch) const;
    void noteLatest(const platform::TouchList& touches);

    QTransform m_originalTransform;
    std::map<int, QPointF> m_startPoints;
    QHash<int, platform::Touch> m_latest;  // the newest state of every tracked touch
    QPointer<platform::View> m_transformView;
    platform::DelegatePointer<MTViewDelegate> m_delegate;
    bool m_bProcess = true;
};
