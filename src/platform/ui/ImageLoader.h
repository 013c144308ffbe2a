// Image loading as the phone framework does it, and stretchable images.
//
// `loadImage` prefers the "@2x" twin next to a file ("a.png" -> "a@2x.png") and marks such
// images with device-pixel ratio 2, so `deviceIndependentSize()` is the size in points. A file
// that is missing or unreadable gives a null image and a log line; nothing throws.
//
// A StretchableImage keeps both caps and stretches the one-point column after `leftCapWidth` and
// the one-point row after `topCapHeight` (zero stretches the whole axis), as the phone's
// stretchable images do. Caps are in points.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <utility>

class QPainter;

namespace platform {

QImage loadImage(const QString& path);
// Decodes image bytes (PNG, JPEG, ...) at ratio 1; a null image when they are not an image.
QImage imageWithData(const QByteArray& data);

struct StretchableImage {
    StretchableImage() = default;
    // A plain picture converts to one that stretches as a whole.
    StretchableImage(QImage picture, int leftCap = 0, int topCap = 0)
        : image(std::move(picture)), leftCapWidth(leftCap), topCapHeight(topCap) {}

    QImage image;
    int leftCapWidth = 0;
    int topCapHeight = 0;

    bool isNull() const { return image.isNull(); }
};

// Draws `image` into `target` with the caps kept at their size (shrunk in proportion only when
// the target is smaller than both caps together).
void drawStretchable(QPainter& painter, const QRectF& target, const StretchableImage& image);

}  // namespace platform
