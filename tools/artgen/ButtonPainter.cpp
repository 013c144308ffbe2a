/*
 * Paints the "button" kind in five shapes, each with a normal and a pressed look. round (the
 * default) hands off to WoodKnob; pill is a lacquered face with paper grain; tab is a wood tab
 * with a flat bottom; none is a bare glyph; tile is a raised wooden square. paint chooses the
 * shape, and each shape painter builds its face and then asks mark for the glyph or caption path,
 * fitted to a box of its own. checkMore rejects round and none buttons that have neither a glyph
 * nor a caption, because those shapes have nothing else to show.
 */
#include "ButtonPainter.h"

#include <QPainter>

#include <algorithm>

#include "Effects.h"
#include "Glyphs.h"
#include "Textures.h"
#include "WoodKnob.h"
#include "WoodPalette.h"

// No option is marked required here. Wherever shape is read, it falls back to "round".
QList<ArtPainter::Option> ButtonPainter::options() const {
    return {
        {QStringLiteral("shape"),
         OptionType::Choice,
         {QStringLiteral("round"), QStringLiteral("pill"), QStringLiteral("tab"),
          QStringLiteral("none"), QStringLiteral("tile")}},
        {QStringLiteral("glyph"), OptionType::Glyph},
        {QStringLiteral("caption"), OptionType::Text},
        {QStringLiteral("tint"), OptionType::Colour},
        {QStringLiteral("ink"), OptionType::Colour},
        {QStringLiteral("layout"),
         OptionType::Choice,
         {QStringLiteral("centre"), QStringLiteral("tool"), QStringLiteral("lead")}},
    };
}

// The check tests whether the glyph or caption key is present, not whether its value is non-empty.
// It returns an empty string when the item passes, otherwise the message.
QString ButtonPainter::checkMore(const ArtItem& item) const {
    const QString shape = item.option(QStringLiteral("shape"), QStringLiteral("round"));
    const bool marked = item.options.contains(QStringLiteral("glyph")) ||
                        item.options.contains(QStringLiteral("caption"));
    if ((shape == QLatin1String("round") || shape == QLatin1String("none")) && !marked) {
        return QStringLiteral("a %1 button needs a glyph or a caption").arg(shape);
    }
    return {};
}

// A glyph takes precedence over a caption when both are set. With neither set, an empty path comes
// back; the pill, tab and tile painters test for this before drawing.
QPainterPath ButtonPainter::mark(const ArtItem& item, const QRectF& box) const {
    const QString glyph = item.option(QStringLiteral("glyph"));
    if (!glyph.isEmpty()) {
        return Glyphs::fitted(glyph, box);
    }
    const QString caption = item.option(QStringLiteral("caption"));
    if (caption.isEmpty()) {
        return {};
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // The caption font is 55% of the box height, never below 6 px.
    font.setPixelSize(std::max(6, static_cast<int>(box.height() * 0.55)));
    return Glyphs::caption(caption, font, box);
}

void ButtonPainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    const QString shape = item.option(QStringLiteral("shape"), QStringLiteral("round"));
    if (shape == QLatin1String("pill")) {
        paintPill(p, item, state);
    } else if (shape == QLatin1String("tab")) {
        paintTab(p, item, state);
    } else if (shape == QLatin1String("none")) {
        paintBare(p, item, state);
    } else if (shape == QLatin1String("tile")) {
        paintTile(p, item, state);
    } else {
        // For a round button the knob diameter is 92% of the shorter side, centred and raised by
        // 2% of the diameter. The glyph box is 46% of the diameter. For a 40 x 40 item: d = 36.8,
        // the centre is (20, 19.264) and the glyph box side is 16.928.
        const qreal d = std::min(item.size.width(), item.size.height()) * 0.92;
        const QPointF centre(item.size.width() / 2, item.size.height() / 2 - d * 0.02);
        const qreal g = d * 0.46;
        const QPainterPath glyph = mark(item, QRectF(centre.x() - g / 2, centre.y() - g / 2, g, g));
        WoodKnob::draw(p, centre, d, item.seed(),
                       item.colour(QStringLiteral("tint"), WoodPalette::walnut), glyph,
                       item.colour(QStringLiteral("ink"), WoodPalette::ivory), state);
    }
}

