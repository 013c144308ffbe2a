/*
 * Shows one picture, placed by its content mode. Every setter goes through changed(), which both
 * announces a geometry change and repaints, because boundingRect() grows to cover any part of the
 * picture outside the bounds when the view does not clip. imageRectForContentMode is the one
 * placement rule that drawing, imageRect() and the bounding rectangle all use, and currentImage()
 * picks which picture they place.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

namespace platform {

ImageView::ImageView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    // Image views start out not taking touches.
    setUserInteractionEnabled(false);
}

// Delegates to the frame constructor with a frame at the origin the size of the picture in points,
// then keeps the picture.
ImageView::ImageView(const QImage& image, QObject* parent)
    : ImageView(QRectF(QPointF(0, 0), image.deviceIndependentSize()), parent) {
    m_image = image;
}

void ImageView::changed() {
    // The picture may overflow the bounds, so the drawn area can change with it.
    prepareGeometryChange();
    update();
}

void ImageView::setImage(const QImage& image) {
    m_image = image;
    changed();
}

void ImageView::setHighlightedImage(const QImage& image) {
    m_highlightedImage = image;
    changed();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        changed();
    }
}

void ImageView::setContentMode(ContentMode mode) {
    if (mode != m_contentMode) {
        m_contentMode = mode;
        changed();
    }
}

QImage ImageView::currentImage() const {
    // A highlighted view with no highlighted picture goes on showing the plain one.
    return m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
}

QRectF ImageView::imageRectForContentMode(const QSizeF& imageSize, const QRectF& bounds,
                                          ContentMode mode) {
    const qreal w = imageSize.width();
    const qreal h = imageSize.height();
    // A picture with an empty or null size is placed nowhere: the result is a null rectangle.
    if (w <= 0 || h <= 0) {
        return {};
    }
    const QPointF c = bounds.center();
    switch (mode) {
        case ContentMode::ScaleToFill:
        // Redraw places the picture as scale to fill does.
        case ContentMode::Redraw:
            return bounds;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A 100x50 picture in 200x200 bounds gives sx 2 and sy 4. Fit takes 2, giving 200x100
            // centred with its top at 50. Fill takes 4, giving 400x200 with its left at -100, so
            // it overflows the bounds by 100 on each side.
            const qreal sx = bounds.width() / w;
            const qreal sy = bounds.height() / h;
            const qreal s =
                mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            const QSizeF size(w * s, h * s);
            return QRectF(c - QPointF(size.width(), size.height()) / 2, size);
        }
        // The remaining modes keep the picture's own size and only pin it to the centre, an edge
        // or a corner.
        case ContentMode::Center:
            return QRectF(c - QPointF(w, h) / 2, imageSize);
        case ContentMode::Top:
            return QRectF(c.x() - w / 2, bounds.top(), w, h);
        case ContentMode::Bottom:
            return QRectF(c.x() - w / 2, bounds.bottom() - h, w, h);
        case ContentMode::Left:
            return QRectF(bounds.left(), c.y() - h / 2, w, h);
        case ContentMode::Right:
            return QRectF(bounds.right() - w, c.y() - h / 2, w, h);
        case ContentMode::TopLeft:
            return QRectF(bounds.topLeft(), imageSize);
        case ContentMode::TopRight:
            return QRectF(bounds.right() - w, bounds.top(), w, h);
        case ContentMode::BottomLeft:
            return QRectF(bounds.left(), bounds.bottom() - h, w, h);
        case ContentMode::BottomRight:
            return QRectF(bounds.right() - w, bounds.bottom() - h, w, h);
    }
    return bounds;
}

QRectF ImageView::imageRect() const {
    return imageRectForContentMode(currentImage().deviceIndependentSize(), bounds(), m_contentMode);
}

QSizeF ImageView::sizeThatFits(const QSizeF& size) const {
    // The offered size is ignored: the fitting size is the picture's size in points.
    Q_UNUSED(size);
    return currentImage().deviceIndependentSize();
}

void ImageView::drawRect(QPainter& painter, const QRectF& rect) {
    const QImage image = currentImage();
    if (image.isNull()) {
        return;
    }
    painter.save();
    // The clip is intersected with any clip already set, so the picture stays within both rect and
    // the outer clip.
    if (clipsToBounds()) {
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is placed in rect, the area being drawn, with smooth scaling for a resized
    // picture.
    painter.drawImage(imageRectForContentMode(image.deviceIndependentSize(), rect, m_contentMode),
                      image);
    painter.restore();
}

QRectF ImageView::boundingRect() const {
    const QRectF shown = View::boundingRect();
    // When the view clips, the picture never shows outside the bounds, so the view's own rectangle
    // is enough.
    if (clipsToBounds()) {
        return shown;
    }
    const QImage image = currentImage();
    return shown.united(
        imageRectForContentMode(image.deviceIndependentSize(), shown, m_contentMode));
}

QVariant ImageView::itemChange(GraphicsItemChange change, const QVariant& value) {
    // Clipping decides whether an overflowing picture belongs to the drawn area.
    if (change == ItemFlagsChange) {
        prepareGeometryChange();
    }
    return View::itemChange(change, value);
}

}  // namespace platform
