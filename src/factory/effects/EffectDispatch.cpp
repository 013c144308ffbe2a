/*
 * Maps effect names to callables held in a table that is built once, on first use. Each entry
 * wraps one effect function with a fixed variant number and, for mask effects, the package image
 * chosen by the picture's size in points. getResultImageInCurrentEffect refuses a null input,
 * passes a null name or "Normal" straight through, and looks up every other name. It turns a null
 * result into nullopt with a log line. Masks come from packageMask, which keeps decoded images in
 * one size-bounded cache shared by all calls and keyed by resource path.
 */
#include "factory/effects/EffectDispatch.h"

#include <QHash>

#include <functional>
#include <initializer_list>

#include "factory/effects/MaskCache.h"
#include "factory/effects/MaskEffects.h"
#include "factory/effects/NeighbourhoodEffects.h"
#include "factory/effects/PixelEffects.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "shell/image/ImageFiles.h"

namespace {

using EffectFunction = std::function<QImage(const QImage&)>;

// This name is never put in the table; it is handled before the lookup, and effectNames puts it
// first.
const QString kNormal = QStringLiteral("Normal");

// Package masks and overlays, decoded when first used and kept while recently used: one
// session that previews every mask effect would otherwise keep all of them. A missing file is
// not remembered, so a package completed later is picked up; each miss is logged.
constexpr qsizetype kMaskCacheBytes = 16 * 1024 * 1024;

// An empty name returns a null image at once, with no cache lookup and no log line.
QImage packageMask(const QString& relativePath) {
    if (relativePath.isEmpty()) {
        return {};
    }
    // One cache for the whole process, created on the first call; C++ initialises a function-local
    // static only once, even with concurrent callers.
    static MaskCache cache(kMaskCacheBytes);
    // The key is the package's resource directory joined to the relative path.
    const QString key = platform::Bundle::main().resourcePath() + QLatin1Char('/') + relativePath;
    // A null image from the cache means the mask was never stored or has been evicted.
    if (QImage kept = cache.find(key); !kept.isNull()) {
        return kept;
    }
    QImage mask = loadImageFromResource(relativePath);
    // A failed load is not inserted, so the next call tries the file again and logs again.
    if (mask.isNull()) {
        platform::log(
            QStringLiteral("The effect mask %1 is missing from the package").arg(relativePath));
        return mask;
    }
    cache.insert(key, mask);
    return mask;
}

// The size that picks a mask's size class: the image's whole points, each side truncated.
QSize workSize(const QImage& image) {
    // deviceIndependentSize divides the pixel size by devicePixelRatio, so a 4000 x 3000 image at
    // ratio 2 gives 2000 x 1500, and 1001 x 1001 at ratio 2 truncates to 500 x 500.
    const QSizeF points = image.deviceIndependentSize();
    return {static_cast<int>(points.width()), static_cast<int>(points.height())};
}

// The curve effects; the first three lay a package overlay over the curves, and without it they
// yield nothing rather than a picture that lacks it.
QImage filterWithOverlay(const QImage& image, int variant) {
    // The overlay is chosen by variant and point width; an empty name means this variant uses only
    // the curves.
    const QString overlayName = filterOverlayName(variant, workSize(image).width());
    if (overlayName.isEmpty()) {
        return filter(image, variant);
    }
    const QImage overlay = packageMask(overlayName);
    // A missing overlay yields a null image, which the dispatch logs and turns into nullopt.
    return overlay.isNull() ? QImage() : filter(image, variant, overlay);
}

// Several names for one function, told apart by consecutive variant numbers from `first`.
template <typename Function>
void addVariants(QHash<QString, EffectFunction>& table, std::initializer_list<const char*> names,
                 int first, Function function) {
    // For example, {"Lomo", "Old Photo", "Magic Hour", "Cross Process", "Vibrant"} with first 1
    // gives Lomo variant 1 through Vibrant variant 5.
    int variant = first;
    for (const char* name : names) {
        table.insert(QString::fromUtf8(name),
                     [function, variant](const QImage& image) { return function(image, variant); });
        ++variant;
    }
}

// QHash::insert replaces an existing key, so a name added twice keeps only its later function.
QHash<QString, EffectFunction> makeEffectTable() {
    QHash<QString, EffectFunction> table;
    const auto add = [&table](const char* name, EffectFunction function) {
        table.insert(QString::fromUtf8(name), std::move(function));
    };

    // Per-pixel effects.
    addVariants(table, {"Lomo", "Old Photo", "Magic Hour", "Cross Process", "Vibrant"}, 1,
                filterWithOverlay);
    // Uses variant 7 of the same curve family as the five names above.
    addVariants(table, {"Groovy Lo-Fi"}, 7, filterWithOverlay);
    add("8mm", [](const QImage& image) { return getNoiseImage(image); });
    add("X-ray", [](const QImage& image) { return getXRayImage(image); });
    add("Night Vision", [](const QImage& image) { return getNightVisionImage(image); });
    add("Fashion", [](const QImage& image) { return getFashionImage(image); });
    add("Sepia", [](const QImage& image) { return getOldStyleImage(image); });
    add("Invert Image", [](const QImage& image) { return InvertedImage(image); });
    add("Reduce Colors", [](const QImage& image) { return getReduceColors(image); });
    add("Solarize", [](const QImage& image) { return getSolarizeImage(image); });
    add("Auto Level", [](const QImage& image) { return getAutoLevelImage(image); });
    add("Burnt Colors", [](const QImage& image) { return getBurntColors(image); });
    addVariants(
        table,
        {"Ice Blue", "Cold Blue", "Cool Blue", "Cold", "Cool", "Warm", "Warm Yellow", "Hot Yellow",
         "Burn Yellow"},
        1, [](const QImage& image, int variant) { return getColorTemperature(image, variant); });
    // Hue variants start at 0 (Hue Red 0 through Hue Goldenrod 8), while the colour temperatures
    // above run from 1 to 9.
    addVariants(table,
                {"Hue Red", "Hue Blue", "Hue Green", "Hue Yellow", "Hue Purple", "Hue Turquoise",
                 "Hue Pink", "Hue Sky", "Hue Goldenrod"},
                0, [](const QImage& image, int variant) { return getHUEImage(image, variant); });

    // Mask and drawing effects.
    add("Black&White", [](const QImage& image) { return blackAndWhiteImage(image); });
    // The mask name depends on the point size, so two copies of one photo with different pixel
    // ratios can use different mask files.
    add("Old TV", [](const QImage& image) {
        return getOldTVImage(image, packageMask(oldTVMaskName(workSize(image))));
    });
    addVariants(table, {"Vintage", "Red", "Green", "Blue", "Grayscale", "Ancient Canvas"}, 1,
                [](const QImage& image, int variant) {
                    return getVintage(image, variant,
                                      packageMask(vintageMaskName(variant, workSize(image))));
                });
    addVariants(table,
                {"Big Circle", "Mid Circle", "Small Circle", "Big Square", "Mid Square",
                 "Big Circle W", "Mid Circle W", "Small Circle W", "Big Square W", "Mid Square W"},
                1, [](const QImage& image, int variant) {
                    return getVignette(image, variant,
                                       packageMask(vignetteMaskName(variant, workSize(image))));
                });
    addVariants(table, {"Rainbow 1", "Rainbow 2", "Explosion", "Sunlight Spots"}, 1,
                [](const QImage& image, int variant) {
                    return getColorsWithMask(image,
                                             packageMask(colorsMaskName(variant, workSize(image))));
                });
    add("Blur", [](const QImage& image) { return getBlurImage(image); });
    // Symmetry modes start at 0: Vertical Left is 0 and Triangle 4 is 11.
    addVariants(table,
                {"Vertical Left", "Vertical Right", "Horizontal Up", "Horizontal Down", "Left-Up",
                 "Left-Down", "Right-Up", "Right-Down", "Triangle 1", "Triangle 2", "Triangle 3",
                 "Triangle 4"},
                0, [](const QImage& image, int mode) { return getSymmetryImage(image, mode); });

    // Neighbourhood effects.
    add("Depth of Field", [](const QImage& image) { return getDepthOfFieldImage(image); });
    // Every picture size uses the same fixed argument, 20.0f.
    add("Pixelate", [](const QImage& image) { return getPixelateImage(image, 20.0f); });
    add("Noise", [](const QImage& image) { return getGlowImage(image); });
    add("Wood Carve", [](const QImage& image) { return getWoodCarveImage(image); });
    add("Color Contours", [](const QImage& image) { return getColorContoursOnBlack(image); });
    add("Dark Engraving", [](const QImage& image) { return getDarkEngraving(image); });
    add("Art Contours", [](const QImage& image) { return getArtContours(image); });
    add("Bumpmapping", [](const QImage& image) { return getCarveImage(image); });
    add("Linocut", [](const QImage& image) { return getLinocutImage(image); });
    return table;
}

const QHash<QString, EffectFunction>& effectTable() {
    // Built once by static initialisation and only read afterwards, so concurrent lookups share it
    // without locking.
    static const QHash<QString, EffectFunction> table = makeEffectTable();
    return table;
}

}  // namespace

