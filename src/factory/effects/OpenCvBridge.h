// The one way between QImage and the OpenCV kernels (ImageKernels): effects that need OpenCV cross
// here and nowhere else.
//
// Three-channel images are 8-bit with the bytes in R, G, B order (not OpenCV's usual B, G, R), so
// the colour conversions are the RGB ones (ImageKernels::rgbToHsv, ...). Both bridges COPY the
// pixels: the returned object owns its memory and the argument is never changed or kept. Both are
// re-entrant.
#pragma once

#include <QImage>

#include "factory/effects/PixelRows.h"
#include "factory/effects/ThreeChannelImage.h"

// A new 3-channel RGB image of the picture's whole-point size (width and height truncated), the
// picture drawn upright into it. Colour is taken premultiplied and alpha dropped, so transparent
// parts come out black. Empty for a null or empty picture, or when the kernels fail (logged).
[[nodiscard]] ThreeChannelImage CreateIplImageFromUIImage(const QImage& image);

// The picture as CreateIplImageFromUIImage reads it: premultiplied ARGB at its whole-point size,
// a picture with more pixels than points drawn scaled into that size. May wrap the memory of
// `image` (see premultipliedWorkImage): read only, while `image` lives unchanged. Null for a null
// or empty picture.
[[nodiscard]] QImage premultipliedAtPointSize(const QImage& image);

// A new opaque image (Format_RGB888) holding a copy of 3-channel RGB rows (a ThreeChannelImage's
// pixels(), say). Null image for empty rows or rows of any other channel count.
[[nodiscard]] QImage UIImageFromIplImage(const ConstPixelRows& rgb);

// The pixels of a Format_ARGB32_Premultiplied image as 4-channel rows, bytes B, G, R, A (the
// format's little-endian layout). WRAPS, no copy: valid while `image` lives and is not detached;
// writing through them changes the image. For look-ups and conversions of whole pictures.
[[nodiscard]] PixelRows wrapArgbPixels(QImage& image);
[[nodiscard]] ConstPixelRows wrapArgbPixels(const QImage& image);

// The same for a Format_RGB888 image: 3-channel rows, bytes R, G, B.
[[nodiscard]] PixelRows wrapRgbPixels(QImage& image);
[[nodiscard]] ConstPixelRows wrapRgbPixels(const QImage& image);
