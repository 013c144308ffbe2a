// Fitting sizes into boxes and redrawing a picture onto a black canvas. Sizes are in points,
// computed in single precision as the rest of the drawing code expects. An image's size is its
// device-independent size (a "@2x" picture counts half its pixels).
//
// A size or image with a zero (or negative) side fits to a zero size, never to NaN.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

// The size scaled down into the box (aspect kept) when the box is narrower or lower; otherwise the
// size itself: never enlarged.
[[nodiscard]] QSizeF AspectFitSizeToSize(const QSizeF& size, const QSizeF& boxSize);

// The image's size scaled by the smaller of boxWidth / width and boxHeight / height, always:
// also enlarging a small image.
[[nodiscard]] QSizeF AspectFitImageToSize(const QImage& image, float boxWidth, float boxHeight);

// When the image is wider or taller than the box: its size scaled by the larger of the two ratios,
// so the result covers the box (it may exceed it on one side); otherwise the image's own size.
[[nodiscard]] QSizeF AspectFullImageToSize(const QImage& image, float boxWidth, float boxHeight);

// A new opaque image of the rectangle's width x height (fractional sides are rounded up to whole
// pixels), filled black, with `image` stretched into a box of scale x width by scale x height
// centred on the canvas. The rectangle's origin is not used. Null image for an empty rectangle.
// Format_ARGB32_Premultiplied. Safe on any thread.
[[nodiscard]] QImage straightenAndScaleImageWithRect(const QImage& image, const QRectF& rect,
                                                     float scale);
