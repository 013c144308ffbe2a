/*
 * Generates the four surfaces pixel by pixel. blank sizes the image in device pixels. Each
 * generator maps a pixel's centre back to points by dividing by scale, and combines samples of a
 * seeded Noise into either a brightness factor or a blend between a darker and a lighter tone.
 * shade and mixRgb turn that into an opaque qRgb, and every pixel of every row is written. Because
 * the noise is sampled in points, the pattern keeps its layout across scales.
 */
#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Noise.h"

namespace {

QImage blank(QSizeF size, qreal scale) {
    // Each side is size times scale rounded, with a minimum of 1 pixel; for example, 10.3 points
    // at 2x gives 21. The image is not filled because every generator writes every pixel.
    QImage image(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Multiplies each channel by f, rounds, and clamps to 0 to 255; for example, 200 × 1.3 = 260
// becomes 255. The tone's alpha is dropped and the result is opaque.
QRgb shade(const QColor& c, double f) {
    auto channel = [f](int v) { return std::clamp(static_cast<int>(v * f + 0.5), 0, 255); };
    return qRgb(channel(c.red()), channel(c.green()), channel(c.blue()));
}

// t is clamped, so noise sums outside 0 to 1 pin to the dark or light end.
QRgb mixRgb(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return qRgb(channel(a.red(), b.red()), channel(a.green(), b.green()),
                channel(a.blue(), b.blue()));
}

}  // namespace

QImage Textures::wood(QSizeF size, qreal scale, quint32 seed, const QColor& tone, Grain grain,
                      int planks) {
    QImage image = blank(size, scale);
    const QColor dark = tone.darker(165);
    const QColor light = tone.lighter(128);
    const bool vertical = grain == Grain::Vertical;
    const double across = vertical ? size.width() : size.height();
    // This is the plank width across the grain; for example, 300 points with 3 planks gives 100
    // each. max guards against zero or negative plank counts.
    const double plank = across / std::max(1, planks);
    const QPointF centre(size.width() / 2, size.height() / 2);
    for (int py = 0; py < image.height(); ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        const double y = (py + 0.5) / scale;
        for (int px = 0; px < image.width(); ++px) {
            const double x = (px + 0.5) / scale;
            double u = vertical ? x : y;  // across the grain
            double v = vertical ? y : x;  // along the grain
            // k is the plank index. seam keeps the value 99 for rings, so the seam shading below
            // never applies to them.
            int k = static_cast<int>(std::floor(u / plank));
            double seam = 99;
            if (grain == Grain::Rings) {
                const double dx = x - centre.x();
                const double dy = y - centre.y();
                // Rings use the distance from the centre as u, and the angle times 20 as v, so the
                // noise along the grain varies around the circle. The sine of u then draws
                // concentric rings, and all pixels share plank 0.
                u = std::sqrt(dx * dx + dy * dy);
                v = std::atan2(dy, dx) * 20;
                k = 0;
            } else {
                // u becomes the position inside the plank, shifted by k × 131.7, so neighbouring
                // boards sample different stretches of noise. seam is the distance to the nearer
                // plank edge.
                const double inPlank = u - k * plank;
                seam = std::min(inPlank, plank - inPlank);
                u = inPlank + k * 131.7;
            }
            // Mixing the seed with k gives each plank its own noise.
            const Noise n(Noise::mix(seed, static_cast<quint32>(k)));
            // The warp, within ±17, bends the ring phase. Raising rings to the sixth power keeps
            // only its peaks, for example 0.9 becomes about 0.53 and 0.5 becomes about 0.016.
            const double warp = (n.fbm(u * 0.05, v * 0.006, 3) - 0.5) * 34;
            const double rings = 0.5 + 0.5 * std::sin((u + warp) * 0.55);
            const double late = std::pow(rings, 6);  // thin dark latewood lines
            const double streak = n.fbm(u * 0.8, v * 0.025, 3);
            const double fibre = n.value(u * 2.6, v * 0.35);
            double t = 0.62 * streak + 0.28 * fibre + 0.18 * (1 - late) - 0.08;
            // On a latewood line, t drops by up to 35%.
            t = t * (1 - 0.35 * late);
            QRgb c = mixRgb(dark, light, t);
            if (planks > 1) {
                // For cell values in 0 to 1, each board gets a brightness factor between 0.93 and
                // 1.07.
                c = shade(QColor(c), 0.93 + 0.14 * n.cell(k, 99));  // boards differ a little
            }
            // Within 1 point of a seam, the wood darkens to 0.55 at the seam and 0.85 at 1 point.
            // From 1 to 1.8 points it brightens by 10%, but only when there are several planks.
            // With one plank the image's own edges across the grain count as seams too.
            if (seam < 1.0) {
                c = shade(QColor(c), 0.55 + 0.3 * seam);
            } else if (seam < 1.8 && planks > 1) {
                c = shade(QColor(c), 1.10);
            }
            row[px] = c;
        }
    }
    return image;
}

QImage Textures::paper(QSizeF size, qreal scale, quint32 seed, const QColor& tone) {
    QImage image = blank(size, scale);
    const Noise n(seed);
    for (int py = 0; py < image.height(); ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        const double y = (py + 0.5) / scale;
        for (int px = 0; px < image.width(); ++px) {
            const double x = (px + 0.5) / scale;
            const double mottle = n.fbm(x * 0.018, y * 0.018, 4) - 0.5;
            const double fibre = n.value(x * 1.4, y * 0.5) - 0.5;
            // This term is indexed by device pixels rather than points, so it is the one part of
            // paper that differs between 1x and 2x.
            const double grainy = n.cell(px, py + 50000) - 0.5;
            double f = 1 + 0.07 * mottle + 0.025 * fibre + 0.018 * grainy;
            // The lattice cells are about 0.77 points wide. A cell above 0.9993 darkens by 12%.
            if (n.cell(static_cast<int>(x * 1.3), static_cast<int>(y * 1.3) + 7000) > 0.9993) {
                f -= 0.12;  // a rare fleck
            }
            row[px] = shade(tone, f);
        }
    }
    return image;
}

QImage Textures::linen(QSizeF size, qreal scale, quint32 seed, const QColor& tone) {
    QImage image = blank(size, scale);
    const Noise n(seed);
    // Each thread is 2 points wide in both directions.
    const double period = 2.0;
    for (int py = 0; py < image.height(); ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        const double y = (py + 0.5) / scale;
        const int weftIndex = static_cast<int>(std::floor(y / period));
        const double weftPos = y / period - weftIndex;
        const double weftTone = n.cell(weftIndex, 11) - 0.5;
        for (int px = 0; px < image.width(); ++px) {
            const double x = (px + 0.5) / scale;
            const int warpIndex = static_cast<int>(std::floor(x / period));
            const double warpPos = x / period - warpIndex;
            // Plain weave: warp and weft take turns on top at each crossing.
            const bool warpOnTop = ((warpIndex + weftIndex) & 1) == 0;
            const double warpSlub = n.value(warpIndex * 7.3, y * 0.12);
            const double weftSlub = n.value(x * 0.09, weftIndex * 5.1 + 300);
            // sin(π·pos) is 0 at a thread's edges and 1 at its middle, which rounds each thread.
            // The slub scales that between 0.7 and 1.3.
            const double lit = warpOnTop
                                   ? std::sin(std::numbers::pi * warpPos) * (0.7 + 0.6 * warpSlub)
                                   : std::sin(std::numbers::pi * weftPos) * (0.7 + 0.6 * weftSlub);
            const double threadTone = warpOnTop ? n.cell(warpIndex, 12) - 0.5 : weftTone;
            const double mottle = n.fbm(x * 0.012, y * 0.012, 3) - 0.5;
            // For example, the middle of a top thread with slub 0.5 adds 0.05 to the base 0.975,
            // before the thread and mottle terms.
            const double f = 0.975 + 0.05 * lit + 0.07 * threadTone + 0.07 * mottle;
            row[px] = shade(tone, f);
        }
    }
    return image;
}

QImage Textures::leather(QSizeF size, qreal scale, quint32 seed, const QColor& tone) {
    QImage image = blank(size, scale);
    const Noise n(seed);
    for (int py = 0; py < image.height(); ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        const double y = (py + 0.5) / scale;
        for (int px = 0; px < image.width(); ++px) {
            const double x = (px + 0.5) / scale;
            const double pebble = n.fbm(x * 0.7, y * 0.7, 2) - 0.5;
            // A value sample near 0.5 pushes 1 − |2v − 1| toward 1, and the tenth power keeps only
            // thin creases. For example, v = 0.45 gives 0.9^10 ≈ 0.35.
            const double crease = std::pow(1 - std::abs(2 * n.value(x * 0.09, y * 0.11) - 1), 10);
            const double mottle = n.fbm(x * 0.02, y * 0.02, 3) - 0.5;
            const double f = 1 + 0.14 * pebble - 0.16 * crease + 0.12 * mottle;
            row[px] = shade(tone, f);
        }
    }
    return image;
}
