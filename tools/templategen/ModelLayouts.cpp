#include "ModelLayouts.h"

#include <QLineF>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <numbers>

namespace {

constexpr double kWidth = 240;
constexpr double kHeight = 360;
constexpr double kMargin = 5;   // from the canvas edge to the cut area
constexpr double kInset = 2.5;  // half the gap between two cells
constexpr double kFar = 2000;   // "infinitely" far for half-planes and fans

QRectF cutArea() {
    return QRectF(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin);
}

QPainterPath polygonPath(const QPolygonF& polygon) {
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath rectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The points on the left of the line a -> b, seen in y-down coordinates: below a line running
// rightwards, left of a line running downwards.
QPainterPath halfPlane(const QPointF& a, const QPointF& b) {
    QPointF d = b - a;
    d /= std::hypot(d.x(), d.y());
    const QPointF n(-d.y(), d.x());
    return polygonPath(
        QPolygonF{a - d * kFar, a + d * kFar, a + d * kFar + n * kFar, a - d * kFar + n * kFar});
}

QPolygonF circlePolygon(const QPointF& centre, double radius, int sides = 48) {
    QPolygonF polygon;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * std::numbers::pi * i / sides;
        polygon << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return polygon;
}

// A fan from `centre` between two angles (degrees, clockwise from the x axis in y-down
// coordinates), reaching far beyond the canvas.
QPainterPath fan(const QPointF& centre, double fromDegrees, double spanDegrees) {
    QPolygonF polygon{centre};
    const int steps = std::max(1, int(std::ceil(spanDegrees / 20)));
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDegrees + spanDegrees * i / steps) * std::numbers::pi / 180;
        polygon << centre + QPointF(kFar * std::cos(a), kFar * std::sin(a));
    }
    return polygonPath(polygon);
}

