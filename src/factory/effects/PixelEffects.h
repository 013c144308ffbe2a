// Effects that map each pixel's colour on its own: tables, tone curves, colour matrices,
// constants and noise. Pure functions: the input is never changed; each returns a new picture of
// the input's whole-point size (a null picture for a null input). Alpha is kept as it was unless
// a function says otherwise; colour arithmetic runs on the premultiplied values. Safe on any
// thread, several at once; work is split over rows where the result does not depend on it.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

#include "factory/effects/PixelTables.h"

// --- Raw pixel buffers (shell/ImageData.h: bytes A, R, G, B; changed in place) -------------------

// The named channel x 1.2, the other two x 0.9 (single-precision products, truncated, clamped).
void vintageRedImage(unsigned char* buffer, int width, int height);
void vintageGreenImage(unsigned char* buffer, int width, int height);
void vintageBlueImage(unsigned char* buffer, int width, int height);

// Their tables: i x 1.2 and i x 0.9 (single-precision products, truncated, clamped).
[[nodiscard]] const ChannelTable& vintageRaisedTable();
[[nodiscard]] const ChannelTable& vintageLoweredTable();

// A new buffer (malloc, the caller frees it) with the sepia matrix applied; A copied. nullptr
// when `buffer` is null, a side is not positive or memory runs out.
[[nodiscard]] unsigned char* RGB2Old(const unsigned char* buffer, int width, int height);

// --- Tone curves with overlays ("Lomo" ... "Groovy Lo-Fi") --------------------------------------

// The package overlay `filter` lays over the curved picture for `variant` (1, 2, 3), chosen by
// the picture's width (the "_s" form at 200 points or less); empty for the other variants.
[[nodiscard]] QString filterOverlayName(int variant, int width);

// Curve set by variant: 1 "Lomo", 2 "Old Photo", 3 "Magic Hour", 4 "Cross Process",
// 5 "Vibrant", 7 "Groovy Lo-Fi". Variants 1-3 lay `overlay` (loaded by the caller from
// filterOverlayName) over the result with createImageWithMask, so they come out opaque (a null
// overlay leaves the curves alone); the others ignore it. Null picture for any other variant.
[[nodiscard]] QImage filter(const QImage& image, int variant, const QImage& overlay = {});

// An opaque picture of the image's size: black, the image drawn over it, then `overlay`
// stretched over the whole picture with normal blending.
[[nodiscard]] QImage createImageWithMask(const QImage& image, const QImage& overlay);

// --- Colour moves --------------------------------------------------------------------------------

// Blue channel shift: 1 "Ice Blue" ... 9 "Burn Yellow"; other variants act as 1.
[[nodiscard]] QImage getColorTemperature(const QImage& image, int variant);
// Every pixel's hue set to the variant's (0 "Hue Red" ... 8 "Hue Goldenrod"); other variants
// act as 0. Goes through OpenCV: the result is opaque, transparent parts black.
[[nodiscard]] QImage getHUEImage(const QImage& image, int variant);

// "Burnt Colors": through OpenCV, so opaque with transparent parts black.
[[nodiscard]] QImage getBurntColors(const QImage& image);
[[nodiscard]] QImage getSolarizeImage(const QImage& image);     // "Solarize"
[[nodiscard]] QImage getReduceColors(const QImage& image);      // "Reduce Colors"
[[nodiscard]] QImage InvertedImage(const QImage& image);        // "Invert Image"
[[nodiscard]] QImage getXRayImage(const QImage& image);         // "X-ray"
[[nodiscard]] QImage getNightVisionImage(const QImage& image);  // "Night Vision"
[[nodiscard]] QImage getFashionImage(const QImage& image);      // "Fashion"
[[nodiscard]] QImage getAutoLevelImage(const QImage& image);    // "Auto Level"
[[nodiscard]] QImage getOldStyleImage(const QImage& image);     // "Sepia"

// --- Noise ("8mm") -------------------------------------------------------------------------------

// A seed from the system's random source.
[[nodiscard]] std::uint64_t freshNoiseSeed();

// Each channel scaled by a random factor in 0.75 .. 1.252. The seed picks the noise: the same
// seed gives the same picture (whatever the thread count); the default draws a fresh one.
[[nodiscard]] QImage getNoiseImage(const QImage& image, std::uint64_t seed = freshNoiseSeed());
