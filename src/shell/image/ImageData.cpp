/*
 * Converts between QImage and the raw A,R,G,B buffer. getImageData brings the image into a
 * Format_ARGB32_Premultiplied bitmap of its point size and copies each pixel word out big-endian.
 * createImageWithData reads the words back the same way. MyCreateBitmapContext supplies the
 * transparent bitmap that getImageData draws into when pixels and points differ.
 */
#include "shell/image/ImageData.h"

#include <QPainter>
#include <QtEndian>

#include <cstdlib>

unsigned char* getImageData(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    // Points are pixels divided by the device pixel ratio, truncated. For example, 201x100 pixels
    // at ratio 2 gives 100x50 points.
    const QSizeF points = image.deviceIndependentSize();
    const int width = static_cast<int>(points.width());
    const int height = static_cast<int>(points.height());
    if (width <= 0 || height <= 0) {
        return nullptr;
    }

    QImage bitmap;
    if (image.size() == QSize(width, height)) {
        bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        bitmap = MyCreateBitmapContext(width, height);
        QImage source = image;
        // With the ratio reset, the painter draws at pixel size rather than scaling to points. For
        // example, 200x100 pixels in a 100x50 bitmap land at (-50, -25), so only the centre shows.
        source.setDevicePixelRatio(1);
        QPainter painter(&bitmap);
        painter.drawImage(QPointF((width - source.width()) / 2.0, (height - source.height()) / 2.0),
                          source);
    }
    if (bitmap.isNull()) {
        return nullptr;
    }

    // Rows are packed at 4 bytes per pixel, with none of QImage's bytesPerLine padding.
    const auto rowBytes = static_cast<size_t>(width) * 4;
    auto* buffer = static_cast<unsigned char*>(std::malloc(rowBytes * static_cast<size_t>(height)));
    if (buffer == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(bitmap.constScanLine(y));
        unsigned char* out = buffer + rowBytes * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) {
            // 0xAARRGGBB stored big-endian gives the bytes A, R, G, B.
            qToBigEndian(row[x], out + 4 * x);
        }
    }
    return buffer;
}

QImage createImageWithData(const unsigned char* buffer, int width, int height) {
    if (buffer == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    const auto rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = buffer + rowBytes * static_cast<size_t>(y);
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Reading big-endian rebuilds the 0xAARRGGBB word in the format's native order.
            row[x] = qFromBigEndian<quint32>(in + 4 * x);
        }
    }
    return image;
}

QImage MyCreateBitmapContext(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage context(width, height, QImage::Format_ARGB32_Premultiplied);
    context.fill(Qt::transparent);
    return context;
}
