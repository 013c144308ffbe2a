// The effect masks and overlays of the package's "effect_mask" folder, drawn from formulas so that
// every build makes the same bytes: soft vignettes, warm paper tints, rainbows, an explosion, sun
// spots, television lines and light leaks.
//
// Burn masks are light pictures (white leaves a photo unchanged under colour burn; colour tints
// it). Clip masks are grey coverage: white lets the photo through, black holds it back. Overlays
// are PNG pictures with transparency drawn over a photo.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

struct MaskArt {
    QString fileName;  // relative to the package, e.g. "effect_mask/Quivra_colors_rainbow.jpg"
    QImage image;
};

// The large and small picture sizes (landscape; the effects stretch them to the photo).
inline constexpr QSize kLargeMaskSize{1024, 768};
inline constexpr QSize kSmallMaskSize{200, 150};

// Every mask file in both sizes, in a fixed order.
[[nodiscard]] QList<MaskArt> drawAllMasks();

// Writes every mask under `packageDir`; false with `error` set when a file cannot be written.
[[nodiscard]] bool writeAllMasks(const QString& packageDir, QString* error);
