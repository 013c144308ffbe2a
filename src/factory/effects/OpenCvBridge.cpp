/*
 * Copies pictures between QImage and the 3-channel RGB form the OpenCV kernels use, in both
 * directions. Going in, a picture is either copied row by row when it is already RGB888 at one
 * pixel per point, or first made premultiplied ARGB at its point size and then converted by the
 * kernels. Coming out, the RGB rows are copied into a new RGB888 image. The wrap functions only
 * view an image's own pixels without copying.
 */
#include "factory/effects/OpenCvBridge.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/ImageKernels.h"
#include "factory/effects/PixelTables.h"

#include <QPainter>

#include <cstring>

QImage premultipliedAtPointSize(const QImage& image) {
    const QSizeF points = image.deviceIndependentSize();
    const int width = static_cast<int>(points.width());
    const int height = static_cast<int>(points.height());
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Pixel size equal to point size needs no scaling, so the shared work-image path can be used.
    if (image.size() == QSize(width, height)) {
        return premultipliedWorkImage(image);
    }
    // A picture with more pixels than points is smoothly scaled down onto a fresh canvas of its
    // point size.
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QImage source = image;
    source.setDevicePixelRatio(1);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), source);
    return canvas;
}

ThreeChannelImage CreateIplImageFromUIImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // RGB888 bytes are already R, G, B in order, and at ratio 1 pixels equal points, so rows copy
    // straight across.
    if (image.format() == QImage::Format_RGB888 && image.devicePixelRatio() == 1) {
        // Already the target layout: one copy.
        ThreeChannelImage rgb(image.width(), image.height());
        const PixelRows out = rgb.pixels();
        for (int y = 0; y < out.height; ++y) {
            std::memcpy(out.row(y), image.constScanLine(y), static_cast<size_t>(rgb.stride()));
        }
        return rgb;
    }
    const QImage argb = premultipliedAtPointSize(image);
    if (argb.isNull()) {
        return {};
    }
    ThreeChannelImage rgb(argb.width(), argb.height());
    // The premultiplied B, G, R, A bytes lose their alpha here, so transparent areas read as
    // black.
    if (rgb.empty() || !ImageKernels::bgraToRgb(wrapArgbPixels(argb), rgb.pixels())) {
        return {};
    }
    return rgb;
}

QImage UIImageFromIplImage(const ConstPixelRows& rgb) {
    if (rgb.empty() || rgb.channels != 3) {
        return {};
    }
    QImage image = newEffectImage(QSize(rgb.width, rgb.height), QImage::Format_RGB888);
    if (image.isNull()) {
        return {};
    }
    // Only the pixel bytes are copied, because the two sides may pad their rows differently.
    const auto rowBytes = static_cast<size_t>(rgb.width) * 3;
    for (int y = 0; y < rgb.height; ++y) {
        std::memcpy(image.scanLine(y), rgb.row(y), rowBytes);
    }
    return image;
}

PixelRows wrapArgbPixels(QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    return {image.bits(), image.bytesPerLine(), image.width(), image.height(), 4};
}

ConstPixelRows wrapArgbPixels(const QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    return {image.constBits(), image.bytesPerLine(), image.width(), image.height(), 4};
}

PixelRows wrapRgbPixels(QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_RGB888);
    return {image.bits(), image.bytesPerLine(), image.width(), image.height(), 3};
}

ConstPixelRows wrapRgbPixels(const QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_RGB888);
    return {image.constBits(), image.bytesPerLine(), image.width(), image.height(), 3};
}