double signedArea(const QPolygonF& polygon) {
    double sum = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

// Drops repeated points and points on a straight run, so every vertex turns.
QPolygonF tidy(QPolygonF polygon) {
    if (polygon.size() > 1 && polygon.first() == polygon.last()) {
        polygon.removeLast();
    }
    bool changed = true;
    while (changed && polygon.size() > 3) {
        changed = false;
        for (qsizetype i = 0; i < polygon.size() && polygon.size() > 3; ++i) {
            const QPointF& prev = polygon[(i + polygon.size() - 1) % polygon.size()];
            const QPointF& here = polygon[i];
            const QPointF& next = polygon[(i + 1) % polygon.size()];
            const double cross = (here.x() - prev.x()) * (next.y() - here.y()) -
                                 (here.y() - prev.y()) * (next.x() - here.x());
            if (QLineF(prev, here).length() < 0.3 || std::fabs(cross) < 0.05) {
                polygon.remove(i);
                changed = true;
                --i;
            }
        }
    }
    for (QPointF& p : polygon) {
        p = QPointF(std::round(p.x() * 100) / 100, std::round(p.y() * 100) / 100);
    }
    return polygon;
}

// The cell shrunk by the half gap on every side, as one polygon.
QPolygonF finish(const QPainterPath& cell) {
    QPainterPathStroker stroker;
    stroker.setWidth(2 * kInset);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(8);
    const QPainterPath inner = cell.subtracted(stroker.createStroke(cell)).simplified();
    QPolygonF best;
    for (const QPolygonF& polygon : inner.toFillPolygons()) {
        if (std::fabs(signedArea(polygon)) > std::fabs(signedArea(best))) {
            best = polygon;
        }
    }
    return tidy(best);
}

std::vector<QPolygonF> finishAll(const std::vector<QPainterPath>& cells) {
    std::vector<QPolygonF> out;
    for (const QPainterPath& cell : cells) {
        out.push_back(finish(cell));
    }
    return out;
}

struct GridStyle {
    double slant = 0;             // vertical rise of a row cut across the area, points
    bool zigzag = true;           // row cuts lean alternately (else all the same way)
    double tilt = 0;              // horizontal lean of a column cut over its row, points
    std::vector<double> weights;  // row heights, relative; equal when empty
};

// Rows of cells: rowCounts[i] cells in row i, cut by (possibly slanted) lines.
std::vector<QPainterPath> gridCells(const QRectF& area, const std::vector<int>& rowCounts,
                                    const GridStyle& style) {
    std::vector<double> weights = style.weights;
    weights.resize(rowCounts.size(), 1.0);
    double total = 0;
    for (double w : weights) {
        total += w;
    }
    const QPainterPath whole = rectPath(area);
    std::vector<QPainterPath> cells;
    double top = area.top();
    for (std::size_t row = 0; row < rowCounts.size(); ++row) {
        const double bottom = top + area.height() * weights[row] / total;
        QPainterPath band = whole;
        const auto rowCut = [&](std::size_t k, double y) {
            const double lean = style.slant / 2 * (style.zigzag && k % 2 ? -1 : 1);
            return std::pair{QPointF(area.left(), y + lean), QPointF(area.right(), y - lean)};
        };
        if (row > 0) {
            const auto [a, b] = rowCut(row, top);
            band = band.intersected(halfPlane(a, b));
        }
        if (row + 1 < rowCounts.size()) {
            const auto [a, b] = rowCut(row + 1, bottom);
            band = band.intersected(halfPlane(b, a));
        }
        const int count = rowCounts[row];
        for (int column = 0; column < count; ++column) {
            QPainterPath cell = band;
            const auto columnCut = [&](int j) {
                const double x = area.left() + area.width() * j / count;
                const double lean = style.tilt / 2 * ((j + int(row)) % 2 ? -1 : 1);
                return std::pair{QPointF(x + lean, top - 40), QPointF(x - lean, bottom + 40)};
            };
            if (column > 0) {
                const auto [a, b] = columnCut(column);
                cell = cell.intersected(halfPlane(b, a));
            }
            if (column + 1 < count) {
                const auto [a, b] = columnCut(column + 1);
                cell = cell.intersected(halfPlane(a, b));
            }
            cells.push_back(cell);
        }
        top = bottom;
    }
    return cells;
}

// The same as gridCells with rows and columns swapped: columns of cells.
std::vector<QPainterPath> columnCells(const std::vector<int>& columnCounts,
                                      const GridStyle& style) {
    const QRectF area = cutArea();
    const QRectF swapped(area.y(), area.x(), area.height(), area.width());
    const QTransform swap(0, 1, 1, 0, 0, 0);
    std::vector<QPainterPath> cells;
    for (const QPainterPath& cell : gridCells(swapped, columnCounts, style)) {
        cells.push_back(swap.map(cell));
    }
    return cells;
}

// Wedges about a point, equal angles, the first starting at `startDegrees`.
std::vector<QPainterPath> wedgeCells(const QPainterPath& region, const QPointF& centre, int count,
                                     double startDegrees) {
    std::vector<QPainterPath> cells;
    const double span = 360.0 / count;
    for (int i = 0; i < count; ++i) {
        cells.push_back(region.intersected(fan(centre, startDegrees + span * i, span)));
    }
    return cells;
}

// Grid cells with a round cell over their meeting point: the grid cells give way to it.
std::vector<QPainterPath> withCircle(const std::vector<QPainterPath>& grid, const QPointF& centre,
                                     double radius) {
    const QPainterPath circle = polygonPath(circlePolygon(centre, radius));
    std::vector<QPainterPath> cells;
    for (const QPainterPath& cell : grid) {
        cells.push_back(cell.subtracted(circle));
    }
    cells.push_back(circle);
    return cells;
}

const std::vector<int>& rowsFor(int photos) {
    static const std::vector<std::vector<int>> rows = {{},        {},        {1, 1},    {1, 2},
                                                       {2, 2},    {2, 3},    {2, 2, 2}, {2, 3, 2},
                                                       {3, 2, 3}, {3, 3, 3}, {3, 4, 3}};
    return rows[photos];
}

const std::vector<int>& columnsFor(int photos) {
    static const std::vector<std::vector<int>> columns = {
        {}, {}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}};
    return columns[photos];
}

