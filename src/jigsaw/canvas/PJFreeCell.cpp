/*
 * Builds a framed print view: an image view clipped to the cell, a white outline shape above it,
 * and a shadow the cell paints itself. setProperty and setImage both end in resizeFrame, which
 * places the cell only when both a property and a photo are present. The cell is its own transform
 * view, so gestures and the template's turn both act on its view transform.
 */
#include "jigsaw/canvas/PJFreeCell.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "jigsaw/canvas/PJShapeView.h"
#include "platform/ui/ImageView.h"

namespace {

// Sizes are in device-independent points; a null image or one with a side of zero or less fails.
bool hasArea(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    return !image.isNull() && size.width() > 0 && size.height() > 0;
}

}  // namespace

PJFreeCell::PJFreeCell(const QRectF&, QObject* parent) : MTView(QRectF(), parent) {
    loadUIAndData();
}

void PJFreeCell::loadUIAndData() {
    setBackgroundColor(QColor());
    m_imageView = new platform::ImageView(QRectF(), this);
    m_imageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    addSubview(m_imageView);
    // The cell moves itself under gestures, so its image and outline move with it.
    setTransformView(this);
    m_frameLayer = new PJShapeView(QRectF(), this);
    m_frameLayer->setLineWidth(kFrameWidth);
    m_frameLayer->setStrokeColor(Qt::white);
    addSubview(m_frameLayer);
}

void PJFreeCell::setProperty(const PJFreeCellProperty* property) {
    if (!property) {
        return;
    }
    m_property = *property;
    // The gesture is cleared before resizeFrame so the frame is placed untransformed; the
    // template's turn then becomes both the shown transform and the base later gestures compose
    // onto.
    transformView()->setViewTransform(QTransform());
    setOriginalTransform(QTransform());
    resizeFrame();
    QTransform turn;
    turn.rotateRadians(m_property->rotate);
    setViewTransform(turn);
    setOriginalTransform(turn);
}

QImage PJFreeCell::image() const {
    return m_imageView->image();
}

void PJFreeCell::setImage(const QImage& image) {
    m_imageView->setImage(hasArea(image) ? image : QImage());
    resizeFrame();
}

void PJFreeCell::resizeFrame() {
    const QImage photo = m_imageView->image();
    if (!m_property || photo.isNull()) {
        return;
    }
    // The frame is set with the view transform cleared, so it is in untransformed canvas points;
    // the kept transform is restored at the end.
    const QTransform kept = viewTransform();
    setViewTransform(QTransform());
    const QRectF box = m_property->frame;
    const QSizeF size = photo.deviceIndependentSize();
    // Fits inside the box keeping proportions: a 400x100 photo in a 200x100 box gives s = min(0.5,
    // 1) = 0.5, a 200x50 frame moved down 25 to centre it.
    const qreal s =
        std::max<qreal>(0, std::min(box.width() / size.width(), box.height() / size.height()));
    const QSizeF fitted = size * s;
    m_originalFrame =
        QRectF(box.x() + (box.width() - fitted.width()) / 2,
               box.y() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    // boundingRect depends on the frame, so the scene is told before it changes.
    prepareGeometryChange();
    setFrame(m_originalFrame);
    m_imageView->setFrame(bounds());
    m_frameLayer->setFrame(bounds());
    QPainterPath outline;
    outline.addRect(QRectF(QPointF(0, 0), bounds().size()));
    m_frameLayer->setPath(outline);
    setViewTransform(kept);
}

void PJFreeCell::touchesBegan(const platform::TouchList& touches) {
    if (platform::View* up = superview()) {
        up->bringSubviewToFront(this);
    }
    MTView::touchesBegan(touches);
}

void PJFreeCell::drawRect(QPainter& painter, const QRectF& rect) {
    if (m_imageView->image().isNull() || rect.isEmpty()) {
        return;
    }
    // A soft shadow: a few widening, faint copies of the print's outline.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF base = rect.translated(kShadowOffset);
    constexpr int kLayers = 4;
    // Four rounded rects spreading 2, 1.5, 1 and 0.5 points, each of alpha 46; they overlap, so
    // the shadow darkens towards the print.
    for (int i = kLayers; i >= 1; --i) {
        const qreal grow = kShadowRadius * i / kLayers;
        painter.setBrush(QColor(0, 0, 0, 46));
        painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    painter.restore();
}

QRectF PJFreeCell::boundingRect() const {
    // Reaches one point past the widest shadow layer, shifted by the shadow offset: 2 points out
    // on the left and top, 4 on the right and bottom.
    const qreal reach = kShadowRadius + 1;
    return View::boundingRect().adjusted(-reach + kShadowOffset.x(), -reach + kShadowOffset.y(),
                                         reach + kShadowOffset.x(), reach + kShadowOffset.y());
}
