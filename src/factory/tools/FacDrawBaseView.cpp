/*
 * Keeps the brush canvas's paint layer in two bitmaps, one at the photo's pixel size and one at
 * two thirds of it, with a back image view aligned under the picture view. initBackImage creates
 * the bitmaps and the back view when absent and fills the layer. Each finger move clears a line
 * from the last point into both bitmaps and shows the small one; lifting the finger shows the full
 * one. switchOperationType bakes the current back image under the layer before replacing it, and
 * in zoom mode every touch is forwarded to TapDetectingView for panning and zooming.
 */
#include "factory/tools/FacDrawBaseView.h"

#include <QPainter>

#include "factory/editor/FacImageView.h"
#include "factory/tools/BrushBlendMode.h"
#include "factory/tools/FingerCircleView.h"
#include "platform/ui/ImageView.h"
#include "shell/image/ImageData.h"

using platform::ImageView;

FacDrawBaseView::FacDrawBaseView(const QRectF& frame, QObject* parent)
    : TapDetectingView(frame, parent) {
    // The circle's top-left corner is placed at the centre of the bounds; showFingerCircle later
    // sets its touch point to the centre.
    m_fingerCircle = new FingerCircleView(
        QRectF(bounds().center(), QSizeF(FingerCircleView::kSide, FingerCircleView::kSide)));
    addSubview(m_fingerCircle);
}

FacDrawBaseView::~FacDrawBaseView() = default;

QImage FacDrawBaseView::shownImage() const {
    ImageView* view = tapSubview();
    // When the picture view is a FacImageView, the call goes through that class's own image
    // accessor.
    if (auto* photoView = qobject_cast<FacImageView*>(view)) {
        return photoView->image();
    }
    return view ? view->image() : QImage();
}

void FacDrawBaseView::showImage(const QImage& image) {
    ImageView* view = tapSubview();
    if (auto* photoView = qobject_cast<FacImageView*>(view)) {
        photoView->setImage(image);
    } else if (view) {
        view->setImage(image);
    }
}

void FacDrawBaseView::reloadData() {
    initBackImage();
}

void FacDrawBaseView::initBackImage() {
    // All sizes come from the source photo, so setSrcImage must be called before the first reload.
    const int width = m_srcImage.width();
    const int height = m_srcImage.height();
    if (m_drawingContext.isNull()) {
        m_drawingContext = MyCreateBitmapContext(width, height);
    }
    if (m_smallContext.isNull()) {
        // The small bitmap is two thirds of the photo, truncated to whole pixels: 900 by 600 gives
        // 600 by 400, and 100 by 100 gives 66 by 66.
        m_smallSize = QSizeF(float(2.0 * width / 3.0), float(2.0 * height / 3.0));
        m_smallContext = MyCreateBitmapContext(int(m_smallSize.width()), int(m_smallSize.height()));
    }
    // The back view is created once, with the picture view's frame. The picture view and the
    // finger circle are then brought to the front so the back view lies under both.
    if (!m_backView && tapSubview()) {
        m_backView = new ImageView(tapSubview()->frame());
        addSubview(m_backView);
        bringSubviewToFront(tapSubview());
        bringSubviewToFront(m_fingerCircle);
    }
    copySourceImageToDraw();
}

void FacDrawBaseView::fillLayerWith(const QImage& image) {
    if (!m_drawingContext.isNull()) {
        // Copy mode replaces every pixel. copy() then takes a detached snapshot, so strokes drawn
        // into the bitmap later do not change m_drawImage.
        BrushBlendMode::drawImage(m_drawingContext, QRectF(m_drawingContext.rect()), image,
                                  BrushBlendMode::kCopy);
        m_drawImage = m_drawingContext.copy();
    }
    if (!m_smallContext.isNull()) {
        BrushBlendMode::drawImage(m_smallContext, QRectF(QPointF(0, 0), m_smallSize), image,
                                  BrushBlendMode::kCopy);
        m_smallImage = m_smallContext.copy();
    }
}

void FacDrawBaseView::copySourceImageToDraw() {
    fillLayerWith(m_srcImage);
}

void FacDrawBaseView::bakeBackImage() {
    const QImage back = m_backView ? m_backView->image() : QImage();
    if (!m_drawingContext.isNull()) {
        // Destination-over draws the back image only where the layer is transparent, so cleared
        // bands take on the back content while painted pixels stay. The full bitmap receives it at
        // its own size, and the small bitmap is scaled to m_smallSize.
        BrushBlendMode::drawImage(m_drawingContext, QRectF(QPointF(0, 0), QSizeF(back.size())),
                                  back, BrushBlendMode::kDestinationOver);
        m_drawImage = m_drawingContext.copy();
    }
    if (!m_smallContext.isNull()) {
        BrushBlendMode::drawImage(m_smallContext, QRectF(QPointF(0, 0), m_smallSize), back,
                                  BrushBlendMode::kDestinationOver);
        m_smallImage = m_smallContext.copy();
    }
}

void FacDrawBaseView::switchOperationType(int type) {
    m_operationType = type;
    // The zoom mode is stored but leaves the layer and the back image untouched.
    if (type != kPaint && type != kErase) {
        return;
    }
    // Baking must come before resetBackImage, while the back view still holds the old mode's
    // image, so that what was visible becomes part of the layer.
    bakeBackImage();
    showImage(m_drawImage);
    resetBackImage();
}

