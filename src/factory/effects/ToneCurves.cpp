/*
 * Builds the eighteen tone-curve tables while the program is compiled. Each table is a cubic
 * Hermite interpolation through nine output samples at fixed inputs, using the slopes from
 * monotoneSlopes, and each of its 256 entries is rounded and clamped to 0..255. constinit makes
 * the tables constant-initialised, so they are ready before any dynamic initialiser reads them.
 */
#include "factory/effects/ToneCurves.h"

#include <cstddef>

namespace {

constexpr std::size_t kSampleCount = 9;
using Samples = std::array<int, kSampleCount>;
constexpr std::array<int, kSampleCount> kSampleInputs{0, 32, 64, 96, 128, 160, 192, 224, 255};

// Slopes at the samples that keep a cubic Hermite curve monotone between monotone samples
// (Fritsch and Butland's weighted harmonic mean; zero at a turn or a flat stretch), so no curve
// rises above its neighbours' samples or wraps past 0..255.
constexpr std::array<double, kSampleCount> monotoneSlopes(const Samples& y) {
    std::array<double, kSampleCount - 1> width{};
    std::array<double, kSampleCount - 1> secant{};
    for (std::size_t k = 0; k + 1 < kSampleCount; ++k) {
        width[k] = kSampleInputs[k + 1] - kSampleInputs[k];
        // The integer difference is divided by a double width, so this is a floating-point
        // division. The last interval, 224..255, is 31 wide rather than 32.
        secant[k] = (y[k + 1] - y[k]) / width[k];
    }
    std::array<double, kSampleCount> slope{};
    // The two end samples take the slope of their only neighbouring secant.
    slope[0] = secant[0];
    slope[kSampleCount - 1] = secant[kSampleCount - 2];
    for (std::size_t k = 1; k + 1 < kSampleCount; ++k) {
        const double before = secant[k - 1];
        const double after = secant[k];
        // Where the secants change sign or one is flat, a zero slope keeps the curve from
        // overshooting the sample.
        if (before * after <= 0.0) {
            slope[k] = 0.0;
            continue;
        }
        const double w1 = 2.0 * width[k] + width[k - 1];
        const double w2 = width[k] + 2.0 * width[k - 1];
        // Example: equal widths of 32 give w1 = w2 = 96, so the slope is the harmonic mean;
        // secants of 1 and 2 give 192 / 144 = 4/3.
        slope[k] = (w1 + w2) / (w1 / before + w2 / after);
    }
    return slope;
}

constexpr ToneCurve makeToneCurve(const Samples& y) {
    const auto slope = monotoneSlopes(y);
    ToneCurve curve{};
    std::size_t k = 0;
    for (int x = 0; x < 256; ++x) {
        // The loop moves to the interval that holds x, with x = 32 staying in interval 0 at t = 1.
        // Since k stops at 7, the last interval covers x up to 255.
        while (k + 2 < kSampleCount && x > kSampleInputs[k + 1]) {
            ++k;
        }
        const double h = kSampleInputs[k + 1] - kSampleInputs[k];
        const double t = (x - kSampleInputs[k]) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double value = (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * slope[k] +
                             (-2 * t3 + 3 * t2) * y[k + 1] + (t3 - t2) * h * slope[k + 1];
        // Adding 0.5 and truncating rounds non-negative values half up. A negative value truncates
        // toward zero and is then clamped to 0 anyway.
        const int rounded = static_cast<int>(value + 0.5);
        curve[static_cast<std::size_t>(x)] = rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded);
    }
    return curve;
}

}  // namespace

constinit const ToneCurve rCurve_1 = makeToneCurve({0, 12, 48, 92, 144, 189, 220, 243, 253});
constinit const ToneCurve gCurve_1 = makeToneCurve({0, 11, 61, 126, 181, 212, 228, 236, 244});
constinit const ToneCurve bCurve_1 = makeToneCurve({0, 9, 42, 78, 120, 156, 191, 214, 227});

constinit const ToneCurve rCurve_6 = makeToneCurve({0, 45, 93, 135, 168, 193, 215, 232, 252});
constinit const ToneCurve gCurve_6 = makeToneCurve({0, 24, 59, 100, 156, 203, 226, 240, 251});
constinit const ToneCurve bCurve_6 = makeToneCurve({0, 24, 47, 71, 95, 127, 156, 187, 214});

constinit const ToneCurve rCurve_7 = makeToneCurve({0, 56, 112, 157, 193, 210, 226, 241, 252});
constinit const ToneCurve gCurve_7 = makeToneCurve({0, 45, 94, 137, 176, 197, 217, 234, 252});
constinit const ToneCurve bCurve_7 = makeToneCurve({0, 35, 80, 124, 166, 183, 199, 219, 249});

constinit const ToneCurve rCurve_8 = makeToneCurve({0, 38, 164, 250, 254, 254, 254, 254, 254});
constinit const ToneCurve gCurve_8 = makeToneCurve({0, 77, 167, 221, 248, 254, 254, 254, 254});
constinit const ToneCurve bCurve_8 = makeToneCurve({60, 92, 137, 173, 199, 209, 209, 209, 209});

constinit const ToneCurve rCurve_9 = makeToneCurve({0, 17, 61, 115, 174, 228, 252, 252, 252});
constinit const ToneCurve gCurve_9 = makeToneCurve({0, 14, 49, 94, 144, 195, 239, 253, 254});
constinit const ToneCurve bCurve_9 = makeToneCurve({0, 21, 72, 132, 196, 246, 252, 252, 252});

constinit const ToneCurve rCurve_10 = makeToneCurve({0, 0, 21, 55, 152, 216, 252, 252, 252});
constinit const ToneCurve gCurve_10 = makeToneCurve({0, 0, 68, 128, 176, 215, 253, 254, 254});
constinit const ToneCurve bCurve_10 = makeToneCurve({0, 0, 93, 156, 202, 242, 252, 252, 253});
