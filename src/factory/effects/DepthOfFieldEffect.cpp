#include "factory/effects/NeighbourhoodEffects.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/ImageKernels.h"
#include "factory/effects/OpenCvBridge.h"
#include "factory/effects/RowBands.h"

#include <algorithm>
#include <cmath>

QImage getDepthOfFieldImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // The sharp picture as the bridge reads it, read in place where it is already RGB.
    const bool packed = image.format() == QImage::Format_RGB888 && image.devicePixelRatio() == 1;
    const QImage argb = packed ? QImage() : premultipliedAtPointSize(image);
    if (!packed && argb.isNull()) {
        return {};
    }
    const int width = packed ? image.width() : argb.width();
    const int height = packed ? image.height() : argb.height();
    QImage sharpImage =
        packed ? QImage() : newEffectImage(QSize(width, height), QImage::Format_RGB888);
    ConstPixelRows sharp;
    if (packed) {
        sharp = wrapRgbPixels(image);
    } else {
        if (sharpImage.isNull()) {
            return {};
        }
        const PixelRows converted = wrapRgbPixels(sharpImage);
        if (!ImageKernels::bgraToRgb(wrapArgbPixels(argb), converted)) {
            return {};
        }
        sharp = converted;
    }

    // The blur goes straight into the result, which the circle then blends in place.
    QImage result = newEffectImage(QSize(width, height), QImage::Format_RGB888);
    if (result.isNull()) {
        return {};
    }
    const PixelRows blurred = wrapRgbPixels(result);
    // 7 x 7 with the sigma OpenCV derives from the size, edges repeated as the old C call did.
    if (!ImageKernels::gaussianBlur7x7(sharp, blurred)) {
        return {};
    }

    const int side = std::min(width, height);
    const float offX = static_cast<float>(width - side) * 0.5f;
    const float offY = static_cast<float>(height - side) * 0.5f;
    const int radius = static_cast<int>(static_cast<float>(side) * 0.5f);
    const int limit = radius * radius;
    const auto left = static_cast<int>(offX);
    const auto top = static_cast<int>(offY);

    // Each row of the circle reads and writes only its own pixels.
    // About 10 ns a pixel of the circle's square: a square root and three divisions.
    forEachRowBand(side, std::int64_t{side} * 10, [&](int first, int end) {
        for (int a = first; a < end; ++a) {
            const int dy = a - radius;
            const int y = std::clamp(a + top, 0, height - 1);
            const unsigned char* sharpRow = sharp.row(y);
            unsigned char* blurredRow = blurred.row(y);
            for (int b = 0; b < side; ++b) {
                const int dx = b - radius;
                if (dx * dx + dy * dy >= limit) {
                    continue;
                }
                const int x = std::clamp(b + left, 0, width - 1);
                const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                for (int c = 0; c < 3; ++c) {
                    const int s = sharpRow[3 * x + c];
                    const int blur = blurredRow[3 * x + c];
                    const float value = static_cast<float>(s) + static_cast<float>(blur - s) /
                                                                    static_cast<float>(radius) *
                                                                    distance;
                    blurredRow[3 * x + c] =
                        static_cast<unsigned char>(std::clamp(static_cast<int>(value), 0, 255));
                }
            }
        }
    });
    return result;
}
