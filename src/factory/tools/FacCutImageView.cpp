/*
 * Puts the crop frame over the picture view and keeps the two in step. reloadData creates the
 * frame view once, records the opening picture and its place, and opens the frame on that picture.
 * cutImage replaces the shown picture with the frame's cut and then rebuilds the frame over it.
 * Zooms and moves update the frame's picture rectangle, so a later cut maps to the pixels now on
 * screen. While the frame is fully shown, one-finger touches go to it; otherwise they go to
 * TapDetectingView.
 */
#include "factory/tools/FacCutImageView.h"

#include "factory/editor/FacImageView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

using platform::Animation;
using platform::ImageView;

namespace {

// Duration of the frame view's fade in and out, in seconds.
constexpr double kMaskFadeSeconds = 0.3;

}  // namespace

FacCutImageView::FacCutImageView(const QRectF& frame, QObject* parent)
    : TapDetectingView(frame, parent) {}

// A FacImageView is read through its own image(); any other picture view is read through
// ImageView's. With no picture view, the result is a null image.
QImage FacCutImageView::shownImage() const {
    ImageView* view = tapSubview();
    if (auto* photoView = qobject_cast<FacImageView*>(view)) {
        return photoView->image();
    }
    return view ? view->image() : QImage();
}

void FacCutImageView::showImage(const QImage& image) {
    ImageView* view = tapSubview();
    if (auto* photoView = qobject_cast<FacImageView*>(view)) {
        photoView->setImage(image);
    } else if (view) {
        view->setImage(image);
    }
}

// The frame turns screen points into picture pixels with the picture view's frame and the shown
// image's size, so both are set together. Without a frame view or picture view, nothing changes.
void FacCutImageView::matchFrameToPicture() {
    if (!m_frameView || !tapSubview()) {
        return;
    }
    FacCutImageViewFrame& frame = m_frameView->clipFrame();
    frame.setBackGroundRect(tapSubview()->frame());
    frame.setBackGroundImageSize(shownImage().size());
}

void FacCutImageView::reloadData() {
    if (!m_frameView) {
        // The frame view is created only once, at the canvas bounds of that moment, so a later
        // reload does not stack a second frame.
        m_frameView = new FacCutFrameView(bounds());
        addSubview(m_frameView);
    }
    m_srcImage = shownImage();
    m_srcSubViewRect = tapSubview() ? tapSubview()->frame() : QRectF();
    // Runs before initialize, because initialize keeps the opening frame inside the picture
    // rectangle set here.
    matchFrameToPicture();
    // The frame was laid out before it knew the picture; it opens on it.
    m_frameView->clipFrame().initialize();
    m_frameView->setNeedsDisplay();
}

// The picture comes back before the frame is matched, so the frame reads the opening picture's
// size and place.
void FacCutImageView::reset() {
    if (ImageView* view = tapSubview()) {
        showImage(m_srcImage);
        view->setFrame(m_srcSubViewRect);
    }
    matchFrameToPicture();
    if (m_frameView) {
        m_frameView->clipFrame().initialize();
        m_frameView->setNeedsDisplay();
    }
}

bool FacCutImageView::cutImage() {
    ImageView* view = tapSubview();
    if (!m_frameView || !view) {
        return false;
    }
    FacCutImageViewFrame& frame = m_frameView->clipFrame();
    const QImage picture = shownImage();
    // A null cut, meaning the frame holds no pixel of the picture or no bitmap could be made,
    // returns here before anything changes.
    const QImage cut = frame.ClipImage(picture);
    if (cut.isNull()) {
        return false;
    }
    // The trimmed cut's size in view points, equal to its pixel count divided by the pixels per
    // point of the old picture. For example, 160 pixels at 2 pixels per point gives 80 points, so
    // the cut keeps its on-screen scale.
    const QSizeF shown = frame.getCurrentBounds(picture);
    const QPointF middle = bounds().center();
    view->setFrame(QRectF(middle - QPointF(shown.width() / 2, shown.height() / 2), shown));
    showImage(cut);

    // The frame starts afresh, covering the new picture exactly.
    frame.setBackGroundRect(view->frame());
    frame.initialize();
    // Covers the new picture exactly, at the canvas centre where the picture view was just placed.
    frame.initClipPointsBsize(QPointF(bounds().width() / 2, bounds().height() / 2), shown);
    frame.setBackGroundRect(view->frame());
    frame.setBackGroundImageSize(cut.size());
    m_frameView->setNeedsDisplay();
    return true;
}

