// The dispatch from an effect name of the catalogue to its pixel function and arguments, as the
// effect browser, its thumbnails and its apply step use it.
//
// Names are compared exactly (case and spaces count). A null name or "Normal" answers the input
// itself. A name that maps to no function ("Brush Strokes", "Color Reprint", "Overburn Reprint",
// "Abstract Contours", anything else) answers no image. An effect that yields no picture (a null
// input, a mask missing from the package) also answers no image and logs why, so a caller that
// keeps its input on nullopt never puts an empty picture in place of a photo.
//
// The package masks and overlays the effects draw with are loaded on first use, once per file,
// and passed to the effect functions, which do no file I/O. Safe to call from several threads at
// once (the thumbnail pass runs on a worker).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class EffectDispatch {
public:
    // The effect named `effectName` applied to `image`: a new image of the input's pixel size,
    // the input itself for a null name or "Normal", nullopt when there is no picture to show.
    [[nodiscard]] static std::optional<QImage> getResultImageInCurrentEffect(
        const QImage& image, const QString& effectName);

    // True when `effectName` maps to an effect function or is "Normal".
    [[nodiscard]] static bool hasEffect(const QString& effectName);

    // Every name that maps to an effect function, "Normal" first, in no further order.
    [[nodiscard]] static QStringList effectNames();
};