void FacDrawBaseView::resetBackImage() {
    if (!m_backView) {
        return;
    }
    if (m_operationType == kPaint) {
        QImage back = MyCreateBitmapContext(m_srcImage.width(), m_srcImage.height());
        if (back.isNull()) {
            return;
        }
        // The fill colour and the blend mode come from the data source; without one, the fill is
        // white and the mode is 0.
        back.fill(m_drawDataSource ? m_drawDataSource->drawingColorForView(this) : Qt::white);
        const int mode = m_drawDataSource ? m_drawDataSource->blendModelForView(this) : 0;
        BrushBlendMode::drawImage(back, QRectF(back.rect()), m_srcImage, mode);
        m_backView->setImage(back);
    } else if (m_operationType == kErase) {
        m_backView->setImage(m_srcImage);
    }
}

void FacDrawBaseView::drawWithContextPointZoomTimes(QImage& context, const QPointF& point,
                                                    double zoomTimes) {
    ImageView* picture = tapSubview();
    // The check rejects zero, negative and NaN scales.
    if (context.isNull() || !picture || !(zoomTimes > 0)) {
        return;
    }
    // Canvas points into the picture view's points, then into the bitmap's pixels.
    const QPointF origin = picture->frame().topLeft();
    // For example, with the picture at origin (10, 20), a scale of 0.5 and the finger at (110,
    // 70), the point lands at pixel (200, 100). A 15-point width becomes a 30-pixel pen.
    const QPointF to = (point - origin) / zoomTimes;
    const QPointF from = (gesture().lastPoint() - origin) / zoomTimes;
    const qreal width = m_drawDataSource ? m_drawDataSource->pencilWidthForView(this) : 0;
    QPainter painter(&context);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Clear mode makes the stroke transparent, which is what lets the back image show through.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::white, width / zoomTimes, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(to, from);
}

QImage FacDrawBaseView::makeCurrentImage() {
    // This composites in place: the back image is baked into the full bitmap permanently, not just
    // into the returned copy.
    const QImage back = m_backView ? m_backView->image() : QImage();
    if (!m_drawingContext.isNull()) {
        BrushBlendMode::drawImage(m_drawingContext, QRectF(QPointF(0, 0), QSizeF(back.size())),
                                  back, BrushBlendMode::kDestinationOver);
        m_drawImage = m_drawingContext.copy();
    }
    return m_drawImage;
}

void FacDrawBaseView::drawBigImage() {
    showImage(makeCurrentImage());
}

void FacDrawBaseView::zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint,
                                                          double times) {
    TapDetectingView::zoomAndMoveWithMiddlePointWithTimes(middlePoint, times);
    if (m_backView && tapSubview()) {
        // The back view follows the picture view's new frame so the two stay aligned after
        // zooming.
        m_backView->setFrame(tapSubview()->frame());
    }
}

void FacDrawBaseView::showFingerCircle(bool show) {
    if (!m_fingerCircle) {
        return;
    }
    if (show) {
        m_fingerCircle->setTouchPoint(bounds().center());
    }
    m_fingerCircle->setHidden(!show);
}

void FacDrawBaseView::setFingerRadius(float radius) {
    if (m_fingerCircle) {
        m_fingerCircle->setFingerRadius(radius);
    }
}

void FacDrawBaseView::oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                   const TapTouchEvent& event) {
    if (m_operationType == kZoom || touches.isEmpty()) {
        TapDetectingView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    // The touch point is stored as the start of the first segment.
    gesture().setLastPoint(touches.first().location);
    // A touch alone already counts as an edit.
    if (TapDetectingViewDelegate* d = delegate()) {
        d->setHasEdited();
    }
}

void FacDrawBaseView::oneFingerMoveWithEvent(const TapTouchList& touches,
                                             const TapTouchEvent& event) {
    if (m_operationType == kZoom || touches.isEmpty() || !tapSubview()) {
        TapDetectingView::oneFingerMoveWithEvent(touches, event);
        return;
    }
    gesture().setMouseSwiped(true);
    const QPointF point = touches.first().location;
    const qreal shownWidth = tapSubview()->frame().width();
    // Each bitmap gets its own scale. With a shown width of 450 over a 900-pixel layer the scale
    // is 0.5, and over the 600-pixel small layer it is 0.75. The width checks keep the division
    // from being by zero.
    if (m_drawingContext.width() > 0 && m_smallSize.width() > 0) {
        drawWithContextPointZoomTimes(m_drawingContext, point,
                                      shownWidth / m_drawingContext.width());
        drawWithContextPointZoomTimes(m_smallContext, point, shownWidth / m_smallSize.width());
    }
    // Shared with the picture view until the next stroke writes into the bitmap.
    m_smallImage = m_smallContext;
    showImage(m_smallImage);
    // lastPoint is advanced only after both bitmaps are drawn, so both draw the same segment.
    gesture().setLastPoint(point);
}

void FacDrawBaseView::oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                                   const TapTouchEvent& event) {
    if (m_operationType == kZoom) {
        TapDetectingView::oneFingerTouchEndedWithEvent(touches, event);
        return;
    }
    // On lift the full-resolution layer replaces the small preview.
    m_drawImage = m_drawingContext;
    showImage(m_drawImage);
    showFingerCircle(false);
}
