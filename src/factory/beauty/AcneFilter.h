// The acne tool's filter: the photo with every channel replaced by its median over 9 x 9 pixels
// (OpenCV's median through the image kernels), which smooths spots away while keeping edges.
#pragma once

#include <QImage>

// A new opaque picture (Format_RGB888) of the image's whole-point size; transparent parts come
// out black, as the filter drops alpha. Null for a null image or when the kernels fail (logged).
// Pure and re-entrant.
[[nodiscard]] QImage getMedianBlurImage(const QImage& image);
