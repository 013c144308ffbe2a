#include "factory/effects/PixelTables.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/ImageKernels.h"
#include "factory/effects/RowBands.h"
#include "shell/image/ImageData.h"

#include <cstdlib>

namespace {

const ChannelTable kIdentity = makeChannelTable([](int i) { return clampToByte(i); });

}  // namespace

QImage premultipliedWorkImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    if (image.devicePixelRatio() == 1) {
        if (image.format() == QImage::Format_RGB32) {
            // Opaque 0xffRRGGBB words are already valid premultiplied ones: read them in place
            // rather than copy a whole picture.
            return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                          QImage::Format_ARGB32_Premultiplied);
        }
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QSizeF points = image.deviceIndependentSize();
    unsigned char* buffer = getImageData(image);
    QImage work = createImageWithData(buffer, static_cast<int>(points.width()),
                                      static_cast<int>(points.height()));
    std::free(buffer);
    return work;
}

std::optional<PassImages> workImageWithResult(const QImage& image) {
    PassImages pass{premultipliedWorkImage(image), {}};
    if (pass.source.isNull()) {
        return std::nullopt;
    }
    pass.result = newEffectImage(pass.source.size(), QImage::Format_ARGB32_Premultiplied);
    if (pass.result.isNull()) {
        return std::nullopt;
    }
    return pass;
}

QImage applyChannelTables(const QImage& image, const ChannelTable& red, const ChannelTable& green,
                          const ChannelTable& blue) {
    std::optional<PassImages> images = workImageWithResult(image);
    if (!images) {
        return {};
    }
    const QImage& source = images->source;
    QImage& result = images->result;
    // Whole 32-bit words, one table look-up per colour byte, the alpha byte kept; each output
    // row is touched once, large pictures in bands of rows on all cores.
    const int width = source.width();
    uchar* const target = result.bits();
    const qsizetype stride = result.bytesPerLine();
    // About two nanoseconds a pixel, the first touch of fresh memory included.
    forEachRowBand(source.height(), std::int64_t{width} * 2, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
            auto* out = reinterpret_cast<quint32*>(target + y * stride);
            for (int x = 0; x < width; ++x) {
                const quint32 p = in[x];
                out[x] = (p & 0xff000000u) | (quint32(red[(p >> 16) & 0xff]) << 16) |
                         (quint32(green[(p >> 8) & 0xff]) << 8) | quint32(blue[p & 0xff]);
            }
        }
    });
    return result;
}

void applyChannelTablesToBuffer(unsigned char* buffer, int width, int height,
                                const ChannelTable& red, const ChannelTable& green,
                                const ChannelTable& blue) {
    if (buffer == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // The channels in memory order. The buffer keeps its bytes when the kernels fail (logged).
    const PixelRows pixels{buffer, qsizetype(width) * 4, width, height, 4};
    (void)ImageKernels::lookUp(pixels, pixels, pixelTableOf(kIdentity, red, green, blue));
}