const std::vector<int>& heroRowsFor(int photos) {
    static const std::vector<std::vector<int>> rows = {{},        {},        {1, 1},      {1, 2},
                                                       {1, 3},    {1, 4},    {1, 2, 3},   {1, 3, 3},
                                                       {1, 3, 4}, {1, 4, 4}, {1, 3, 3, 3}};
    return rows[photos];
}

// The round cell's grid and radius for the counts where the circle sits on a meeting point of
// the grid (so every grid cell keeps one piece).
bool circleLayout(int photos, std::vector<QPainterPath>* cells) {
    const QRectF area = cutArea();
    const QPointF centre = area.center();
    switch (photos) {
        case 2: {
            const QRectF top(area.left(), area.top(), area.width(), area.height() * 0.62);
            *cells = withCircle({rectPath(top)}, QPointF(centre.x(), top.bottom() + 28), 76);
            return true;
        }
        case 3:
            *cells = withCircle(gridCells(area, {1, 1}, {}), centre, 62);
            return true;
        case 4:
            *cells = withCircle(gridCells(area, {1, 2}, {}), centre, 56);
            return true;
        case 5:
            *cells = withCircle(gridCells(area, {2, 2}, {}), centre, 60);
            return true;
        case 7:
            *cells = withCircle(gridCells(area, {3, 3}, {}), centre, 36);
            return true;
        case 9:
            *cells = withCircle(gridCells(area, {4, 4}, {}), centre, 48);
            return true;
        default:
            return false;
    }
}

}  // namespace

std::vector<ModelLayout> modelLayoutsFor(int photos) {
    std::vector<ModelLayout> layouts;
    if (photos < 2 || photos > 10) {
        return layouts;
    }
    const QRectF area = cutArea();
    const QPainterPath whole = rectPath(area);

    layouts.push_back({QStringLiteral("rows"), finishAll(gridCells(area, rowsFor(photos), {}))});
    layouts.push_back({QStringLiteral("columns"), finishAll(columnCells(columnsFor(photos), {}))});

    GridStyle zigzag;
    zigzag.slant = 34;
    zigzag.tilt = 18;
    layouts.push_back(
        {QStringLiteral("zigzag"), finishAll(gridCells(area, rowsFor(photos), zigzag))});

    GridStyle bands;
    bands.slant = photos <= 4 ? 90 : 56;
    bands.zigzag = false;
    bands.tilt = 20;
    const std::vector<int> bandRows =
        photos <= 4 ? std::vector<int>(photos, 1) : columnsFor(photos);
    layouts.push_back({QStringLiteral("bands"), finishAll(gridCells(area, bandRows, bands))});

    if (photos >= 3) {
        GridStyle hero;
        hero.weights = {heroRowsFor(photos).size() > 3 ? 1.6 : 2.0};
        layouts.push_back(
            {QStringLiteral("hero"), finishAll(gridCells(area, heroRowsFor(photos), hero))});
    }
    if (photos <= 6) {
        // Wedges about a point a little above the middle; two wedges make a diagonal cut.
        const QPointF centre(area.center().x() + 6, area.center().y() - 18);
        const double start = photos == 2 ? -56 : -90;
        layouts.push_back(
            {QStringLiteral("wedges"), finishAll(wedgeCells(whole, centre, photos, start))});
    }
    if (photos >= 4) {
        // A round cell in the middle with wedges about it.
        const QPointF centre = area.center();
        const double radius = photos <= 6 ? 58 : 50;
        const QPainterPath circle = polygonPath(circlePolygon(centre, radius));
        std::vector<QPainterPath> cells;
        for (const QPainterPath& wedge : wedgeCells(whole, centre, photos - 1, -90)) {
            cells.push_back(wedge.subtracted(circle));
        }
        cells.push_back(circle);
        layouts.push_back({QStringLiteral("rosette"), finishAll(cells)});
    }
    std::vector<QPainterPath> round;
    if (circleLayout(photos, &round)) {
        layouts.push_back({QStringLiteral("circle"), finishAll(round)});
    }
    return layouts;
}
