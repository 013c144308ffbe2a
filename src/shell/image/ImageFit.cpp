#include "shell/image/ImageFit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

struct SizeF {
    float width;
    float height;
};

SizeF pointSize(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}

bool hasArea(SizeF size) {
    return size.width > 0 && size.height > 0;
}

QSizeF scaled(SizeF size, float factor) {
    return {size.width * factor, size.height * factor};
}

// Whole pixels for a fractional canvas side, rounded up as the platform's image contexts do; the
// small allowance keeps float noise (897.0000001) from adding a pixel.
int canvasSide(qreal side) {
    return static_cast<int>(std::ceil(side - 1e-4));
}

// For a pixel-aligned box (the renditions): Qt's smooth scaling averages every source pixel when
// shrinking, which keeps thumbnails of large photos free of aliasing.
QImage smoothScaled(const QImage& image, const QSize& size) {
    QImage source = image;
    source.setDevicePixelRatio(1);
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QSizeF AspectFitSizeToSize(const QSizeF& size, const QSizeF& boxSize) {
    const SizeF s{static_cast<float>(size.width()), static_cast<float>(size.height())};
    const SizeF box{static_cast<float>(boxSize.width()), static_cast<float>(boxSize.height())};
    if (!hasArea(s)) {
        return {0, 0};
    }
    if (box.width < s.width || box.height < s.height) {
        return scaled(s, std::min(box.width / s.width, box.height / s.height));
    }
    return {s.width, s.height};
}

QSizeF AspectFitImageToSize(const QImage& image, float boxWidth, float boxHeight) {
    const SizeF s = pointSize(image);
    if (!hasArea(s)) {
        return {0, 0};
    }
    return scaled(s, std::min(boxWidth / s.width, boxHeight / s.height));
}

QSizeF AspectFullImageToSize(const QImage& image, float boxWidth, float boxHeight) {
    const SizeF s = pointSize(image);
    if (!hasArea(s)) {
        return {0, 0};
    }
    if (s.width > boxWidth || s.height > boxHeight) {
        return scaled(s, std::max(boxWidth / s.width, boxHeight / s.height));
    }
    return {s.width, s.height};
}

QImage straightenAndScaleImageWithRect(const QImage& image, const QRectF& rect, float scale) {
    const auto width = static_cast<float>(rect.width());
    const auto height = static_cast<float>(rect.height());
    const int canvasWidth = canvasSide(width);
    const int canvasHeight = canvasSide(height);
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        return {};
    }
    const float boxWidth = scale * width;
    const float boxHeight = scale * height;
    const QRectF box((width - boxWidth) / 2, (height - boxHeight) / 2, boxWidth, boxHeight);
    const QRect whole = box.toRect();
    const bool alignedOverAll =
        QRectF(whole) == box && whole == QRect(0, 0, canvasWidth, canvasHeight);
    if (!image.isNull() && !image.hasAlphaChannel() && alignedOverAll) {
        // An opaque picture over the whole canvas hides all the black: the scaled picture is the
        // result, without a second copy.
        QImage scaled = smoothScaled(image, whole.size());
        scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
        return scaled;
    }
    QImage canvas(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    canvas.fill(Qt::black);
    if (image.isNull()) {
        return canvas;
    }

    QPainter painter(&canvas);
    if (QRectF(whole) == box && !whole.isEmpty()) {
        painter.drawImage(whole.topLeft(), smoothScaled(image, whole.size()));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, image, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    return canvas;
}
