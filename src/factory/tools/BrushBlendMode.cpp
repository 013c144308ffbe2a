/*
 * Draws one picture into a premultiplied bitmap under a numbered blend mode. Numbers 12 to 15 go
 * to the effect library's blendImage: the source is first painted onto a transparent layer the
 * size of the destination. Every other number is mapped through a fixed table to a QPainter
 * composition mode and drawn directly at the given opacity. Numbers outside the table fall back to
 * source-over.
 */
#include "factory/tools/BrushBlendMode.h"

#include <QPainter>

#include <optional>

#include "factory/effects/BlendModes.h"
#include "platform/core/Log.h"

namespace {

// Picks out only the four modes the painter cannot do. Any other number, negatives included, gives
// nullopt, so the caller takes the painter path.
std::optional<BlendMode> nonSeparable(int mode) {
    switch (mode) {
        case 12:
            return BlendMode::Hue;
        case 13:
            return BlendMode::Saturation;
        case 14:
            return BlendMode::Color;
        case 15:
            return BlendMode::Luminosity;
        default:
            return std::nullopt;
    }
}

QPainter::CompositionMode composition(int mode) {
    // Indexed directly by mode number, so the order of the entries is the numbering. Slots 12 to
    // 15 are never reached from drawImage, because nonSeparable catches those numbers first.
    static constexpr QPainter::CompositionMode kModes[] = {
        QPainter::CompositionMode_SourceOver,       // 0 normal
        QPainter::CompositionMode_Multiply,         // 1
        QPainter::CompositionMode_Screen,           // 2
        QPainter::CompositionMode_Overlay,          // 3
        QPainter::CompositionMode_Darken,           // 4
        QPainter::CompositionMode_Lighten,          // 5
        QPainter::CompositionMode_ColorDodge,       // 6
        QPainter::CompositionMode_ColorBurn,        // 7
        QPainter::CompositionMode_SoftLight,        // 8
        QPainter::CompositionMode_HardLight,        // 9
        QPainter::CompositionMode_Difference,       // 10
        QPainter::CompositionMode_Exclusion,        // 11
        QPainter::CompositionMode_SourceOver,       // 12-15 are not the painter's
        QPainter::CompositionMode_SourceOver,       //
        QPainter::CompositionMode_SourceOver,       //
        QPainter::CompositionMode_SourceOver,       //
        QPainter::CompositionMode_Clear,            // 16
        QPainter::CompositionMode_Source,           // 17 copy
        QPainter::CompositionMode_SourceIn,         // 18
        QPainter::CompositionMode_SourceOut,        // 19
        QPainter::CompositionMode_SourceAtop,       // 20
        QPainter::CompositionMode_DestinationOver,  // 21
        QPainter::CompositionMode_DestinationIn,    // 22
        QPainter::CompositionMode_DestinationOut,   // 23
        QPainter::CompositionMode_DestinationAtop,  // 24
        QPainter::CompositionMode_Xor,              // 25
        QPainter::CompositionMode_Darken,           // 26 plus darker
        QPainter::CompositionMode_Plus,             // 27 plus lighter
    };
    // The table holds 28 entries, so values such as -1 or 28 fall back to source-over instead of
    // indexing past the array.
    return mode >= 0 && mode < int(std::size(kModes)) ? kModes[mode]
                                                      : QPainter::CompositionMode_SourceOver;
}

}  // namespace

namespace BrushBlendMode {

void drawImage(QImage& destination, const QRectF& target, const QImage& source, int mode,
               qreal alpha) {
    // With nothing to draw into or from, it returns without painting.
    if (destination.isNull() || source.isNull()) {
        return;
    }
    if (const std::optional<BlendMode> blend = nonSeparable(mode)) {
        // The library blends whole pictures of one size: the source is laid out on a layer of
        // the destination's size first.
        QImage layer(destination.size(), QImage::Format_ARGB32_Premultiplied);
        // The transparent fill means only the area under target carries source pixels when the two
        // pictures are blended.
        layer.fill(Qt::transparent);
        {
            // The painter lives in its own block so it ends before blendImage reads the layer.
            QPainter painter(&layer);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, source);
        }
        // Here alpha goes to the blend function rather than to a painter opacity. A failure is
        // only logged, and the caller gets no result either way.
        if (!blendImage(destination, layer, *blend, alpha)) {
            platform::log(QStringLiteral("Error: the brush layer could not be blended"));
        }
        return;
    }
    QPainter painter(&destination);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(composition(mode));
    // Opacity scales the source under the chosen composition mode; for example, alpha 0.5 draws it
    // at half strength.
    painter.setOpacity(alpha);
    painter.drawImage(target, source);
}

}  // namespace BrushBlendMode
