#include "factory/tools/BrightnessAdjustment.h"

#include <algorithm>
#include <atomic>

#include "factory/effects/ImageKernels.h"
#include "factory/effects/OpenCvBridge.h"

namespace {

// The working-size pass runs in bands of rows: small buffers, reused, and the bands in parallel.
constexpr int kBandRows = 64;

constexpr ChannelTable kIdentity = [] {
    ChannelTable table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

// i + offset in single precision, truncated toward zero, limited.
ChannelTable offsetTable(float value) {
    const auto offset = static_cast<float>((static_cast<double>(value) - 0.5) * 255.0);
    return makeChannelTable(
        [offset](int i) { return clampToByte(static_cast<int>(static_cast<float>(i) + offset)); });
}

ChannelTable compose(const ChannelTable& inner, const ChannelTable& outer) {
    return makeChannelTable([&](int i) { return outer[inner[static_cast<size_t>(i)]]; });
}

}  // namespace

ChannelTable saturationTable(float saturationValue) {
    return offsetTable(saturationValue);
}

ChannelTable brightnessTable(float brightnessValue) {
    const float factor = 2.0F * (brightnessValue - 0.5F) + 1.0F;
    const auto w = static_cast<int>(factor * 1024.0F);
    return makeChannelTable(
        [w](int i) { return i == 0 ? std::uint8_t{0} : clampToByte((i * w) >> 10); });
}

std::optional<ChannelTable> contrastTable(float contrastValue) {
    if (contrastValue == 0.5F) {
        return std::nullopt;
    }
    const double c = (static_cast<double>(contrastValue) - 0.5) * 3.0 + 1.0;
    const auto g = static_cast<int>(static_cast<float>(c * 1024.0));
    // Right shifts of negative values round toward minus infinity (arithmetic shifts).
    const int base = ((-127 * g) >> 10) + 127;
    return makeChannelTable([g, base](int i) { return clampToByte(base + ((i * g) >> 10)); });
}

ChannelTable colourBalanceTable(float value) {
    return offsetTable(value);
}

ThreeChannelImage makeHsvCopy(const QImage& image) {
    ThreeChannelImage hsv = CreateIplImageFromUIImage(image);
    // Converted in place: no further copy of a working-size picture.
    if (hsv.empty() || !ImageKernels::rgbToHsv(hsv.pixels(), hsv.pixels())) {
        return {};
    }
    return hsv;
}

namespace {

// The tables of a pass's two look-ups; none when the step changes nothing.
struct PassTables {
    std::optional<PixelTable<3>> saturationAndValue;
    std::optional<PixelTable<3>> colour;

    explicit PassTables(const BrightnessSettings& settings) {
        const ChannelTable tS = saturationTable(settings.saturationValue);
        const ChannelTable tV = brightnessTable(settings.brightnessValue);
        if (tS != kIdentity || tV != kIdentity) {
            saturationAndValue = pixelTableOf(kIdentity, tS, tV);
        }
        // Contrast, then colour balance, folded into one table per channel.
        const ChannelTable first = contrastTable(settings.contrastValue).value_or(kIdentity);
        const ChannelTable red = compose(first, colourBalanceTable(settings.greenToRedValue));
        const ChannelTable green = compose(first, colourBalanceTable(settings.magentaToGreenValue));
        const ChannelTable blue = compose(first, colourBalanceTable(settings.yellowToBlueValue));
        if (red != kIdentity || green != kIdentity || blue != kIdentity) {
            colour = pixelTableOf(red, green, blue);
        }
    }
};

// The pass from HSV rows into `out` (RGB rows of the same size, memory of their own). False
// (logged) when a kernel fails.
bool adjustInto(const ConstPixelRows& hsv, const PixelRows& out, const PassTables& tables) {
    // The conversion back and the colour look-up work in place on `out`.
    if (tables.saturationAndValue) {
        if (!ImageKernels::lookUp(hsv, out, *tables.saturationAndValue) ||
            !ImageKernels::hsvToRgb(out, out)) {
            return false;
        }
    } else if (!ImageKernels::hsvToRgb(hsv, out)) {
        return false;
    }
    return !tables.colour || ImageKernels::lookUp(out, out, *tables.colour);
}

}  // namespace

QImage adjustedImage(const ThreeChannelImage& hsv, const BrightnessSettings& settings) {
    if (hsv.empty()) {
        return {};
    }
    // Every step writes into the result's own memory: one large allocation per pass, so the
    // memory of the previous pass is reused rather than faulted in again.
    QImage result(hsv.width(), hsv.height(), QImage::Format_RGB888);
    if (result.isNull() || !adjustInto(hsv.pixels(), wrapRgbPixels(result), PassTables(settings))) {
        return {};
    }
    return result;
}

QImage adjustedPicture(const QImage& image, const BrightnessSettings& settings) {
    if (image.isNull() || image.devicePixelRatio() != 1) {
        return adjustedImage(makeHsvCopy(image), settings);
    }
    QImage result(image.size(), QImage::Format_RGB888);
    if (result.isNull()) {
        return {};
    }
    const PassTables tables(settings);
    const int bands = (image.height() + kBandRows - 1) / kBandRows;
    const uchar* pixels = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    const PixelRows out = wrapRgbPixels(result);  // taken once: bits() detaches, threads must not
    // Set by any band whose kernels fail.
    std::atomic<bool> failed = false;
    ImageKernels::parallelFor(0, bands, [&](int first, int end) {
        for (int band = first; band < end; ++band) {
            const int top = band * kBandRows;
            const int rows = std::min(kBandRows, image.height() - top);
            // A read-only view of the band's rows, bridged and converted on its own.
            const QImage view(pixels + top * stride, image.width(), rows, stride, image.format());
            const ThreeChannelImage hsv = makeHsvCopy(view);
            if (hsv.empty() || !adjustInto(hsv.pixels(), out.rows(top, rows), tables)) {
                failed = true;
                return;
            }
        }
    });
    return failed ? QImage() : result;
}
