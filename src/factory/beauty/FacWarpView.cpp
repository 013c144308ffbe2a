/*
 * Implements what the warp canvases share: reading and replacing the photo view's picture,
 * building the loupe and finger ring, switching between zoom and warp modes, animating the ring
 * and loupe, and converting canvas points to picture pixels. Subclasses call prepareLoupeAndRing
 * when they reload, then drive magnifyAround, showLoupeAt and fadeLoupe from their touch handlers.
 */
#include "factory/beauty/FacWarpView.h"

#include "factory/editor/FacImageView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

using platform::Animation;
using platform::ImageView;

FacWarpView::FacWarpView(const QRectF& frame, QObject* parent) : TapDetectingView(frame, parent) {}

// A FacImageView is read through its own image(), any other photo view through ImageView's; with
// no photo view the result is a null image.
QImage FacWarpView::shownImage() const {
    ImageView* view = tapSubview();
    if (auto* photoView = qobject_cast<FacImageView*>(view)) {
        return photoView->image();
    }
    return view ? view->image() : QImage();
}

void FacWarpView::showImage(const QImage& image) {
    ImageView* view = tapSubview();
    if (auto* photoView = qobject_cast<FacImageView*>(view)) {
        photoView->setImage(image);
    } else if (view) {
        view->setImage(image);
    }
}

void FacWarpView::prepareLoupeAndRing(qreal ringSide, float ringRadius) {
    if (!m_magnifierView) {
        m_magnifierView = new MagnifierView;
        m_magnifierView->setViewToMagnify(this);
    }
    // Again on every reload, which brings the loupe to the front.
    addSubview(m_magnifierView);
    bringSubviewToFront(m_magnifierView);
    m_magnifierView->setAlpha(0);
    // The ring is made only once, so later reloads keep whatever radius the slider has set since,
    // rather than ringRadius.
    if (!m_fingerCircle) {
        m_fingerCircle =
            new FingerCircleView(QRectF(bounds().center(), QSizeF(ringSide, ringSide)));
        m_fingerCircle->setFingerRadius(ringRadius);
        addSubview(m_fingerCircle);
    }
    if (ImageView* photo = tapSubview()) {
        m_fingerCircle->setTouchPoint(photo->frame().center());
    }
}

void FacWarpView::switchOperationType(int type) {
    m_operationType = type;
    if (type == kZoom) {
        showFingerCircle(false);
    } else if (type == kWarp) {
        showFingerCircle(true);
    }
}

void FacWarpView::setFingerRadius(float radius) {
    if (m_fingerCircle) {
        m_fingerCircle->setFingerRadius(radius);
    }
}

void FacWarpView::showFingerCircle(bool show) {
    if (!m_fingerCircle) {
        return;
    }
    m_fingerCircle->setHidden(!show);
    if (!show) {
        return;
    }
    // Growing to 1.2 and shrinking back are two 0.15-second animations, so the ring pulses for 0.3
    // seconds; the completion starts the shrink only if the canvas still exists.
    const QPointer<FacWarpView> self(this);
    FingerCircleView* ring = m_fingerCircle;
    Animation::animate(
        kGrowSeconds,
        [ring] { ring->setViewTransform(QTransform::fromScale(kGrowScale, kGrowScale)); },
        [self](bool) {
            if (self) {
                self->growAnimationDidStop();
            }
        });
}

void FacWarpView::growAnimationDidStop() {
    if (FingerCircleView* ring = m_fingerCircle) {
        Animation::animate(kGrowSeconds, [ring] { ring->setViewTransform(QTransform()); });
    }
}

void FacWarpView::hideMagnifierView() {
    if (m_magnifierView) {
        m_magnifierView->setAlpha(0);
    }
}

// In warp mode a double tap is dropped, so two quick pushes don't also zoom the photo.
void FacWarpView::handleDoubleTap() {
    if (m_operationType != kWarp) {
        TapDetectingView::handleDoubleTap();
    }
}

// Example: a ring radius of 40 at (100, 200) gives the loupe the square (60, 160, 80, 80). Without
// a loupe or a ring nothing happens.
void FacWarpView::magnifyAround(const QPointF& point) {
    if (!m_magnifierView || !m_fingerCircle) {
        return;
    }
    const qreal r = m_fingerCircle->fingerRadius();
    m_magnifierView->setTouchRect(QRectF(point.x() - r, point.y() - r, 2 * r, 2 * r));
    m_magnifierView->setNeedsDisplay();
}

void FacWarpView::showLoupeAt(const QPointF& point) {
    magnifyAround(point);
    MagnifierView* loupe = m_magnifierView;
    FingerCircleView* ring = m_fingerCircle;
    if (!loupe || !ring) {
        return;
    }
    // The ring's move is inside the fade animation, so ring and loupe arrive together over 0.2
    // seconds.
    Animation::animate(kLoupeFadeSeconds, [loupe, ring, point] {
        loupe->setAlpha(1);
        ring->setTouchPoint(point);
    });
}

void FacWarpView::fadeLoupe() {
    if (MagnifierView* loupe = m_magnifierView) {
        Animation::animate(kLoupeFadeSeconds, [loupe] { loupe->setAlpha(0); });
    }
}

// Example: a photo view 320 points wide showing a 640-pixel picture gives 0.5; dividing view
// points by it yields pixels.
float FacWarpView::pointsPerPixel(float pixelWidth) const {
    const ImageView* photo = tapSubview();
    return photo && pixelWidth > 0 ? float(photo->frame().width()) / pixelWidth : 0.0f;
}

WarpPoint FacWarpView::imagePoint(const QPointF& canvasPoint, float pointsPerPixel) const {
    // The point goes into the photo view's own coordinates first, so panning and zooming are
    // accounted for; callers pass a nonzero pointsPerPixel.
    const QPointF inPhoto = convertPointToView(canvasPoint, tapSubview());
    return {float(inPhoto.x()) / pointsPerPixel, float(inPhoto.y()) / pointsPerPixel};
}
