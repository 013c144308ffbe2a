/*
 * Implements the eye-zoom canvas: reloadData copies the shown picture into the warp buffers and
 * readies ring and loupe in warp mode; a touch begin shows them, a move makes them follow the
 * finger, and a lift converts the lift point and ring radius to picture pixels, bulges the work
 * buffer, commits it and shows the result. Outside warp mode, touches go to the base.
 */
#include "factory/beauty/FacZoomEyeView.h"

#include "platform/ui/ImageView.h"

void FacZoomEyeView::reloadData() {
    m_buffers.load(shownImage());
    prepareLoupeAndRing(kRingSide, kRingRadius);
    switchOperationType(kWarp);
    if (platform::ImageView* photo = tapSubview()) {
        magnifyAround(photo->frame().center());
    }
}

void FacZoomEyeView::warpImageDataRadiance(WarpPoint centre, int radius) {
    PixelRows work = m_buffers.work();
    // The bulge reads the committed picture and writes into the work rows, so each call starts
    // from the last commit.
    m_buffers.touch(WarpKernels::bulgeStep(m_buffers.committed(), work, centre, radius));
}

void FacZoomEyeView::oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                  const TapTouchEvent& event) {
    if (operationType() != kWarp || touches.isEmpty()) {
        FacWarpView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    const QPointF point = touches.first().location;
    fingerCircle()->setHidden(false);
    showLoupeAt(point);
    if (TapDetectingViewDelegate* d = delegate()) {
        d->tapDetectingViewGotImageChanged(this, point);
    }
}

void FacZoomEyeView::oneFingerMoveWithEvent(const TapTouchList& touches,
                                            const TapTouchEvent& event) {
    if (operationType() != kWarp || touches.isEmpty()) {
        FacWarpView::oneFingerMoveWithEvent(touches, event);
        return;
    }
    const QPointF point = touches.first().location;
    magnifyAround(point);
    fingerCircle()->setHidden(false);
    fingerCircle()->setTouchPoint(point);
}

void FacZoomEyeView::oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                                  const TapTouchEvent& event) {
    if (operationType() != kWarp) {
        FacWarpView::oneFingerTouchEndedWithEvent(touches, event);
        return;
    }
    fadeLoupe();
    // Example: a 320-point photo view of a 640-pixel picture gives s = 0.5, so a 40-point ring
    // becomes an 80-pixel radius. With no photo view or no picture nothing is warped.
    const float s = pointsPerPixel(m_buffers.width());
    if (s > 0 && !m_buffers.isEmpty()) {
        const QPointF lift = gesture().tapLocation();
        // The ring's radius in picture pixels.
        const int radius = int(fingerCircle()->fingerRadius() / s);
        warpImageDataRadiance(imagePoint(lift, s), radius);
        const QImage bulged = m_buffers.workImage();
        m_buffers.commit();
        gesture().setLastPoint(lift);
        showImage(bulged);
    }
}
