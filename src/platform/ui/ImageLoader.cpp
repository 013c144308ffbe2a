/*
 * Reads pictures from files or bytes and draws stretchable pictures as nine slices. loadImage asks
 * retinaTwin for the @2x name, reads that file through readImage when it exists, and otherwise
 * falls back to the named file; readImage logs each failed read. drawStretchable splits each axis
 * into a cap, a one-point middle and a second cap, and draws the nine source rectangles into the
 * matching target rectangles.
 */
#include "platform/ui/ImageLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "platform/ui/PackageImage.h"

namespace platform {
namespace {

QString retinaTwin(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = info.completeBaseName();
    if (base.endsWith(QLatin1String("@2x"))) {
        return {};
    }
    const QString name =
        suffix.isEmpty() ? base + QLatin1String("@2x") : base + QLatin1String("@2x.") + suffix;
    return info.dir().filePath(name);
}

QImage readImage(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so rotated photos come out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        reportMissingPicture(path, reader.errorString());
    }
    return image;
}

}  // namespace

QImage loadImage(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const QString twin = retinaTwin(path);
    // A twin that exists but cannot be read is logged, and the named file is read instead.
    if (!twin.isEmpty() && QFileInfo::exists(twin)) {
        QImage image = readImage(twin);
        if (!image.isNull()) {
            image.setDevicePixelRatio(2);
            return image;
        }
    }
    QImage image = readImage(path);
    // A path that itself names an @2x file is marked with ratio 2 as well.
    if (QFileInfo(path).completeBaseName().endsWith(QLatin1String("@2x"))) {
        image.setDevicePixelRatio(2);
    }
    return image;
}

QImage imageWithData(const QByteArray& data) {
    QImage image;
    if (!data.isEmpty()) {
        image.loadFromData(data);
    }
    return image;
}

void drawStretchable(QPainter& painter, const QRectF& target, const StretchableImage& stretchable) {
    const QImage& image = stretchable.image;
    if (image.isNull() || target.isEmpty()) {
        return;
    }
    const qreal ratio = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();

    // Per axis: the source edges (points) of the three slices, and the target edges.
    struct Axis {
        qreal src[4];
        qreal dst[4];
    };
    auto axis = [](qreal length, int cap, qreal from, qreal extent) {
        Axis a{};
        // A cap that leaves no middle point, such as cap 10 on a 10-point axis, stretches the
        // whole axis; the first and third slices are then zero wide and are skipped below.
        if (cap <= 0 || cap + 1 > length) {
            // No cap: the whole axis stretches.
            a = Axis{{0, 0, length, length}, {from, from, from + extent, from + extent}};
            return a;
        }
        // A 21-point axis with cap 10 keeps 10 points on each side and stretches the point from 10
        // to 11. Into 30 points, the target edges are 0, 10, 20 and 30 from the start. Into 10
        // points, shrink is 0.5, each cap gets 5 and the middle is empty.
        const qreal first = cap;
        const qreal last = length - cap - 1;
        qreal shrink = 1;
        if (first + last > extent) {
            shrink = extent / (first + last);
        }
        a.src[0] = 0;
        a.src[1] = first;
        a.src[2] = first + 1;
        a.src[3] = length;
        a.dst[0] = from;
        a.dst[1] = from + first * shrink;
        a.dst[2] = from + extent - last * shrink;
        a.dst[3] = from + extent;
        return a;
    };
    const Axis h = axis(size.width(), stretchable.leftCapWidth, target.left(), target.width());
    const Axis v = axis(size.height(), stretchable.topCapHeight, target.top(), target.height());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF dst(QPointF(h.dst[col], v.dst[row]),
                             QPointF(h.dst[col + 1], v.dst[row + 1]));
            // Source edges are in points; the device-pixel ratio turns them into the image's
            // pixels.
            const QRectF src(QPointF(h.src[col] * ratio, v.src[row] * ratio),
                             QPointF(h.src[col + 1] * ratio, v.src[row + 1] * ratio));
            if (dst.width() > 0 && dst.height() > 0 && src.width() > 0 && src.height() > 0) {
                painter.drawImage(dst, image, src);
            }
        }
    }
}

}  // namespace platform