void ButtonPainter::paintPill(QPainter& p, const ArtItem& item, ArtState state) const {
    const bool pressed = state == ArtState::Pressed;
    // The face is inset 1.5 at each side and 1 at the top, leaving 2.5 below for the shadow.
    // Capping the radius at 12 keeps the sides flat only once the face is taller than 24.
    const QRectF face(1.5, 1, item.size.width() - 3, item.size.height() - 3.5);
    const qreal radius = std::min(face.height() / 2, 12.0);
    QPainterPath shape;
    shape.addRoundedRect(face, radius, radius);
    const QColor tint = item.colour(QStringLiteral("tint"), WoodPalette::ivory);

    // When pressed, the shadow offset and blur are halved, so the face reads as sitting lower.
    Effects::shadow(p, shape, {0, pressed ? 0.6 : 1.2}, pressed ? 0.6 : 1.2,
                    QColor(30, 14, 4, 130));
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, pressed ? tint.darker(118) : tint.lighter(104));
    fill.setColorAt(1, pressed ? tint.darker(105) : tint.darker(114));
    p.fillPath(shape, fill);
    // The paper grain is multiplied in at 35% opacity, so it can only darken the face. save and
    // restore keep the multiply mode from reaching the later strokes.
    const QImage grain = Textures::paper(item.size, Effects::scaleOf(p), item.seed(), tint);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    Effects::fillWithImage(p, shape, grain, QRectF(QPointF(0, 0), item.size), 0.35);
    p.restore();
    if (pressed) {
        Effects::innerShadow(p, shape, {0, 1.5}, 1.8, QColor(60, 30, 8, 150));
    } else {
        // A lit top edge, like a lacquered rim.
        p.save();
        // Clipping to the upper half means the white stroke, shifted 0.8 down, shows only along
        // the top rim.
        p.setClipRect(QRectF(face.left(), face.top(), face.width(), face.height() / 2));
        p.strokePath(shape.translated(0, 0.8), QPen(QColor(255, 255, 255, 150), 1.0));
        p.restore();
    }
    p.strokePath(shape, QPen(WoodPalette::walnut.darker(110), 1.0));

    // A lead glyph sits at the pill's left end, leaving the rest for the title the screen adds.
    const bool lead = item.option(QStringLiteral("layout")) == QLatin1String("lead");
    // The glyph side is 56% of the face height. With layout=lead the glyph is a square at the left
    // end, 0.6 radius in from the edge. Otherwise it spans the face minus the same insets. For a
    // face 24 high: side 13.44, top inset 5.28, left inset 7.2.
    const qreal glyphSide = face.height() * 0.56;
    const QRectF glyphBox = lead ? QRectF(face.left() + radius * 0.6,
                                          face.top() + face.height() * 0.22, glyphSide, glyphSide)
                                 : face.adjusted(radius * 0.6, face.height() * 0.22, -radius * 0.6,
                                                 -face.height() * 0.22);
    const QPainterPath m = mark(item, glyphBox);
    if (!m.isEmpty()) {
        // A pressed glyph drops by 0.6 so it moves with the face.
        p.fillPath(m.translated(0, pressed ? 0.6 : 0),
                   item.colour(QStringLiteral("ink"), WoodPalette::ink));
    }
}

void ButtonPainter::paintTab(QPainter& p, const ArtItem& item, ArtState state) const {
    const bool pressed = state == ArtState::Pressed;
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    // The corner radius is h/3, capped at 9: h = 21 gives 7, and h = 30 gives 9. The path rises
    // from the bottom-left, rounds both top corners with quadratic curves, and closes straight
    // along the bottom, so the tab has no bottom edge curve.
    const qreal r = std::min(9.0, h / 3);
    QPainterPath shape;
    shape.moveTo(0, h);
    shape.lineTo(0.5, r + 1);
    shape.quadTo(0.5, 1, r + 0.5, 1);
    shape.lineTo(w - r - 0.5, 1);
    shape.quadTo(w - 0.5, 1, w - 0.5, r + 1);
    shape.lineTo(w, h);
    shape.closeSubpath();
    const QColor tint = item.colour(QStringLiteral("tint"), WoodPalette::walnut);
    const QImage wood = Textures::wood(item.size, Effects::scaleOf(p), item.seed(), tint,
                                       Textures::Grain::Horizontal);
    // fillWithImage clips the wood texture to the tab outline.
    Effects::fillWithImage(p, shape, wood, QRectF(QPointF(0, 0), item.size));
    QLinearGradient light(0, 0, 0, h);
    // Pressing swaps the lighting weights: less glow at the top and more shade at the bottom.
    light.setColorAt(0, QColor(255, 236, 200, pressed ? 20 : 70));
    light.setColorAt(1, QColor(0, 0, 0, pressed ? 90 : 40));
    p.fillPath(shape, light);
    if (pressed) {
        Effects::innerShadow(p, shape, {0, 2}, 2.5, QColor(20, 8, 0, 160));
    }
    p.strokePath(shape, QPen(QColor(35, 18, 6, 200), 0.8));
    // The mark fills the middle half of the width, from 20% to 75% of the height.
    const QPainterPath m = mark(item, QRectF(w * 0.25, h * 0.2, w * 0.5, h * 0.55));
    if (!m.isEmpty()) {
        Effects::glyph(p, m.translated(0, pressed ? 0.6 : 0),
                       item.colour(QStringLiteral("ink"), WoodPalette::ivory), pressed);
    }
}

