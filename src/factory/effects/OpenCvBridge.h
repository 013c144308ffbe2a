// The one way between QImage and OpenCV: effects that need OpenCV cross here and nowhere else.
//
// OpenCV images are 8-bit with the bytes in R, G, B order (CV_8UC3, not OpenCV's usual B, G, R),
// so cvtColor codes are the RGB ones (COLOR_RGB2HSV, ...). Both bridges COPY the pixels: the
// returned object owns its memory and the argument is never changed or kept. Both are re-entrant.
#pragma once

#include <QImage>
#include <opencv2/core/mat.hpp>

// A new 3-channel RGB image of the picture's whole-point size (width and height truncated), the
// picture drawn upright into it. Colour is taken premultiplied and alpha dropped, so transparent
// parts come out black. Empty Mat for a null or empty picture.
[[nodiscard]] cv::Mat CreateIplImageFromUIImage(const QImage& image);

// The picture as CreateIplImageFromUIImage reads it: premultiplied ARGB at its whole-point size,
// a picture with more pixels than points drawn scaled into that size. May wrap the memory of
// `image` (see premultipliedWorkImage): read only, while `image` lives unchanged. Null for a null
// or empty picture.
[[nodiscard]] QImage premultipliedAtPointSize(const QImage& image);

// A new opaque image (Format_RGB888) holding a copy of a CV_8UC3 RGB image. Null image for an
// empty Mat or any other type.
[[nodiscard]] QImage UIImageFromIplImage(const cv::Mat& rgb);

// A Mat header over the memory of a Format_ARGB32_Premultiplied image: CV_8UC4, bytes B, G, R, A
// (the format's little-endian layout). WRAPS, no copy: the Mat is valid while `image` lives and
// is not detached; writing through it changes the image. For LUT and filters on whole pictures.
[[nodiscard]] cv::Mat wrapArgbPixels(QImage& image);
[[nodiscard]] const cv::Mat wrapArgbPixels(const QImage& image);
