// Effects whose output for one pixel depends on other pixels: convolutions, neighbour
// differences, thresholds against neighbours, random scatter, blocks and a radial
// depth-of-field blend.
//
// Every function is pure: the input image is never changed and the result is a new image of
// the input's whole-point size (see shell/ImageData.h), or a null image for a null or empty
// input. Large pictures are worked on in parallel over rows inside each function; the result
// never depends on it.
#pragma once

#include "factory/effects/PixelEffects.h"  // freshNoiseSeed

#include <QImage>

#include <cstdint>

// Buffer functions. Each reads a raw pixel buffer (shell/ImageData.h) of width x height and
// returns a new one allocated with malloc, which the caller releases with free(); nullptr when
// `source` is null or a side is not positive.

// 4 x 4 edge kernel; the outer two or three pixels keep their source colour.
[[nodiscard]] unsigned char* ArtContoursImageData(const unsigned char* source, int width,
                                                  int height);
// 8 x 8 diagonal sharpening with a truncating accumulator; the outer four or five pixels keep
// their source colour.
[[nodiscard]] unsigned char* DarkEngravingImageData(const unsigned char* source, int width,
                                                    int height);
// Each channel 255 where its 6 x 6 mean exceeds it by at least 3, else 0; the edges are black.
[[nodiscard]] unsigned char* ColorContoursOnBlackImageData(const unsigned char* source, int width,
                                                           int height);
// Every pixel copies a random one of its (up to) 4 x 4 neighbours, all four bytes. The seed
// picks the scatter: the same seed gives the same picture, whatever the thread count; the
// default draws a fresh one from the system's random source.
[[nodiscard]] unsigned char* GlowImageData(const unsigned char* source, int width, int height,
                                           std::uint64_t seed = freshNoiseSeed());
// Opaque relief: right neighbour minus own value plus 127, wrapping modulo 256.
[[nodiscard]] unsigned char* CarveImageData(const unsigned char* source, int width, int height);
// Black where the luminance is below 160, else white.
[[nodiscard]] unsigned char* WoodCarveImageData(const unsigned char* source, int width, int height);
// Black where the luminance drops by more than 10 towards the lower-right neighbour, else white.
[[nodiscard]] unsigned char* LinocutImageData(const unsigned char* source, int width, int height);

// Image functions: the buffer functions above applied to the image's raw buffer.
[[nodiscard]] QImage getArtContours(const QImage& image);
[[nodiscard]] QImage getDarkEngraving(const QImage& image);
[[nodiscard]] QImage getColorContoursOnBlack(const QImage& image);
[[nodiscard]] QImage getGlowImage(const QImage& image, std::uint64_t seed = freshNoiseSeed());
[[nodiscard]] QImage getCarveImage(const QImage& image);
[[nodiscard]] QImage getWoodCarveImage(const QImage& image);
[[nodiscard]] QImage getLinocutImage(const QImage& image);

// Square blocks filled with their top-left pixel. The block side is width x blockParameter /
// 1200 (blockParameter raised to at least 2), and never less than one pixel so that narrow
// pictures still come out whole. The last block column and row are cut at the image edge.
[[nodiscard]] QImage getPixelateImage(const QImage& image, float blockParameter);

// The centred circle of radius min(width, height) / 2 blends from sharp at its centre to a
// 7 x 7 Gaussian blur at its rim; everything outside it is blurred. The result is opaque RGB.
[[nodiscard]] QImage getDepthOfFieldImage(const QImage& image);
