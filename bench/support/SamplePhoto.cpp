/*
 * Builds the same synthetic photo every run in three passes (a vertical blue-to-amber gradient,
 * 400 random opaque ellipses, then per-pixel grain) and can save it as a JPEG.
 */
#include "support/SamplePhoto.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>

namespace benchsupport {

QImage makeSamplePhoto(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(230, 190, 120));
    painter.fillRect(image.rect(), sky);
    // The fixed seed 42 draws the same shapes and grain each run; the same generator carries on
    // into the grain loop.
    QRandomGenerator random(42);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        // Setting the top byte forces full alpha, so every shape is opaque.
        painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
        painter.drawEllipse(QPointF(random.bounded(size.width()), random.bounded(size.height())),
                            random.bounded(20, 300), random.bounded(20, 300));
    }
    // The painter must end before scanLine writes pixels directly.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(17) gives 0 to 16, so grain runs from -8 to +8, and each channel is then
            // clamped to 0..255.
            const int grain = static_cast<int>(random.bounded(17)) - 8;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                          qBound(0, qBlue(p) + grain, 255));
        }
    }
    return image;
}

bool writeSamplePhoto(const QString& path, QSize size) {
    return QDir().mkpath(QFileInfo(path).path()) && makeSamplePhoto(size).save(path, "JPEG", 92);
}

}  // namespace benchsupport
