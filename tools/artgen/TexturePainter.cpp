/*
 * Paints a texture item: it picks one of the four Textures generators by the texture option, with
 * any value other than wood, paper or linen giving leather. The surface is tinted by the tint
 * option or a WoodPalette default, and generated at the painter's device scale before it is drawn
 * over the item's box. A faint light from the top is then laid over it. The vignette option,
 * clamped to 0 to 1, adds an optional corner shade.
 */
#include "TexturePainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Effects.h"
#include "Textures.h"
#include "WoodPalette.h"

QList<ArtPainter::Option> TexturePainter::options() const {
    return {
        {QStringLiteral("texture"),
         OptionType::Choice,
         {QStringLiteral("wood"), QStringLiteral("paper"), QStringLiteral("linen"),
          QStringLiteral("leather")},
         true},
        {QStringLiteral("tint"), OptionType::Colour},
        {QStringLiteral("planks"), OptionType::Number},
        {QStringLiteral("grain"),
         OptionType::Choice,
         {QStringLiteral("vertical"), QStringLiteral("horizontal")}},
        {QStringLiteral("vignette"), OptionType::Number},
    };
}

void TexturePainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const QRectF box(QPointF(0, 0), item.size);
    const qreal scale = Effects::scaleOf(p);
    const QString texture = item.option(QStringLiteral("texture"));
    QImage surface;
    if (texture == QLatin1String("wood")) {
        // Only "horizontal" selects horizontal grain; any other value, or none, gives vertical.
        // Rings cannot be reached from this option.
        const auto grain = item.option(QStringLiteral("grain")) == QLatin1String("horizontal")
                               ? Textures::Grain::Horizontal
                               : Textures::Grain::Vertical;
        // The cast truncates and the result is floored at 1. For example, 2.7 gives 2, and 0 or a
        // negative value gives one plank.
        const int planks = std::max(1, static_cast<int>(item.number(QStringLiteral("planks"), 1)));
        surface =
            Textures::wood(item.size, scale, item.seed(),
                           item.colour(QStringLiteral("tint"), WoodPalette::oak), grain, planks);
    } else if (texture == QLatin1String("paper")) {
        surface = Textures::paper(item.size, scale, item.seed(),
                                  item.colour(QStringLiteral("tint"), WoodPalette::cream));
    } else if (texture == QLatin1String("linen")) {
        surface = Textures::linen(item.size, scale, item.seed(),
                                  item.colour(QStringLiteral("tint"), WoodPalette::linen));
    } else {
        surface = Textures::leather(item.size, scale, item.seed(),
                                    item.colour(QStringLiteral("tint"), WoodPalette::leather));
    }
    // The image is drawn into the box in points, so a 2x surface fills the same area at finer
    // pixels.
    p.drawImage(box, surface);

    // Light falls from above; the corners sink into shade.
    QLinearGradient light(box.topLeft(), box.bottomLeft());
    // A warm tint of alpha 28 at the top fades to clear by the middle, then to black of alpha 22
    // at the bottom.
    light.setColorAt(0, QColor(255, 244, 220, 28));
    light.setColorAt(0.5, QColor(255, 255, 255, 0));
    light.setColorAt(1, QColor(0, 0, 0, 22));
    p.fillRect(box, light);
    // Clamping keeps the corner alpha between 0 and 170; for example, 0.5 gives 85. A missing
    // option defaults to 0, and that skips the shade.
    const double vignette = std::clamp(item.number(QStringLiteral("vignette"), 0.0), 0.0, 1.0);
    if (vignette > 0) {
        // The shade is clear out to 0.6 of its radius, about a third of the diagonal from the
        // centre. The corners sit at about 0.91, so they get most of the corner alpha but not all
        // of it.
        QRadialGradient shade(box.center(), std::hypot(box.width(), box.height()) * 0.55);
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(0.6, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(20, 8, 0, static_cast<int>(170 * vignette)));
        p.fillRect(box, shade);
    }
}
