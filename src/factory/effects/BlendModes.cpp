#include "factory/effects/BlendModes.h"

#include "factory/effects/ImageKernels.h"
#include "platform/core/Log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>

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

// x / 255 rounded as the painter rounds it.
inline int divideBy255(int x) {
    return (x + (x >> 8) + 0x80) >> 8;
}

// ceil(2^32 / d): for numerators below 2^24 and d <= 255, (n * r) >> 32 is exactly n / d (the
// error term stays below 1 / 256 while a fraction is at most 1 - 1 / 255 from the next step).
struct Reciprocals {
    std::array<std::uint64_t, 256> of{};
    constexpr Reciprocals() {
        for (std::uint64_t d = 1; d < 256; ++d) {
            of[d] = ((std::uint64_t(1) << 32) + d - 1) / d;
        }
    }
};
constexpr Reciprocals kReciprocals;

inline int divide(int numerator, int divisor) {
    if (numerator < (1 << 24)) {
        return int((std::uint64_t(numerator) * kReciprocals.of[std::size_t(divisor)]) >> 32);
    }
    return numerator / divisor;
}

inline int burnChannel(int dst, int src, int da, int sa) {
    const int srcDa = src * da;
    const int dstSa = dst * sa;
    const int saDa = sa * da;
    const int rest = src * (255 - da) + dst * (255 - sa);
    if (srcDa + dstSa < saDa) {
        return divideBy255(rest);
    }
    if (src == 0) {
        return divideBy255(dstSa + rest);
    }
    return divideBy255(divide(sa * (srcDa + dstSa - saDa), src) + rest);
}

inline QRgb burnPixel(QRgb backdrop, QRgb source) {
    const int da = qAlpha(backdrop);
    const int sa = qAlpha(source);
    const int alpha = 255 - divideBy255((255 - sa) * (255 - da));
    return qRgba(burnChannel(qRed(backdrop), qRed(source), da, sa),
                 burnChannel(qGreen(backdrop), qGreen(source), da, sa),
                 burnChannel(qBlue(backdrop), qBlue(source), da, sa), alpha);
}

// The burned channel of two opaque pixels, indexed [source][backdrop]: photos and masks are
// opaque nearly everywhere, and one look-up is far cheaper than the division.
const std::array<std::uint8_t, 256 * 256>& opaqueBurnTable() {
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (int src = 0; src < 256; ++src) {
            for (int dst = 0; dst < 256; ++dst) {
                t[std::size_t(src * 256 + dst)] = std::uint8_t(burnChannel(dst, src, 255, 255));
            }
        }
        return t;
    }();
    return table;
}

// x x a / 255 per channel, rounded as the painter rounds it.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// (x x a + y x b) / 255 per channel, rounded as the painter rounds it.
inline quint32 interpolate255(quint32 x, quint32 a, quint32 y, quint32 b) {
    quint32 t = (x & 0xff00ffu) * a + (y & 0xff00ffu) * b;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a + ((y >> 8) & 0xff00ffu) * b;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

}  // namespace

#if defined(__SSE2__)
namespace {

// x / 255 in each 16-bit lane holding a product up to 255 x 255, rounded as byteMul rounds.
inline __m128i divideLanesBy255(__m128i products) {
    const __m128i sum = _mm_add_epi16(products, _mm_srli_epi16(products, 8));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(0x80)), 8);
}

// Two pixels widened to 16-bit lanes (B, G, R, A, B, G, R, A): source-atop of s at `alpha`.
inline __m128i sourceAtopLanes(__m128i s, __m128i d, __m128i alpha) {
    const __m128i faded = divideLanesBy255(_mm_mullo_epi16(s, alpha));
    const __m128i backdropAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(d, 0xff), 0xff);
    const __m128i fadedAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(faded, 0xff), 0xff);
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), fadedAlpha);
    return divideLanesBy255(
        _mm_add_epi16(_mm_mullo_epi16(faded, backdropAlpha), _mm_mullo_epi16(d, inverse)));
}

}  // namespace
#endif

void sourceAtopRow(QRgb* backdrop, const QRgb* source, int count, int constantAlpha, QRgb skip) {
    const auto alpha = quint32(constantAlpha);
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: premultiplied colours keep every sum below 2^16, so
    // the lanes give the bytes of the word-wise arithmetic below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set1_epi16(short(constantAlpha));
    const __m128i skipped = _mm_set1_epi32(int(skip));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backdrop + i));
        const __m128i low =
            sourceAtopLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), alphaLanes);
        const __m128i high =
            sourceAtopLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), alphaLanes);
        const __m128i atop = _mm_packus_epi16(low, high);
        const __m128i keep = _mm_cmpeq_epi32(s, skipped);
        const __m128i result = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, atop));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(backdrop + i), result);
    }
#endif
    for (; i < count; ++i) {
        const quint32 s = byteMul(source[i], alpha);
        const quint32 d = backdrop[i];
        const quint32 atop = interpolate255(s, d >> 24, d, 255u - (s >> 24));
        backdrop[i] = source[i] == skip ? d : atop;
    }
}

QRgb colorBurnPixel(QRgb backdrop, QRgb source) {
    return burnPixel(backdrop, source);
}

void colorBurnRow(QRgb* backdrop, const QRgb* source, int count) {
    const std::uint8_t* const opaque = opaqueBurnTable().data();
    for (int i = 0; i < count; ++i) {
        const QRgb d = backdrop[i];
        const QRgb s = source[i];
        if ((d & s) >= 0xff000000u) {
            const auto burn = [&](int shift) {
                return QRgb(opaque[((s >> shift) & 0xff) * 256 + ((d >> shift) & 0xff)]) << shift;
            };
            backdrop[i] = 0xff000000u | burn(16) | burn(8) | burn(0);
        } else {
            backdrop[i] = burnPixel(d, s);
        }
    }
}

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
    ImageKernels::parallelFor(0, destination.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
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
