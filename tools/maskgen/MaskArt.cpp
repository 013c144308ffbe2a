/*
 * Draws every effect mask pixel by pixel from closed-form formulas and a fixed integer hash noise,
 * then saves them into the package. paint walks pixel centres and hands each pixel painter a Point
 * in a -1..1 frame, with x stretched by the aspect ratio so circles stay round. Grey clip masks,
 * tinted burn masks and ARGB overlays differ only in the painter and pixel format they pass.
 * drawAllMasks pairs each source with a file stem and draws it at both sizes, and writeAllMasks
 * saves that list in order, JPEG or PNG by extension.
 */
#include "MaskArt.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

const Colour kWhite{255, 255, 255};

// Hermite ease from 0 at edge0 to 1 at edge1, clamped outside; for example, smoothstep(0, 1, 0.25)
// = 0.0625 * 2.5 = 0.15625.
double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Linear blend with no clamp: t=0 gives a, t=1 gives b, and callers keep t in 0..1.
Colour mix(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Rounds to the nearest integer and clamps to a byte; for example, 255.6 rounds to 256 and is
// stored as 255, and -3 is stored as 0.
int byte(double v) {
    return std::clamp(int(std::lround(v)), 0, 255);
}

QRgb rgb(const Colour& c) {
    return qRgb(byte(c.r), byte(c.g), byte(c.b));
}

// Adding 360 before fmod keeps hues down to -360 positive; saturation 0.85 and full value give a
// bright but not fully pure colour.
Colour hueColour(double degrees) {
    const QColor c = QColor::fromHsvF(std::fmod(degrees + 360.0, 360.0) / 360.0, 0.85, 1.0);
    return {c.redF() * 255.0, c.greenF() * 255.0, c.blueF() * 255.0};
}

// Smooth value noise from an integer hash: the same numbers on every machine.
double lattice(int x, int y, std::uint32_t seed) {
    // Unsigned arithmetic wraps modulo 2^32, so the hash is the same on every platform, including
    // for negative cell coordinates.
    std::uint32_t h =
        std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits divided by 65535 give a value in 0..1 inclusive.
    return (h & 0xffffu) / 65535.0;
}

// Bilinear interpolation of the four surrounding lattice values, with the fractions eased by
// smoothstep; at integer points it returns the lattice value itself, and floor keeps negative
// coordinates in the correct cell.
double valueNoise(double x, double y, std::uint32_t seed) {
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const double fx = smoothstep(0.0, 1.0, x - ix);
    const double fy = smoothstep(0.0, 1.0, y - iy);
    const double top =
        lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * fx;
    const double bottom = lattice(ix, iy + 1, seed) +
                          (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// Three octaves of noise, 0..1, over picture coordinates (independent of the pixel size).
double fractalNoise(double x, double y, std::uint32_t seed) {
    // The weights 0.55 + 0.3 + 0.15 add up to 1, so the sum stays in 0..1; distinct seeds keep the
    // octaves from lining up.
    return 0.55 * valueNoise(x, y, seed) + 0.3 * valueNoise(2.1 * x, 2.1 * y, seed + 1) +
           0.15 * valueNoise(4.3 * x, 4.3 * y, seed + 2);
}

// Coordinates handed to a painter of one pixel: u and v run over -1..1 across the picture (v
// downwards); x = u x aspect and y = v keep circles round.
struct Point {
    double u, v, x, y;
    // Lets the television painter work in whole pixel rows, independent of the -1..1 frame.
    int row;  // the pixel row, for line patterns
};

using PixelPainter = std::function<QRgb(const Point&)>;

// Writes each scanline as QRgb words, which matches the 32-bit RGB32 and ARGB32 formats every
// caller passes.
QImage paint(QSize size, QImage::Format format, const PixelPainter& painter) {
    QImage image(size, format);
    // For the 1024x768 size, aspect is 1.333, so x runs over about -1.333..1.333 while y runs over
    // -1..1.
    const double aspect = double(size.width()) / size.height();
    for (int row = 0; row < size.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        // Sampling at pixel centres keeps the frame symmetric; with 768 rows, row 0 gives v =
        // 0.5/768*2-1, about -0.9987.
        const double v = (row + 0.5) / size.height() * 2.0 - 1.0;
        for (int column = 0; column < size.width(); ++column) {
            const double u = (column + 0.5) / size.width() * 2.0 - 1.0;
            line[column] = painter({u, v, u * aspect, v, row});
        }
    }
    return image;
}

QRgb grey(double level) {
    return qRgb(byte(level), byte(level), byte(level));
}

// --- Clip masks (grey coverage).

enum class Shape { Circle, Square };

// Coverage of a soft vignette: 1 inside `inner`, 0 beyond `outer` (in the -1..1 frame).
double vignetteCoverage(const Point& p, Shape shape, double inner, double outer) {
    // The square shape is a superellipse of power 6: a square with rounded corners whose edge
    // midpoints lie at the same distance as the circle's.
    const double distance =
        shape == Shape::Circle
            ? std::hypot(p.u, p.v)
            : std::pow(std::pow(std::abs(p.u), 6.0) + std::pow(std::abs(p.v), 6.0), 1.0 / 6.0);
    return 1.0 - smoothstep(inner, outer, distance);
}

QImage vignette(QSize size, Shape shape, double inner, double outer, bool white) {
    return paint(size, QImage::Format_RGB32, [=](const Point& p) {
        const double coverage = vignetteCoverage(p, shape, inner, outer);
        // White masks invert coverage, so the middle is black and the edges turn white.
        return grey(255.0 * (white ? 1.0 - coverage : coverage));
    });
}

// Scan lines on a rounded screen with a faint brighter roll bar.
QImage television(QSize size) {
    // The large 768-row mask gets a 4-row line period and the small 150-row mask gets 3, so the
    // lines stay visible when the picture is scaled.
    const double period = size.height() >= 400 ? 4.0 : 3.0;
    return paint(size, QImage::Format_RGB32, [=](const Point& p) {
        // The cosine keeps line brightness between 0.29 and 0.95 of full.
        const double line = 0.62 + 0.33 * std::cos(2.0 * kPi * p.row / period);
        // A Gaussian bar centred on v=0.35 brightens by up to 8%; the min below caps the product
        // at 1.
        const double roll = 1.0 + 0.08 * std::exp(-std::pow((p.v - 0.35) / 0.12, 2.0));
        // The screen is a power-4 rounded rectangle that fades to black between distances 0.86 and
        // 1.06.
        const double screen =
            1.0 -
            smoothstep(0.86, 1.06,
                       std::pow(std::pow(std::abs(p.u), 4.0) + std::pow(std::abs(p.v), 4.0), 0.25));
        return grey(255.0 * std::min(1.0, line * roll) * screen);
    });
}

// --- Burn masks (light tints).

QImage agedPaper(QSize size, bool ancient) {
    return paint(size, QImage::Format_RGB32, [=](const Point& p) {
        const double r = std::hypot(p.u, p.v);
        // Sampling y three times as densely as x stretches the noise features along x, which gives
        // horizontal fibres.
        const double fibre = fractalNoise(p.x * 3.0, p.y * 9.0, 11);
        if (!ancient) {
            const Colour base = mix({255, 247, 230}, {216, 176, 128}, smoothstep(0.35, 1.45, r));
            return rgb(mix(base, {232, 206, 168}, 0.25 * fibre));
        }
        const Colour base = mix({252, 236, 200}, {170, 122, 72}, smoothstep(0.2, 1.35, r));
        const double blotch = smoothstep(0.58, 0.8, fractalNoise(p.x * 2.2, p.y * 2.2, 29));
        // Two thin Gaussian ridges along the lines y = 0.35x + 0.1 and x + 0.8y = 0.45 darken the
        // paper as folds, at 0.5 and 0.35 strength.
        const double crease = std::exp(-std::pow((p.y - 0.35 * p.x - 0.1) / 0.012, 2.0)) * 0.5 +
                              std::exp(-std::pow((p.x + 0.8 * p.y - 0.45) / 0.01, 2.0)) * 0.35;
        Colour c = mix(base, {196, 150, 96}, 0.55 * blotch);
        c = mix(c, {150, 112, 70}, crease);
        return rgb(mix(c, {224, 196, 150}, 0.3 * fibre));
    });
}

// One rainbow arc around (cx, cy): strength and colour for a point, outer edge red.
Colour rainbowArc(const Point& p, Colour c, double cx, double cy, double radius, double width,
                  double strength, bool reversed) {
    const double d =
        (std::hypot(p.x - cx, p.y - cy) - radius) / width;  // -0.5..0.5 inside the band
    // Points beyond 0.75 band widths keep their colour unchanged and skip the colour work.
    if (std::abs(d) > 0.75) {
        return c;
    }
    // With y increasing downwards, along is 0 at the top and reaches 1 at y = -0.2, so the band is
    // cut to 30% strength towards the lower ends of the arc.
    const double along = smoothstep(-1.0, -0.2, p.y);  // fades towards the ends of the arc
    // For the main arc the outer edge d=0.5 gives t=1 and hue 0, which is red, and the inner edge
    // gives t=0 and hue 270, which is violet; reversed swaps this for the outer, secondary arc.
    const double t = reversed ? 0.5 - d : d + 0.5;
    const double band = std::exp(-std::pow(d / 0.42, 4.0)) * strength * (1.0 - 0.7 * along);
    return mix(c, hueColour(270.0 * (1.0 - std::clamp(t, 0.0, 1.0))), band);
}

QImage rainbow(QSize size, bool twoArcs) {
    return paint(size, QImage::Format_RGB32, [=](const Point& p) {
        Colour c = mix(kWhite, {255, 244, 236}, smoothstep(-1.0, 1.0, p.v) * 0.6);
        // The centre (0.25, 1.7) lies below the picture, so a 2.0 radius puts the crest of the arc
        // at y = -0.3, in the upper half.
        c = rainbowArc(p, c, 0.25, 1.7, 2.0, 0.38, 0.55, false);
        if (twoArcs) {
            c = rainbowArc(p, c, 0.25, 1.7, 2.55, 0.42, 0.32, true);
        }
        return rgb(c);
    });
}

QImage explosion(QSize size) {
    const double cx = 0.2;
    const double cy = -0.15;
    return paint(size, QImage::Format_RGB32, [=](const Point& p) {
        const double dx = p.x - cx;
        const double dy = p.y - cy;
        const double rho = std::hypot(dx, dy);
        const double angle = std::atan2(dy, dx);
        // Noise on the angle shifts the phase of the rays, so the 22 rays below are spaced
        // unevenly.
        const double jitter = 2.5 * valueNoise(angle * 3.0 + 10.0, 0.5, 47);
        // Raising to the tenth power narrows each cosine lobe into a thin ray, and a second noise
        // term varies each ray's length.
        const double rays = std::pow(0.5 + 0.5 * std::cos(angle * 22.0 + jitter), 10.0) *
                            (0.5 + 0.5 * valueNoise(angle * 7.0 + 20.0, 1.5, 53));
        // A Gaussian core around the burst centre (0.2, -0.15) reaches 1 at the centre and falls
        // to about 0.29 at a distance of 0.1^0.5 (0.32).
        const double core = std::exp(-rho * rho / 0.08);
        const double heat = std::clamp(core + rays * std::exp(-rho / 0.9), 0.0, 1.0);
        const Colour flame = mix({255, 236, 130}, {255, 110, 50}, smoothstep(0.0, 1.3, rho));
        return rgb(mix(kWhite, flame, 0.85 * heat));
    });
}

QImage sunlight(QSize size) {
    struct Spot {
        double x, y, radius;
        Colour colour;
    };
    // The fixed spot table, static so it is built once, gives identical output on every build.
    static const Spot spots[] = {
        {-0.95, -0.62, 0.16, {255, 196, 120}}, {-0.55, -0.35, 0.10, {255, 214, 150}},
        {-0.18, -0.08, 0.22, {255, 176, 104}}, {0.22, 0.2, 0.08, {255, 226, 170}},
        {0.52, 0.41, 0.14, {255, 190, 130}},   {0.86, 0.66, 0.06, {255, 210, 140}},
        {-0.7, 0.1, 0.07, {255, 220, 160}},    {0.1, -0.6, 0.09, {255, 205, 150}},
    };
    return paint(size, QImage::Format_RGB32, [](const Point& p) {
        // The glow is centred at (-1.5, -1.1), outside the top-left corner, so only its fringe
        // warms the picture.
        const double glow = std::exp(-(std::pow(p.x + 1.5, 2.0) + std::pow(p.y + 1.1, 2.0)) / 1.4);
        Colour c = mix(kWhite, {255, 200, 120}, 0.7 * glow);
        for (const Spot& s : spots) {
            const double d = std::hypot(p.x - s.x, p.y - s.y) / s.radius;
            // Each spot is at most 45% opaque and fades out between 0.8 and 1.0 of its radius; the
            // (0.75 + 0.25d) term makes its rim a little stronger than its middle.
            c = mix(c, s.colour, 0.45 * (1.0 - smoothstep(0.8, 1.0, d)) * (0.75 + 0.25 * d));
        }
        return rgb(c);
    });
}

// --- Overlays (PNG with transparency).

QRgb overlay(const Colour& c, double alpha) {
    // Alpha is clamped to 0..1 before scaling, so a sum over 1, such as in magicHour, stays fully
    // opaque.
    return qRgba(byte(c.r), byte(c.g), byte(c.b), byte(255.0 * std::clamp(alpha, 0.0, 1.0)));
}

QImage lomoCover(QSize size) {
    return paint(size, QImage::Format_ARGB32, [](const Point& p) {
        const double r = std::hypot(p.u, p.v);
        // The centre stays clear out to r = 0.5 and the corners (r ≈ 1.41) approach 95% dark blue.
        return overlay({8, 8, 20}, 0.95 * std::pow(smoothstep(0.5, 1.42, r), 1.2));
    });
}

QImage softVignette(QSize size) {
    return paint(size, QImage::Format_ARGB32, [](const Point& p) {
        const double r = std::hypot(p.u, p.v);
        return overlay({34, 22, 12}, 0.8 * smoothstep(0.4, 1.5, r));
    });
}

QImage magicHour(QSize size) {
    return paint(size, QImage::Format_ARGB32, [](const Point& p) {
        // The warm light sits beyond the top-right corner and the pink light beyond the
        // bottom-left, since v runs downwards.
        const double warm = std::exp(-(std::pow(p.u - 1.1, 2.0) + std::pow(p.v + 1.1, 2.0)) / 0.9);
        const double pink = std::exp(-(std::pow(p.u + 1.2, 2.0) + std::pow(p.v - 1.2, 2.0)) / 0.6);
        const double total = 0.12 + 0.55 * warm + 0.4 * pink;
        // The hue follows the share of each light; 1e-9 avoids 0/0 where both are negligible.
        const Colour c = mix({255, 150, 60}, {235, 90, 130}, pink / (warm + pink + 1e-9));
        return overlay(c, total);
    });
}

}  // namespace

// Each of the 20 sources is drawn at both sizes, giving 40 images in the order of the table, large
// before small.
QList<MaskArt> drawAllMasks() {
    struct Source {
        QString stem;
        QString extension;
        std::function<QImage(QSize)> draw;
    };
    const QString jpg = QStringLiteral(".jpg");
    const QString png = QStringLiteral(".png");
    const auto circle = [](double inner, double outer, bool white) {
        return [=](QSize s) { return vignette(s, Shape::Circle, inner, outer, white); };
    };
    const auto square = [](double inner, double outer, bool white) {
        return [=](QSize s) { return vignette(s, Shape::Square, inner, outer, white); };
    };
    const QList<Source> sources{
        {"vintage_default", jpg, [](QSize s) { return agedPaper(s, false); }},
        {"vintage_ancient", jpg, [](QSize s) { return agedPaper(s, true); }},
        {"vintage_oldtv", jpg, television},
        {"colors_rainbow", jpg, [](QSize s) { return rainbow(s, false); }},
        {"colors_rainbows", jpg, [](QSize s) { return rainbow(s, true); }},
        {"colors_explosion", jpg, explosion},
        {"colors_sunlight", jpg, sunlight},
        {"vignette_black_big_circle", jpg, circle(0.7, 1.45, false)},
        {"vignette_black_mid_circle", jpg, circle(0.5, 1.2, false)},
        {"vignette_black_small_circle", jpg, circle(0.3, 0.95, false)},
        {"vignette_black_big_square", jpg, square(0.75, 1.05, false)},
        {"vignette_black_mid_square", jpg, square(0.5, 0.9, false)},
        {"vignette_white_big_circle", jpg, circle(0.7, 1.45, true)},
        {"vignette_white_mid_circle", jpg, circle(0.5, 1.2, true)},
        {"vignette_white_small_circle", jpg, circle(0.3, 0.95, true)},
        {"vignette_white_big_square", jpg, square(0.75, 1.05, true)},
        {"vignette_white_mid_square", jpg, square(0.5, 0.9, true)},
        {"lomo_cover", png, lomoCover},
        {"vignette", png, softVignette},
        {"magichour", png, magicHour},
    };
    QList<MaskArt> masks;
    for (const Source& source : sources) {
        const QString stem = QStringLiteral("effect_mask/Quivra_") + source.stem;
        masks.append({stem + source.extension, source.draw(kLargeMaskSize)});
        // The "_s" suffix goes before the extension, for example
        // "effect_mask/Quivra_vignette_s.png".
        masks.append({stem + QStringLiteral("_s") + source.extension, source.draw(kSmallMaskSize)});
    }
    return masks;
}

// Every mask is drawn before the first file is written; the loop stops at the first failure,
// leaving the files already written in place.
bool writeAllMasks(const QString& packageDir, QString* error) {
    const QDir root(packageDir);
    for (const MaskArt& mask : drawAllMasks()) {
        const QString path = root.filePath(mask.fileName);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
            return false;
        }
        const bool jpeg = mask.fileName.endsWith(QStringLiteral(".jpg"));
        // JPEG masks are written at quality 92; -1 gives PNG the encoder's default compression.
        if (!mask.image.save(path, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}