void ButtonPainter::paintBare(QPainter& p, const ArtItem& item, ArtState state) const {
    const bool pressed = state == ArtState::Pressed;
    const bool tool = item.option(QStringLiteral("layout")) == QLatin1String("tool");
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    // Tool buttons keep their lower part free for the label the screen adds at y = 30.
    const QRectF area = tool ? QRectF(0, 0, w, std::min(h, 30.0)) : QRectF(0, 0, w, h);
    // Tool buttons confine the glyph to the top 30 points. A 44 x 48 tool item gets a 44 x 30
    // area, a 23.4-point glyph box centred at (22, 16), then moved 1 down.
    const qreal g = std::min(area.width(), area.height()) * 0.78;
    const QRectF glyphBox(area.center().x() - g / 2, area.center().y() - g / 2 + 1, g, g);
    QColor ink = item.colour(QStringLiteral("ink"), WoodPalette::ivory);
    if (pressed) {
        // Selected: an amber pool of light behind a gilded glyph.
        QPainterPath plate;
        plate.addRoundedRect(QRectF(2, 1, w - 4, h - 2), 8, 8);
        QRadialGradient pool(glyphBox.center(), std::max(w, h) * 0.65);
        pool.setColorAt(0, QColor(255, 206, 120, 150));
        pool.setColorAt(1, QColor(255, 190, 90, 0));
        p.fillPath(plate, pool);
        p.strokePath(plate, QPen(QColor(255, 220, 160, 90), 0.8));
        // When pressed, the ink option is overridden with gold. The glyph call passes false in
        // both states, so the change of state shows only through the plate and the colour.
        ink = WoodPalette::goldLight;
    }
    Effects::glyph(p, mark(item, glyphBox), ink, false);
}

void ButtonPainter::paintTile(QPainter& p, const ArtItem& item, ArtState state) const {
    const bool pressed = state == ArtState::Pressed;
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    const QRectF face(2, 1.5, w - 4, h - 4.5);
    // The corner radius is 20% of the face's shorter side.
    const qreal radius = std::min(face.width(), face.height()) * 0.2;
    QPainterPath shape;
    shape.addRoundedRect(face, radius, radius);
    const QColor tint = item.colour(QStringLiteral("tint"), WoodPalette::walnut);

    // Pressing shortens and softens the shadow (offset 0.6, blur 0.8, alpha 110).
    Effects::shadow(p, shape, {0, pressed ? 0.6 : 1.6}, pressed ? 0.8 : 1.8,
                    QColor(20, 8, 0, pressed ? 110 : 150));
    const QImage wood = Textures::wood(item.size, Effects::scaleOf(p), item.seed(), tint,
                                       Textures::Grain::Horizontal);
    Effects::fillWithImage(p, shape, wood, QRectF(QPointF(0, 0), item.size));
    QLinearGradient light(face.topLeft(), face.bottomLeft());
    light.setColorAt(0, QColor(255, 236, 200, pressed ? 15 : 75));
    // The highlight fades to clear at 55%, so bare wood shows through the middle of the face
    // before the bottom shade begins.
    light.setColorAt(0.55, QColor(255, 255, 255, 0));
    light.setColorAt(1, QColor(0, 0, 0, pressed ? 90 : 55));
    p.fillPath(shape, light);
    if (pressed) {
        // Held: sunk into the panel under a warm glow.
        Effects::innerShadow(p, shape, {0, 1.8}, 2.4, QColor(20, 8, 0, 170));
        QRadialGradient glow(face.center(), std::max(w, h) * 0.6);
        glow.setColorAt(0, QColor(255, 206, 120, 70));
        glow.setColorAt(1, QColor(255, 190, 90, 0));
        p.fillPath(shape, glow);
    } else {
        p.save();
        p.setClipRect(QRectF(face.left(), face.top(), face.width(), face.height() / 2));
        p.strokePath(shape.translated(0, 0.8), QPen(QColor(255, 240, 210, 110), 1.0));
        p.restore();
    }
    p.strokePath(shape, QPen(QColor(35, 18, 6, 210), 0.9));
    // The mark box is inset a quarter of the width on each side, 20% at the top and 30% at the
    // bottom, so the glyph sits slightly above centre.
    const QPainterPath m = mark(item, face.adjusted(face.width() * 0.25, face.height() * 0.2,
                                                    -face.width() * 0.25, -face.height() * 0.3));
    if (!m.isEmpty()) {
        Effects::glyph(p, m.translated(0, pressed ? 0.6 : 0),
                       item.colour(QStringLiteral("ink"), WoodPalette::ivory), pressed);
    }
}