bool FacCutImageView::canCutImage() const {
    const QImage picture = shownImage();
    // A null picture has width 0, so it cannot be cut.
    return picture.width() >= kLeastCutSide && picture.height() >= kLeastCutSide;
}

void FacCutImageView::setClipFrameType(int type) {
    if (m_frameView) {
        m_frameView->clipFrame().setClipFrameType(type);
        m_frameView->setNeedsDisplay();
    }
}

void FacCutImageView::resetClipPointsWithProportion(int index) {
    if (m_frameView) {
        m_frameView->clipFrame().resetClipPointsWithProportion(index);
        m_frameView->setNeedsDisplay();
    }
}

void FacCutImageView::setShowGrid(bool show) {
    if (m_frameView) {
        m_frameView->clipFrame().setShowGrid(show);
        m_frameView->setNeedsDisplay();
    }
}

void FacCutImageView::showFrameMaskView() {
    if (FacCutFrameView* frame = m_frameView) {
        // The fade changes only alpha. frameShown requires alpha to be exactly 1, so touches reach
        // the frame only when it is fully shown.
        Animation::animate(kMaskFadeSeconds, [frame] { frame->setAlpha(1); });
    }
}

void FacCutImageView::hideFrameMaskView() {
    if (FacCutFrameView* frame = m_frameView) {
        Animation::animate(kMaskFadeSeconds, [frame] { frame->setAlpha(0); });
    }
}

bool FacCutImageView::frameShown() const {
    // Alpha 0, or any value short of exactly 1, sends one-finger touches to TapDetectingView
    // instead of the frame.
    return m_frameView && m_frameView->alpha() == 1.0;
}

void FacCutImageView::oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                   const TapTouchEvent& event) {
    // An empty touch list falls through to the base class, because the frame needs a location.
    if (frameShown() && !touches.isEmpty()) {
        m_frameView->clipFrame().touchBegan(touches.first().location);
        m_frameView->setNeedsDisplay();
        return;
    }
    TapDetectingView::oneFingerTouchBeganWithEvent(touches, event);
}

void FacCutImageView::oneFingerMoveWithEvent(const TapTouchList& touches,
                                             const TapTouchEvent& event) {
    if (frameShown() && !touches.isEmpty()) {
        m_frameView->clipFrame().touchMoved(touches.first().location);
        m_frameView->setNeedsDisplay();
        return;
    }
    TapDetectingView::oneFingerMoveWithEvent(touches, event);
}

void FacCutImageView::oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                                   const TapTouchEvent& event) {
    // The drag ends even with no touches listed, so the frame never stays in a drag state.
    if (frameShown()) {
        m_frameView->clipFrame().touchEnded();
        m_frameView->setNeedsDisplay();
        return;
    }
    TapDetectingView::oneFingerTouchEndedWithEvent(touches, event);
}

void FacCutImageView::twoFingersMoveWithEvent(const TapTouchList& touches,
                                              const TapTouchEvent& event) {
    // The pinch moves the picture through zoomAndMoveWithMiddlePointWithTimes, which keeps the
    // frame's picture rectangle in step.
    TapDetectingView::twoFingersMoveWithEvent(touches, event);
}

void FacCutImageView::zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint,
                                                          double times) {
    TapDetectingView::zoomAndMoveWithMiddlePointWithTimes(middlePoint, times);
    // Also after a double-tap zoom: the frame must always map to the pixels shown under it.
    if (m_frameView && tapSubview()) {
        // Runs after the base class has moved the picture view, so the frame's rectangle is the
        // new one.
        m_frameView->clipFrame().setBackGroundRect(tapSubview()->frame());
        m_frameView->setNeedsDisplay();
    }
}
