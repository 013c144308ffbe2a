// Effects made by drawing rather than by pixel arithmetic: the photo is drawn into a fresh canvas
// and combined with a package mask (burned in, or used as a clip), a blend mode, a transparency or
// a grey canvas.
//
// Every function is pure: the input is never changed and the result is a new image of the input's
// whole-point size w x h (each side truncated). RGB results are Format_ARGB32_Premultiplied, grey
// ones ("Grayscale", "Old TV", "Black&White") Format_Grayscale8. The photo is drawn centred at its
// own pixel size; images here are already upright, so no orientation turn is needed.
//
// Masks are loaded once by the caller (the mask file names below say which) and passed in. A clip
// mask acts as coverage: light areas let the drawing through, dark ones hold it back, in
// proportion to their lightness. A null or empty image, a null mask or a variant outside the
// listed range gives a null image and a log line: the caller keeps its photo.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// --- Mask files: paths relative to the package, "_s" before the extension for the small form.

// The small form is used when both sides of `workSize` are at most this many pixels. Each name
// function answers an empty string for a variant outside its range.
inline constexpr int kSmallMaskMaxSide = 200;

// Variants 1-5 "effect_mask/Quivra_vintage_default.jpg", 6 ".._vintage_ancient.jpg".
[[nodiscard]] QString vintageMaskName(int variant, QSize workSize);
// Variants 1-10: the black then the white big/mid/small circles and big/mid squares.
[[nodiscard]] QString vignetteMaskName(int variant, QSize workSize);
// Variants 1-4: rainbow, rainbows, explosion, sunlight.
[[nodiscard]] QString colorsMaskName(int variant, QSize workSize);
// The television lines; only the width picks the small form.
[[nodiscard]] QString oldTVMaskName(QSize workSize);

// --- Effects.

// 1 "Vintage", 2 "Red", 3 "Green", 4 "Blue", 5 "Grayscale" (grey result), 6 "Ancient Canvas".
// Variants 2-4 raise their channel by 20 % and lower the others by 10 % before the mask is burned
// in (colour burn, mask stretched over the whole canvas).
[[nodiscard]] QImage getVintage(const QImage& image, int variant, const QImage& mask);

// 1-5 black vignettes: black shows where the mask is dark. 6-10 white vignettes: white covers the
// photo where the mask is light. The mask is placed over the photo's rectangle.
[[nodiscard]] QImage getVignette(const QImage& image, int variant, const QImage& mask);

// The mask ("Rainbow 1", "Rainbow 2", "Explosion", "Sunlight Spots") burned in over the whole
// canvas; on a portrait canvas (w < h) it is turned a quarter turn first to lie along the long
// side.
[[nodiscard]] QImage getColorsWithMask(const QImage& image, const QImage& mask);

// "Old TV": the photo in grey seen through the mask stretched over the canvas, black elsewhere.
[[nodiscard]] QImage getOldTVImage(const QImage& image, const QImage& mask);

// "Blur": 16 copies of the photo at 10 % each, source-atop, offsets -W/80 .. +W/160 (W the
// photo's pixel width) in each direction.
[[nodiscard]] QImage getBlurImage(const QImage& image);

// "Black&White": the photo drawn into a grey canvas.
[[nodiscard]] QImage blackAndWhiteImage(const QImage& image);

// Modes 0-11, "Vertical Left" .. "Triangle 4": parts of the photo replaced by mirrored or turned
// copies of the part that stays (see the mode table in SymmetryEffects.cpp).
[[nodiscard]] QImage getSymmetryImage(const QImage& image, int mode);
inline constexpr int kSymmetryModeCount = 12;
