#include "factory/effects/OpenCvBridge.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/RowBands.h"

#include <QPainter>
#include <opencv2/imgproc.hpp>

#include <cstring>

QImage premultipliedAtPointSize(const QImage& image) {
    const QSizeF points = image.deviceIndependentSize();
    const int width = static_cast<int>(points.width());
    const int height = static_cast<int>(points.height());
    if (width <= 0 || height <= 0) {
        return {};
    }
    if (image.size() == QSize(width, height)) {
        return premultipliedWorkImage(image);
    }
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QImage source = image;
    source.setDevicePixelRatio(1);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), source);
    return canvas;
}

cv::Mat CreateIplImageFromUIImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    if (image.format() == QImage::Format_RGB888 && image.devicePixelRatio() == 1) {
        // Already the target layout: one copy.
        const cv::Mat view(image.height(), image.width(), CV_8UC3,
                           const_cast<uchar*>(image.constBits()),
                           static_cast<size_t>(image.bytesPerLine()));
        return view.clone();
    }
    const QImage argb = premultipliedAtPointSize(image);
    if (argb.isNull()) {
        return {};
    }
    cv::Mat rgb;
    cv::cvtColor(wrapArgbPixels(argb), rgb, cv::COLOR_BGRA2RGB);
    return rgb;
}

QImage UIImageFromIplImage(const cv::Mat& rgb) {
    if (rgb.empty() || rgb.type() != CV_8UC3 || rgb.dims != 2) {
        return {};
    }
    QImage image = newEffectImage(QSize(rgb.cols, rgb.rows), QImage::Format_RGB888);
    if (image.isNull()) {
        return {};
    }
    const auto rowBytes = static_cast<size_t>(rgb.cols) * 3;
    for (int y = 0; y < rgb.rows; ++y) {
        std::memcpy(image.scanLine(y), rgb.ptr(y), rowBytes);
    }
    return image;
}

cv::Mat wrapArgbPixels(QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(),
                   static_cast<size_t>(image.bytesPerLine()));
}

const cv::Mat wrapArgbPixels(const QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    // The Mat is const, so nobody writes through the cast-away pointer.
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}
