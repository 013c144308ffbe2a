/*
 * Runs the face-lift push on two PushWarp slots: touches drive slot 0 on the preview and record
 * each step, and dealWithBigImage replays that record on slot 1 at full size. A touch-down starts
 * a push and shows the loupe, each move records and applies one step, and any way the fingers
 * leave ends the push: it commits slot 0 and appends a separator to the record.
 */
#include "factory/beauty/FacFaceLiftView.h"

#include "platform/core/UserDefaults.h"
#include "shell/widgets/PubLoadingView.h"

using platform::UserDefaults;

void FacFaceLiftView::reloadData() {
    PushWarp& preview = m_slots[0];
    // Committing first ends any half-done push on the old buffers before they are reloaded.
    preview.commit();
    const QImage shown = shownImage();
    // If loading fails, the earlier width and height stay, and the move handler uses that width to
    // convert points.
    if (preview.buffers().load(shown)) {
        m_srcImageWidth[0] = preview.buffers().width();
        m_srcImageHeight[0] = preview.buffers().height();
    }
    setBackgroundColor(Qt::transparent);
    prepareLoupeAndRing(kRingSide, kRingRadius);
    switchOperationType(kWarp);
    // Clearing the record keeps the replay to the steps made on this preview.
    m_pointsArray.clear();
}

void FacFaceLiftView::warpImageDataNextPositionRadiance(WarpPoint last, WarpPoint current,
                                                        int radius) {
    m_slots[0].warpImageDataNextPositionRadiance(last, current, radius);
}

void FacFaceLiftView::warpSrcImageDataNextPositionRadiance(WarpPoint last, WarpPoint current,
                                                           int radius) {
    m_slots[1].warpImageDataNextPositionRadiance(last, current, radius);
}

void FacFaceLiftView::oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                   const TapTouchEvent& event) {
    if (operationType() != kWarp || touches.isEmpty()) {
        FacWarpView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    // Two fingers zoom rather than push: the push a first finger began ends with its loupe, and
    // none starts.
    if (event.viewTouches.size() > 1 || gesture().touchCount() > 1) {
        // A second finger joining mid-push ends the push first, so its loupe does not stay up
        // during the zoom.
        if (m_pushing) {
            endPush();
        }
        FacWarpView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    const QPointF point = touches.first().location;
    m_pushing = true;
    showLoupeAt(point);
    if (TapDetectingViewDelegate* d = delegate()) {
        d->tapDetectingViewGotImageChanged(this, point);
    }
}

void FacFaceLiftView::oneFingerMoveWithEvent(const TapTouchList& touches,
                                             const TapTouchEvent& event) {
    if (operationType() != kWarp || touches.isEmpty() || !tapSubview()) {
        FacWarpView::oneFingerMoveWithEvent(touches, event);
        return;
    }
    // The push radius in preview pixels whatever the zoom: the ring's diameter on screen.
    const float radius = 2 * fingerCircle()->fingerRadius();
    const QPointF point = touches.first().location;
    const QPointF previous = gesture().lastPoint();
    magnifyAround(point);
    fingerCircle()->setTouchPoint(point);
    // The scale comes from the preview width; a scale of zero or less, as before any load, records
    // and applies nothing.
    const float s = pointsPerPixel(m_srcImageWidth[0]);
    if (s > 0) {
        const WarpPoint last = imagePoint(previous, s);
        const WarpPoint current = imagePoint(point, s);
        // The step is recorded whether or not the preview applies it, so the replay gets the whole
        // stroke.
        m_pointsArray.append({last, current, radius});
        PushWarp& preview = m_slots[0];
        if (!preview.buffers().isEmpty() &&
            preview.step(last, current, radius, PushWarp::kStepLimit)) {
            showImage(preview.buffers().workImage());
        }
    }
    // The last point moves on even when no step was made, so the next step starts here and not at
    // an old point.
    gesture().setLastPoint(point);
}

void FacFaceLiftView::oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                                   const TapTouchEvent& event) {
    if (operationType() != kWarp) {
        FacWarpView::oneFingerTouchEndedWithEvent(touches, event);
        return;
    }
    endPush();
}

void FacFaceLiftView::touchesEnded(const platform::TouchList& touches) {
    FacWarpView::touchesEnded(touches);
    // Fingers lifted after a second one joined never reach the one-finger end.
    if (m_pushing && gesture().touchCount() == 0) {
        endPush();
    }
}

void FacFaceLiftView::touchesCancelled(const platform::TouchList& touches) {
    FacWarpView::touchesCancelled(touches);
    if (m_pushing) {
        endPush();
    }
}

void FacFaceLiftView::endPush() {
    m_pushing = false;
    fadeLoupe();
    m_slots[0].commit();
    // The separator marks where the stroke ended, so the replay does not join the next stroke to
    // this one.
    m_pointsArray.append(FaceLiftDrawPointDO::separator());
}

QImage FacFaceLiftView::dealWithBigImage(const QImage& image) {
    // The preview's buffers are not needed again.
    m_slots[0].buffers().clear();
    if (m_pointsArray.isEmpty()) {
        return image;
    }
    UserDefaults& defaults = UserDefaults::standard();
    const QImage pushed = m_slots[1].replay(
        image, m_pointsArray, m_srcImageWidth[0], [&defaults](int index, int count) {
            // The maximum is written once, on the first step; the current index is written on
            // every step.
            if (index == 0) {
                defaults.setFloatForKey(float(count),
                                        QString(PubLoadingView::kProgressMaxValueKey));
            }
            defaults.setFloatForKey(float(index), QString(PubLoadingView::kProgressCurValueKey));
        });
    // The size of the full-size rendition is recorded from slot 1 after the replay.
    m_srcImageWidth[1] = m_slots[1].buffers().width();
    m_srcImageHeight[1] = m_slots[1].buffers().height();
    return pushed;
}
