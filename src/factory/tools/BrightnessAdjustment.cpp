#include "factory/tools/BrightnessAdjustment.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "factory/effects/OpenCvBridge.h"

namespace {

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
    const cv::Mat rgb = CreateIplImageFromUIImage(image);
    if (rgb.empty()) {
        return {};
    }
    cv::Mat hsv;
    cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
    return hsv;
}

QImage adjustedImage(const cv::Mat& hsv, const BrightnessSettings& settings) {
    if (hsv.empty() || hsv.type() != CV_8UC3) {
        return {};
    }
    const ChannelTable tS = saturationTable(settings.saturationValue);
    const ChannelTable tV = brightnessTable(settings.brightnessValue);
    cv::Mat rgb;
    if (tS == kIdentity && tV == kIdentity) {
        cv::cvtColor(hsv, rgb, cv::COLOR_HSV2RGB);
    } else {
        cv::Mat adjusted;
        cv::LUT(hsv, lutOf(kIdentity, tS, tV), adjusted);
        cv::cvtColor(adjusted, rgb, cv::COLOR_HSV2RGB);
    }

    // Contrast, then colour balance, folded into one table per channel.
    const std::optional<ChannelTable> tC = contrastTable(settings.contrastValue);
    const ChannelTable first = tC.value_or(kIdentity);
    const ChannelTable red = compose(first, colourBalanceTable(settings.greenToRedValue));
    const ChannelTable green = compose(first, colourBalanceTable(settings.magentaToGreenValue));
    const ChannelTable blue = compose(first, colourBalanceTable(settings.yellowToBlueValue));
    if (red != kIdentity || green != kIdentity || blue != kIdentity) {
        cv::LUT(rgb, lutOf(red, green, blue), rgb);
    }
    return UIImageFromIplImage(rgb);
}
