// The film-grain effect ("8mm"): every channel scaled by its own random factor.
#include "factory/effects/EffectImages.h"
#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/RowBands.h"

#include <random>

namespace {

constexpr int kFactorCount = 129;

// SplitMix64: small, fast and well mixed. Each row gets its own stream derived from the seed,
// so the picture is the same however the rows are spread over threads.
class RowRandom {
public:
    RowRandom(std::uint64_t seed, int row)
        : state_(seed ^ (0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(row + 1))) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// scaled[k][v] = clamp(v x f) with f = k / 255 + 1 - 0.25 in single precision, k = r mod 129.
using ScaledValues = std::array<ChannelTable, kFactorCount>;
const ScaledValues& scaledValues() {
    static const ScaledValues values = [] {
        ScaledValues all{};
        for (int k = 0; k < kFactorCount; ++k) {
            const float factor = static_cast<float>(k) / 255.0f + 1.0f - 0.25f;
            all[static_cast<size_t>(k)] = makeChannelTable([factor](int v) {
                return clampToByte(static_cast<int>(static_cast<float>(v) * factor));
            });
        }
        return all;
    }();
    return values;
}

}  // namespace

std::uint64_t freshNoiseSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

QImage getNoiseImage(const QImage& image, std::uint64_t seed) {
    std::optional<PassImages> images = workImageWithResult(image);
    if (!images) {
        return {};
    }
    const QImage& source = images->source;
    QImage& result = images->result;
    const ScaledValues& scaled = scaledValues();
    const int width = source.width();
    uchar* const target = result.bits();
    const qsizetype stride = result.bytesPerLine();
    // About 5 ns a pixel: three draws.
    forEachRowBand(source.height(), std::int64_t{width} * 5, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            RowRandom random(seed, y);
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(target + y * stride);
            const auto draw = [&](int value) {
                return scaled[random.next() % kFactorCount][static_cast<size_t>(value)];
            };
            for (int x = 0; x < width; ++x) {
                // R, G, B drawn in that order.
                const std::uint8_t r = draw(qRed(in[x]));
                const std::uint8_t g = draw(qGreen(in[x]));
                const std::uint8_t b = draw(qBlue(in[x]));
                out[x] = qRgba(r, g, b, qAlpha(in[x]));
            }
        }
    });
    return result;
}
