#include "FreeLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace {

constexpr double kWidth = 240;
constexpr double kHeight = 360;
constexpr double kOverhang = 6;  // how far a box may reach past the canvas edge

// Uniform numbers from a fixed-seed engine; the conversion is ours, so the sequence is the same
// with every standard library.
class Jitter {
public:
    explicit Jitter(std::uint32_t seed) : m_engine(seed) {}
    double between(double low, double high) {
        return low + (high - low) * (double(m_engine()) / 4294967296.0);
    }
    double sign() { return m_engine() & 1u ? 1.0 : -1.0; }

private:
    std::mt19937 m_engine;
};

// A box of the given size about a centre, kept (nearly) on the canvas.
FreeBox box(QPointF centre, double width, double height, double rotate) {
    const double halfW = width / 2, halfH = height / 2;
    centre.setX(std::clamp(centre.x(), halfW - kOverhang, kWidth - halfW + kOverhang));
    centre.setY(std::clamp(centre.y(), halfH - kOverhang, kHeight - halfH + kOverhang));
    return FreeBox{QRectF(centre.x() - halfW, centre.y() - halfH, width, height), rotate};
}

// Prints dropped on a loose grid, overlapping a little, each turned a little.
std::vector<FreeBox> scatter(int photos, Jitter& jitter) {
    const int columns = photos <= 3 ? (photos == 2 ? 1 : 2) : (photos <= 8 ? 2 : 3);
    const int rows = (photos + columns - 1) / columns;
    const double cellW = kWidth / columns, cellH = kHeight / rows;
    std::vector<FreeBox> cells;
    for (int i = 0; i < photos; ++i) {
        const int row = i / columns;
        const int inRow = std::min(columns, photos - row * columns);
        const int column = i % columns;
        const double rowOffset = (columns - inRow) * cellW / 2;
        const QPointF centre(rowOffset + cellW * (column + 0.5) + jitter.between(-8, 8),
                             cellH * (row + 0.5) + jitter.between(-8, 8));
        cells.push_back(box(centre, cellW * 1.12, cellH * 1.12, jitter.between(-0.16, 0.16)));
    }
    return cells;
}

// Prints laid down one after another along the diagonal.
std::vector<FreeBox> cascade(int photos, Jitter& jitter) {
    const double width = std::max(96.0, 170.0 - 10.0 * photos);
    const double height = width * 1.2;
    const QPointF first(width / 2 + 4, height / 2 + 4);
    const QPointF last(kWidth - width / 2 - 4, kHeight - height / 2 - 4);
    std::vector<FreeBox> cells;
    for (int i = 0; i < photos; ++i) {
        const double t = photos == 1 ? 0 : double(i) / (photos - 1);
        // A gentle S so the pile does not read as a ruler line.
        const double sway = 16 * std::sin(t * 2 * std::numbers::pi);
        const QPointF centre = first + (last - first) * t + QPointF(sway, 0);
        const double turn = (i % 2 ? 1 : -1) * jitter.between(0.05, 0.13);
        cells.push_back(box(centre, width, height, turn));
    }
    return cells;
}

// Prints fanned out on one or two gentle arcs, like a hand of cards: the further from the middle,
// the lower and the more turned.
std::vector<FreeBox> fan(int photos, Jitter& jitter) {
    const int arcs = photos <= 5 ? 1 : 2;
    std::vector<FreeBox> cells;
    int placed = 0;
    for (int arc = 0; arc < arcs; ++arc) {
        const int count = arc == 0 ? photos / arcs : photos - placed;
        const double width = arcs == 1 ? 124 : 96;
        const double height = width * 1.3;
        const double baseY = arcs == 1 ? 170 : (arc == 0 ? 100 : 250);
        const double reach = kWidth / 2 - width / 2 + 2;
        const double step = count > 1 ? std::min(width * 0.62, 2 * reach / (count - 1)) : 0;
        for (int i = 0; i < count; ++i) {
            const double along = (i - (count - 1) / 2.0) * step;
            const double lean = along / reach;
            const QPointF centre(kWidth / 2 + along, baseY + 26 * lean * lean);
            cells.push_back(box(centre, width, height, 0.32 * lean + jitter.between(-0.02, 0.02)));
        }
        placed += count;
    }
    return cells;
}

// One large print on top of smaller ones laid about it.
std::vector<FreeBox> hero(int photos, Jitter& jitter) {
    std::vector<FreeBox> cells;
    const int around = photos - 1;
    const double small = around <= 3 ? 112 : (around <= 6 ? 96 : 84);
    for (int i = 0; i < around; ++i) {
        const double a = -std::numbers::pi / 2 + 2 * std::numbers::pi * (i + 0.5) / around;
        const QPointF centre(kWidth / 2 + 74 * std::cos(a), kHeight / 2 + 124 * std::sin(a));
        cells.push_back(box(centre, small, small * 1.2, jitter.between(-0.22, 0.22)));
    }
    const double bigW = photos <= 4 ? 156 : 140;
    cells.push_back(
        box(QPointF(kWidth / 2, kHeight / 2), bigW, bigW * 1.25, jitter.between(-0.06, 0.06)));
    return cells;
}

// Two staggered columns pinned to a board.
std::vector<FreeBox> pinboard(int photos, Jitter& jitter) {
    const int rows = (photos + 1) / 2;
    const double step = kHeight / (rows + 0.5);
    const double width = 112;
    const double height = std::min(step * 1.25, 150.0);
    std::vector<FreeBox> cells;
    for (int i = 0; i < photos; ++i) {
        const int column = i % 2;
        const int row = i / 2;
        const QPointF centre(column ? 176 : 64, step * (row + 0.5 + column * 0.5) + 4);
        cells.push_back(box(centre + QPointF(jitter.between(-4, 4), jitter.between(-4, 4)), width,
                            height, jitter.between(-0.08, 0.08)));
    }
    return cells;
}

}  // namespace

std::vector<FreeLayout> freeLayoutsFor(int photos) {
    std::vector<FreeLayout> layouts;
    if (photos < 2 || photos > 10) {
        return layouts;
    }
    const auto seed = [photos](std::uint32_t family) { return 7919u * family + 31u * photos; };
    Jitter a(seed(1)), b(seed(2)), c(seed(3)), d(seed(4)), e(seed(5));
    layouts.push_back({QStringLiteral("scatter"), scatter(photos, a)});
    if (photos <= 7) {
        layouts.push_back({QStringLiteral("cascade"), cascade(photos, b)});
    }
    layouts.push_back({QStringLiteral("fan"), fan(photos, c)});
    if (photos >= 3) {
        layouts.push_back({QStringLiteral("hero"), hero(photos, d)});
    }
    layouts.push_back({QStringLiteral("pinboard"), pinboard(photos, e)});
    return layouts;
}
