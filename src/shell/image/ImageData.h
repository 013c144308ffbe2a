// Raw pixel buffers: the plain byte layout the buffer effects work on, and bitmap contexts.
//
// A raw pixel buffer is width x height x 4 bytes, rows of width x 4 bytes, top row first, each
// pixel the bytes A, R, G, B with the colour premultiplied by alpha. It is allocated with malloc
// and owned by the caller, who releases it with free().
//
// Images in this system are always upright: every loader applies the file's EXIF orientation
// (mirrored ones included), so getImageData has no orientation left to turn.
#pragma once

#include <QImage>

// A new buffer of the image's whole-point size (see above), or nullptr for a null or empty image.
// When the image holds more pixels than points (a "@2x" picture) its bitmap is drawn at its own
// pixel size, centred, as the platform's drawing does.
[[nodiscard]] unsigned char* getImageData(const QImage& image);

// A new image (ratio 1, Format_ARGB32_Premultiplied) whose pixels are a copy of `buffer` read as
// a raw pixel buffer of width x height. The caller keeps the buffer. Null image when the buffer
// is null or a side is not positive.
[[nodiscard]] QImage createImageWithData(const unsigned char* buffer, int width, int height);

// A bitmap context with its own memory: 8 bits per component, premultiplied alpha first,
// 32-bit little-endian (in memory B, G, R, A) — Format_ARGB32_Premultiplied, cleared to
// transparent. Draw into it with QPainter. Null image when a side is not positive.
[[nodiscard]] QImage MyCreateBitmapContext(int width, int height);
