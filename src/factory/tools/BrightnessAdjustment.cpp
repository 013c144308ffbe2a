#include "factory/tools/BrightnessAdjustment.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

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

// One LUT of three channels, in the Mat's channel order.
cv::Mat lutOf(const ChannelTable& first, const ChannelTable& second, const ChannelTable& third) {
    cv::Mat lut(1, 256, CV_8UC3);
    auto* row = lut.ptr<cv::Vec3b>(0);
    for (size_t i = 0; i < 256; ++i) {
        row[i] = cv::Vec3b(first[i], second[i], third[i]);
    }
    return lut;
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

cv::Mat makeHsvCopy(const QImage& image) {
    cv::Mat hsv = CreateIplImageFromUIImage(image);
    if (hsv.empty()) {
        return {};
    }
    // Converted in place (through a second header, see adjustedImage): no further copy of a
    // working-size picture.
    const cv::Mat rgb = hsv;
    cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
    return hsv;
}

namespace {

// The three tables of a pass as OpenCV lookups; empty when the step changes nothing.
struct PassTables {
    cv::Mat saturationAndValue;
    cv::Mat colour;

    explicit PassTables(const BrightnessSettings& settings) {
        const ChannelTable tS = saturationTable(settings.saturationValue);
        const ChannelTable tV = brightnessTable(settings.brightnessValue);
        if (tS != kIdentity || tV != kIdentity) {
            saturationAndValue = lutOf(kIdentity, tS, tV);
        }
        // Contrast, then colour balance, folded into one table per channel.
        const ChannelTable first = contrastTable(settings.contrastValue).value_or(kIdentity);
        const ChannelTable red = compose(first, colourBalanceTable(settings.greenToRedValue));
        const ChannelTable green = compose(first, colourBalanceTable(settings.magentaToGreenValue));
        const ChannelTable blue = compose(first, colourBalanceTable(settings.yellowToBlueValue));
        if (red != kIdentity || green != kIdentity || blue != kIdentity) {
            colour = lutOf(red, green, blue);
        }
    }
};

// The pass from an HSV picture into `out` (RGB of the same size, memory of its own).
void adjustInto(const cv::Mat& hsv, cv::Mat& out, const PassTables& tables) {
    // A second header over the output: OpenCV copies its input first when it is the very output
    // object, and these conversions read each pixel before writing it.
    const cv::Mat in = out;
    if (tables.saturationAndValue.empty()) {
        cv::cvtColor(hsv, out, cv::COLOR_HSV2RGB);
    } else {
        cv::LUT(hsv, tables.saturationAndValue, out);
        cv::cvtColor(in, out, cv::COLOR_HSV2RGB);
    }
    if (!tables.colour.empty()) {
        cv::LUT(in, tables.colour, out);
    }
}

cv::Mat wrapRows(QImage& image, int top, int rows) {
    return cv::Mat(rows, image.width(), CV_8UC3, image.scanLine(top),
                   static_cast<size_t>(image.bytesPerLine()));
}

}  // namespace

QImage adjustedImage(const cv::Mat& hsv, const BrightnessSettings& settings) {
    if (hsv.empty() || hsv.type() != CV_8UC3 || hsv.dims != 2) {
        return {};
    }
    // Every step writes into the result's own memory: one large allocation per pass, so the
    // memory of the previous pass is reused rather than faulted in again.
    QImage result(hsv.cols, hsv.rows, QImage::Format_RGB888);
    if (result.isNull()) {
        return {};
    }
    cv::Mat out = wrapRows(result, 0, result.height());
    adjustInto(hsv, out, PassTables(settings));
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
    uchar* resultPixels = result.bits();  // taken once: bits() detaches, threads must not
    const qsizetype resultStride = result.bytesPerLine();
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int band = range.start; band < range.end; ++band) {
            const int top = band * kBandRows;
            const int rows = std::min(kBandRows, image.height() - top);
            // A read-only view of the band's rows, bridged and converted on its own.
            const QImage view(pixels + top * stride, image.width(), rows, stride, image.format());
            cv::Mat hsv = CreateIplImageFromUIImage(view);
            const cv::Mat rgb = hsv;
            cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
            cv::Mat out(rows, image.width(), CV_8UC3, resultPixels + top * resultStride,
                        static_cast<size_t>(resultStride));
            adjustInto(hsv, out, tables);
        }
    });
    return result;
}
