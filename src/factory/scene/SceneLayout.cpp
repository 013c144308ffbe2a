/*
 * Computes the scene tool's page, window and zoom geometry and its final picture as stateless free
 * functions. pageSize and windowFrame place a scene picture and its window placeholder on a page,
 * zoomedFrames turns those frames into the opened-scene frames, photoFrame fits the photo, and
 * composite draws the photo behind the scene picture.
 */
#include "factory/scene/SceneLayout.h"

#include <QPainter>

#include "shell/image/ProjectUtil.h"

namespace SceneLayout {

QSizeF pageSize(const QSize& pixelSize) {
    if (pixelSize.isEmpty()) {
        return {};
    }
    const qreal longer = std::max(pixelSize.width(), pixelSize.height());
    // For 640 x 480 pixels, longer is 640, giving 320 x 240 points.
    return {pixelSize.width() * kLongerSide / longer, pixelSize.height() * kLongerSide / longer};
}

QRectF windowFrame(const QRectF& pictureFrame, const QSize& pixelSize, const QRectF& window) {
    if (pixelSize.width() <= 0) {
        return {};
    }
    // t is points per picture pixel: a 320-point frame over 640 pixels gives 0.5, so window (100,
    // 50, 200, 100) maps to an offset of (50, 25) and a size of 100 x 50.
    const qreal t = pictureFrame.width() / pixelSize.width();
    return {pictureFrame.x() + t * window.x(), pictureFrame.y() + t * window.y(),
            t * window.width(), t * window.height()};
}

ZoomedFrames zoomedFrames(const QSizeF& pageSize, const QRectF& window, const QRectF& sceneFrame,
                          const QRectF& placeholderFrame) {
    // Returning the frames unchanged avoids dividing by a zero width or height below.
    if (window.isEmpty() || placeholderFrame.isEmpty()) {
        return {sceneFrame, placeholderFrame};
    }
    qreal k = 0;
    QSizeF windowSize;
    if (window.width() > window.height()) {
        k = pageSize.width() / placeholderFrame.width();
        windowSize = QSizeF(pageSize.width(), k * placeholderFrame.height());
    } else {
        k = pageSize.height() / placeholderFrame.height();
        windowSize = QSizeF(k * placeholderFrame.width(), pageSize.height());
    }
    // s converts window pixels to page points; the negative origin puts the window's top left at
    // the page's.
    const qreal s = windowSize.width() / window.width();
    QRectF scene(-window.x() * s, -window.y() * s, k * sceneFrame.width(), k * sceneFrame.height());
    // The placeholder is derived from the moved scene origin, so it follows these shifts.
    if (scene.bottom() < pageSize.height()) {
        scene.moveTop(pageSize.height() - scene.height());
    }
    if (scene.right() < pageSize.width()) {
        scene.moveLeft(pageSize.width() - scene.width());
    }
    return {scene, QRectF(scene.topLeft() + window.topLeft() * s, windowSize)};
}

QRectF photoFrame(const QSizeF& photoPixelSize) {
    return ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        photoPixelSize, float(kPhotoMaxHeight), float(kPhotoMaxWidth), kPhotoCenter);
}

QImage composite(const QImage& scene, const QImage& photo, const QRectF& photoRect) {
    if (scene.isNull()) {
        return {};
    }
    // Opaque from the white fill on, so drawn straight in the working image's format.
    QImage result(scene.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!photo.isNull() && !photoRect.isEmpty()) {
        painter.drawImage(photoRect, photo);
    }
    // The scene is drawn last, so the photo shows only where the scene picture is transparent.
    painter.drawImage(QPointF(0, 0), scene);
    painter.end();
    return result;
}

}  // namespace SceneLayout
