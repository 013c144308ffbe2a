// Drawing one picture into a bitmap with a blend mode given in the platform's numbering, as the
// brush tools name them (0 normal ... 15 luminosity, 16 clear, 17 copy, ... 21 destination over,
// ... 27 plus lighter). The separable modes and the Porter-Duff ones are the painter's own; hue,
// saturation, colour and luminosity come from the effect library's blend functions. Plus darker,
// which the painter lacks, draws as darken.
#pragma once

#include <QImage>
#include <QRectF>

namespace BrushBlendMode {

inline constexpr int kNormal = 0;
inline constexpr int kSoftLight = 8;
inline constexpr int kLuminosity = 15;
inline constexpr int kClear = 16;
inline constexpr int kCopy = 17;
inline constexpr int kDestinationOver = 21;
inline constexpr int kPlusLighter = 27;

// Draws `source` stretched over `target` of `destination` (a Format_ARGB32_Premultiplied
// bitmap) with `mode` at `alpha`. An unknown mode draws normally.
void drawImage(QImage& destination, const QRectF& target, const QImage& source, int mode,
               qreal alpha = 1.0);

}  // namespace BrushBlendMode
