#include "factory/tools/TurnedImage.h"

#include <algorithm>
#include <cmath>

#include "factory/effects/ImageKernels.h"

namespace {

// A 2 x 2 matrix of -1, 0 and 1: where a pixel's offset from the centre goes.
struct QuarterMatrix {
    int m00, m01, m10, m11;
};

QuarterMatrix turn(int quarterTurns) {
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:
            return {0, -1, 1, 0};  // clockwise on screen (y down)
        case 2:
            return {-1, 0, 0, -1};
        case 3:
            return {0, 1, -1, 0};
        default:
            return {1, 0, 0, 1};
    }
}

// Tiles small enough that a tile's source and destination rows stay in the cache while the
// axes are exchanged.
constexpr int kTile = 32;

// dst(x, y) = src(sx, sy) where the source column follows the destination row and the source row
// the destination column (exchanged axes), each counted from either end.
void exchangeAxes(const QImage& source, QImage& result, bool reverseColumns, bool reverseRows) {
    const int width = result.width();    // = source height
    const int height = result.height();  // = source width
    const auto* src = reinterpret_cast<const quint32*>(source.constBits());
    const qsizetype srcStride = source.bytesPerLine() / 4;
    const qsizetype dstStride = result.bytesPerLine() / 4;
    auto* dst = reinterpret_cast<quint32*>(result.bits());
    const int bands = (height + kTile - 1) / kTile;
    ImageKernels::parallelFor(0, bands, [&](int first, int end) {
        for (int band = first; band < end; ++band) {
            const int y0 = band * kTile;
            const int y1 = std::min(height, y0 + kTile);
            for (int x0 = 0; x0 < width; x0 += kTile) {
                const int x1 = std::min(width, x0 + kTile);
                for (int y = y0; y < y1; ++y) {
                    const int sx = reverseRows ? height - 1 - y : y;
                    quint32* out = dst + y * dstStride;
                    for (int x = x0; x < x1; ++x) {
                        const int sy = reverseColumns ? width - 1 - x : x;
                        out[x] = src[sy * srcStride + sx];
                    }
                }
            }
        }
    });
}

// dst(x, y) = src(x or its mirror, y or its mirror): rows copied or reversed.
void keepAxes(const QImage& source, QImage& result, bool reverseColumns, bool reverseRows) {
    const int width = result.width();
    const int height = result.height();
    // Pointers taken once: scanLine() of a shared image is no call for several threads.
    const uchar* src = source.constBits();
    uchar* dst = result.bits();
    const qsizetype srcStride = source.bytesPerLine();
    const qsizetype dstStride = result.bytesPerLine();
    ImageKernels::parallelFor(0, height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const int sy = reverseRows ? height - 1 - y : y;
            const auto* in = reinterpret_cast<const quint32*>(src + sy * srcStride);
            auto* out = reinterpret_cast<quint32*>(dst + y * dstStride);
            if (reverseColumns) {
                std::reverse_copy(in, in + width, out);
            } else {
                std::copy(in, in + width, out);
            }
        }
    });
}

}  // namespace

QPoint mirrorScaleForTurn(int angleDegrees, bool isUpDown, bool isLeftRight) {
    const bool quarter = std::abs(angleDegrees) == 90;
    if (isUpDown && isLeftRight) {
        return {-1, -1};
    }
    if (isUpDown) {
        return quarter ? QPoint(-1, 1) : QPoint(1, -1);
    }
    if (isLeftRight) {
        return quarter ? QPoint(1, -1) : QPoint(-1, 1);
    }
    return {1, 1};
}

QImage turnedImage(const QImage& image, int angleDegrees, bool isUpDown, bool isLeftRight) {
    if (image.isNull()) {
        return {};
    }
    const QImage source =
        image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int quarterTurns = static_cast<int>(std::lround(angleDegrees / 90.0));
    const QuarterMatrix r = turn(quarterTurns);
    const QPoint s = mirrorScaleForTurn(angleDegrees, isUpDown, isLeftRight);
    // destination offset = mirror * turn * source offset
    const QuarterMatrix m{s.x() * r.m00, s.x() * r.m01, s.y() * r.m10, s.y() * r.m11};

    const bool exchanged = m.m00 == 0;
    QImage result(exchanged ? source.height() : source.width(),
                  exchanged ? source.width() : source.height(), source.format());
    if (result.isNull()) {
        return {};
    }
    result.setDevicePixelRatio(source.devicePixelRatio());
    // x' = a * (x or y), y' = b * (y or x): each axis read from its far end when its sign is
    // negative.
    const int signX = exchanged ? m.m01 : m.m00;
    const int signY = exchanged ? m.m10 : m.m11;
    if (exchanged) {
        exchangeAxes(source, result, signX < 0, signY < 0);
    } else {
        keepAxes(source, result, signX < 0, signY < 0);
    }
    return result;
}
