// The brightness tool's passes: saturation and brightness through 256-entry tables on an HSV
// copy of the picture, contrast and colour balance through tables on the RGB result. Every slider
// value is neutral at 0.5 (the sliders run from 0 to 1).
//
// adjustedImage composes both panels in one pass: saturation and brightness on the HSV copy, back
// to RGB, then contrast, then colour balance. With one panel neutral it gives exactly that
// panel's own pass. Pure and re-entrant: the HSV copy is only read, so one copy can serve passes
// on any thread; tables follow the tool's rounding (single-precision offsets, truncation toward
// zero, values limited to 0..255).
#pragma once

#include <QImage>

#include <optional>

#include "factory/effects/PixelTables.h"
#include "factory/effects/ThreeChannelImage.h"

struct BrightnessSettings {
    static constexpr float kNeutral = 0.5F;

    float saturationValue = kNeutral;
    float brightnessValue = kNeutral;
    float contrastValue = kNeutral;
    float greenToRedValue = kNeutral;  // cyan to red
    float magentaToGreenValue = kNeutral;
    float yellowToBlueValue = kNeutral;

    bool operator==(const BrightnessSettings&) const = default;
};

// tS[i] = i + (v - 0.5) x 255, truncated and limited.
[[nodiscard]] ChannelTable saturationTable(float saturationValue);
// tV[i] = (i x trunc(2v x 1024)) >> 10, at most 255; tV[0] = 0.
[[nodiscard]] ChannelTable brightnessTable(float brightnessValue);
// With c = (v - 0.5) x 3 + 1 and g = trunc(c x 1024): ((-127 g) >> 10) + 127 + ((i g) >> 10),
// limited; nullopt at exactly 0.5 (contrast is then skipped).
[[nodiscard]] std::optional<ChannelTable> contrastTable(float contrastValue);
// t[i] = i + (v - 0.5) x 255, truncated and limited: one colour-balance axis.
[[nodiscard]] ChannelTable colourBalanceTable(float value);

// The HSV copy a pass reads: the picture as 8-bit RGB (OpenCvBridge), converted to 8-bit HSV
// (hue in half degrees). Empty for a null picture, or when the kernels fail (logged).
[[nodiscard]] ThreeChannelImage makeHsvCopy(const QImage& image);

// The picture of the HSV copy with both panels' settings, opaque RGB of the copy's size. Null for
// an empty copy, or when the kernels fail (logged).
[[nodiscard]] QImage adjustedImage(const ThreeChannelImage& hsv,
                                   const BrightnessSettings& settings);

// The same pass on a picture, without a whole HSV copy of it: exactly
// adjustedImage(makeHsvCopy(image), settings), made in bands of rows (for Apply on the working
// rendition). Null for a null picture, or when the kernels fail (logged).
[[nodiscard]] QImage adjustedPicture(const QImage& image, const BrightnessSettings& settings);
