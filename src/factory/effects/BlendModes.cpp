#include "factory/effects/BlendModes.h"

#include "platform/core/Log.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>

namespace {

using Colour = std::array<double, 3>;

double lum(const Colour& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Brings a colour whose components left 0..1 back into range along the line through its grey of
// the same luminosity, so the luminosity survives.
Colour clipColour(Colour c) {
    const double l = lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (double& v : c) {
        if (n < 0.0) {
            v = l + (v - l) * l / (l - n);
        }
        if (x > 1.0) {
            v = l + (v - l) * (1.0 - l) / (x - l);
        }
    }
    return c;
}

Colour setLum(Colour c, double l) {
    const double d = l - lum(c);
    for (double& v : c) {
        v += d;
    }
    return clipColour(c);
}

double sat(const Colour& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// The colour with saturation s: its largest component becomes s, its smallest 0, the middle one
// keeps its place between them.
Colour setSat(Colour c, double s) {
    std::array<int, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&c](int a, int b) { return c[a] < c[b]; });
    double& lo = c[order[0]];
    double& mid = c[order[1]];
    double& hi = c[order[2]];
    if (hi > lo) {
        mid = (mid - lo) * s / (hi - lo);
        hi = s;
    } else {
        mid = 0.0;
        hi = 0.0;
    }
    lo = 0.0;
    return c;
}

Colour blendColours(const Colour& backdrop, const Colour& source, BlendMode mode) {
    switch (mode) {
        case BlendMode::Hue:
            return setLum(setSat(source, sat(backdrop)), lum(backdrop));
        case BlendMode::Saturation:
            return setLum(setSat(backdrop, sat(source)), lum(backdrop));
        case BlendMode::Color:
            return setLum(source, lum(backdrop));
        case BlendMode::Luminosity:
            return setLum(backdrop, lum(source));
        default:
            return source;
    }
}

Colour unpremultiplied(QRgb p) {
    const int a = qAlpha(p);
    if (a == 0) {
        return {0.0, 0.0, 0.0};
    }
    return {double(qRed(p)) / a, double(qGreen(p)) / a, double(qBlue(p)) / a};
}

int toByte(double v) {
    return std::clamp(int(v * 255.0 + 0.5), 0, 255);
}

}  // namespace

std::optional<QPainter::CompositionMode> painterCompositionMode(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal:
            return QPainter::CompositionMode_SourceOver;
        case BlendMode::ColorBurn:
            return QPainter::CompositionMode_ColorBurn;
        case BlendMode::SourceAtop:
            return QPainter::CompositionMode_SourceAtop;
        default:
            return std::nullopt;
    }
}

QRgb blendNonSeparablePixel(QRgb backdrop, QRgb source, BlendMode mode) {
    const double as = qAlpha(source) / 255.0;
    const double ab = qAlpha(backdrop) / 255.0;
    const Colour mixed = blendColours(unpremultiplied(backdrop), unpremultiplied(source), mode);
    const std::array<int, 3> s{qRed(source), qGreen(source), qBlue(source)};
    const std::array<int, 3> b{qRed(backdrop), qGreen(backdrop), qBlue(backdrop)};
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = toByte((1.0 - ab) * s[i] / 255.0 + (1.0 - as) * b[i] / 255.0 + as * ab * mixed[i]);
    }
    const int alpha = toByte(as + ab - as * ab);
    // Rounding may not lift a component above its alpha in a premultiplied pixel.
    return qRgba(std::min(out[0], alpha), std::min(out[1], alpha), std::min(out[2], alpha), alpha);
}

bool blendImage(QImage& destination, const QImage& source, BlendMode mode, qreal opacity) {
    if (destination.isNull() || destination.size() != source.size() ||
        destination.format() != QImage::Format_ARGB32_Premultiplied) {
        platform::log(
            QStringLiteral("blendImage: the source (%1 x %2) does not fit the destination")
                .arg(source.width())
                .arg(source.height()));
        return false;
    }
    if (const auto composition = painterCompositionMode(mode)) {
        QPainter painter(&destination);
        painter.setCompositionMode(*composition);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, source);
        return true;
    }
    const QImage top = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double fade = std::clamp(double(opacity), 0.0, 1.0);
    uchar* const bits = destination.bits();  // detach once, before the rows are shared out
    const qsizetype stride = destination.bytesPerLine();
    cv::parallel_for_(cv::Range(0, destination.height()), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
            const auto* in = reinterpret_cast<const QRgb*>(top.constScanLine(y));
            for (int x = 0; x < destination.width(); ++x) {
                QRgb s = in[x];
                if (fade < 1.0) {
                    const auto scale = [fade](int v) { return int(v * fade + 0.5); };
                    s = qRgba(scale(qRed(s)), scale(qGreen(s)), scale(qBlue(s)), scale(qAlpha(s)));
                }
                out[x] = blendNonSeparablePixel(out[x], s, mode);
            }
        }
    });
    return true;
}
