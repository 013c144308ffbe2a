#include "factory/effects/PixelTables.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/OpenCvBridge.h"
#include "factory/effects/RowBands.h"
#include "shell/image/ImageData.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <cstdlib>

namespace {

// A four-channel table for cv::LUT, the channels in memory order.
cv::Mat fourChannelTable(const ChannelTable& c0, const ChannelTable& c1, const ChannelTable& c2,
                         const ChannelTable& c3) {
    cv::Mat table(1, 256, CV_8UC4);
    for (size_t i = 0; i < 256; ++i) {
        table.at<cv::Vec4b>(static_cast<int>(i)) = cv::Vec4b(c0[i], c1[i], c2[i], c3[i]);
    }
    return table;
}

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
    cv::Mat pixels(height, width, CV_8UC4, buffer);
    cv::LUT(pixels, fourChannelTable(kIdentity, red, green, blue), pixels);
}
