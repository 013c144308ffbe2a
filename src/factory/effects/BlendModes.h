// Blend modes for drawing one picture onto another. The separable ones the effects use (colour
// burn, source-atop) are Qt's own painter compositions; the non-separable ones (hue, saturation,
// colour, luminosity), which Qt lacks, are computed here per pixel with the usual definitions:
// Lum = 0.3 R + 0.59 G + 0.11 B, colours clipped back into range keeping their luminosity.
//
// Pixels are premultiplied ARGB throughout; a partly transparent source or backdrop composes as
//   result = (1 - a_b) src + (1 - a_s) dst + a_s a_b B(dst, src),   alpha = a_s + a_b - a_s a_b
// with B applied to the un-premultiplied colours.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRgb>

#include <optional>

// Colour burn of one premultiplied source pixel onto one premultiplied backdrop pixel, with the
// painter's own integer rounding (the bytes CompositionMode_ColorBurn gives at full coverage).
[[nodiscard]] QRgb colorBurnPixel(QRgb backdrop, QRgb source);

// The same over a row: backdrop[i] = colorBurnPixel(backdrop[i], source[i]).
void colorBurnRow(QRgb* backdrop, const QRgb* source, int count);

// Source-atop at a constant alpha (0..255, as the painter turns an opacity into one) over a row:
// backdrop[i] takes source[i] laid on it; a source pixel equal to `skip` (not a premultiplied
// colour, e.g. 0x00ffffff) leaves its backdrop pixel alone. The painter's own rounding.
void sourceAtopRow(QRgb* backdrop, const QRgb* source, int count, int constantAlpha, QRgb skip);

enum class BlendMode { Normal, ColorBurn, SourceAtop, Hue, Saturation, Color, Luminosity };

// The painter composition that draws `mode`; nullopt for the four non-separable modes.
[[nodiscard]] std::optional<QPainter::CompositionMode> painterCompositionMode(BlendMode mode);

// One premultiplied source pixel blended onto one premultiplied backdrop pixel with a
// non-separable mode (Hue, Saturation, Color, Luminosity); other modes return `source` composed
// normally (source-over).
[[nodiscard]] QRgb blendNonSeparablePixel(QRgb backdrop, QRgb source, BlendMode mode);

// Blends `source` onto `destination` in place, pixel for pixel, at `opacity` (0..1). Both must be
// the same size; the destination must be Format_ARGB32_Premultiplied (the source is converted when
// it is not). False, with a log line and the destination untouched, when they do not fit. Runs in
// parallel over rows for the non-separable modes.
[[nodiscard]] bool blendImage(QImage& destination, const QImage& source, BlendMode mode,
                              qreal opacity = 1.0);