std::optional<QImage> EffectDispatch::getResultImageInCurrentEffect(const QImage& image,
                                                                    const QString& effectName) {
    // A null input is refused before any lookup, so even "Normal" does not echo a null image.
    if (image.isNull()) {
        platform::log(QStringLiteral("Effect \"%1\" was given no picture").arg(effectName));
        return std::nullopt;
    }
    // A null QString is not the same as an empty one: an empty name falls through to the lookup,
    // which has no entry for it.
    if (effectName.isNull() || effectName == kNormal) {
        return image;
    }
    const auto found = effectTable().constFind(effectName);
    if (found == effectTable().constEnd()) {
        // An unknown name returns nullopt without logging, unlike an effect that yields no
        // picture.
        return std::nullopt;
    }
    // Any mask is loaded inside this call, through packageMask.
    QImage result = (*found)(image);
    if (result.isNull()) {
        platform::log(QStringLiteral("Effect \"%1\" yielded no picture").arg(effectName));
        return std::nullopt;
    }
    return result;
}

bool EffectDispatch::hasEffect(const QString& effectName) {
    // No masks are loaded here, so true does not promise that the effect will yield a picture.
    return effectName == kNormal || effectTable().contains(effectName);
}

QStringList EffectDispatch::effectNames() {
    QStringList names{kNormal};
    // After "Normal" the names follow the hash's order, which is unspecified.
    names += effectTable().keys();
    return names;
}
