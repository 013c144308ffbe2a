// The beauty tools' warps as pure functions on pixel buffers: the push along a finger's stroke
// (face-lift) and the bulge about a point (eye zoom). Each step reads the committed picture and
// writes into a work buffer of the same size; pixels it does not reach keep what the work buffer
// held. Buffers are 4-byte pixels (a Format_ARGB32_Premultiplied QImage's rows, say); each byte
// is interpolated on its own, so the byte order does not matter.
//
// All arithmetic is single-precision float on 8-bit bytes, as the tools have always computed it,
// so that a stroke replayed on a larger picture makes the same decisions as it did live. A sample
// whose point falls outside the picture leaves its pixel alone; a neighbour of a sample that lies
// outside the picture is taken from the nearest edge pixel, so steps near the right or bottom
// edge draw no dark, see-through seam.
//
//     WarpKernels::pushStep(committed, work, last, current, anchor, 50);
//
// Pure and re-entrant: nothing is kept between calls; safe on any thread.
#pragma once

#include <QPointF>
#include <QRect>

#include <cstdint>
#include <optional>

#include "factory/effects/PixelRows.h"

// A point of a picture in pixels, single precision.
struct WarpPoint {
    float x = 0;
    float y = 0;

    WarpPoint() = default;
    constexpr WarpPoint(float px, float py) : x(px), y(py) {}
    explicit WarpPoint(const QPointF& point) : x(float(point.x())), y(float(point.y())) {}
    QPointF toPointF() const { return {x, y}; }
    friend bool operator==(const WarpPoint&, const WarpPoint&) = default;
};

namespace WarpKernels {

// The pixel at (x, y) of 4-byte rows; a position outside the picture takes the nearest edge
// pixel. 0 for empty rows.
[[nodiscard]] std::uint32_t Pixels_Bound(ConstPixelRows pixels, long x, long y);

// Writes the bilinear sample of `source` at `s` into the pixel at ((int)p.x, (int)p.y) of
// `destination` (same size): each byte weighted by its four neighbours, truncated.
void Bilinear0(ConstPixelRows source, WarpPoint s, WarpPoint p, PixelRows destination);

// The push's sample point for pixel p: p + (anchor - current) x (R - |p - current|) / R. At p =
// current it is the anchor; on the circle of radius R about `current` p keeps its own colour;
// beyond it the sample lies on the other side.
[[nodiscard]] WarpPoint warpingFunctionEndPointCurrentPointR(WarpPoint current, WarpPoint anchor,
                                                             WarpPoint p, float radius);

// One push step: every pixel p of the disc of `radius` about the truncated last point takes the
// committed picture's sample at the push's sample point (above). Returns the pixels written to
// (a bounding rectangle; empty when none).
QRect pushStep(ConstPixelRows committed, PixelRows work, WarpPoint last, WarpPoint current,
               WarpPoint anchor, int radius);

// The bulge's sample point for pixel p about `centre`: p - 0.2 x (1 - d / R) x (p - centre) with
// d = |p - centre|, so the area is magnified up to 1.25 times at the centre, 1 at the rim. The
// centre itself (d = 0) has none: its pixel stays as it is.
[[nodiscard]] std::optional<WarpPoint> warpingFunctionCurrentPointR(WarpPoint centre, WarpPoint p,
                                                                    int radius);

// One bulge: every pixel of the disc of `radius` about `centre` (fractions kept) takes the
// committed picture's sample at its bulge point; the pixel at the centre keeps its value.
// Returns the pixels written to (a bounding rectangle; empty when none).
QRect bulgeStep(ConstPixelRows committed, PixelRows work, WarpPoint centre, int radius);

}  // namespace WarpKernels
