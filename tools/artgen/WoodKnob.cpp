/*
 * Draws a knob in layers: a drop shadow, then a rim of darker horizontal-grain wood with a top-lit
 * bevel and outline. Next comes a face of ring end grain with a dome shading and an inner shadow,
 * then a light line along the lower half of the cut, and finally the glyph. The pressed state
 * lowers and tightens the shadow, turns the dome into a dark dish, deepens the inner shadow and
 * moves the glyph down by 3% of the radius.
 */
#include "WoodKnob.h"

#include <QPainter>

#include "Effects.h"
#include "Textures.h"

void WoodKnob::draw(QPainter& p, QPointF centre, qreal diameter, quint32 seed, const QColor& tone,
                    const QPainterPath& glyph, const QColor& ink, ArtState state) {
    const bool pressed = state == ArtState::Pressed;
    const qreal r = diameter / 2;
    // The face radius is 83% of r; for example, a diameter of 40 gives r = 20 and a face of 16.6,
    // leaving a rim 3.4 wide.
    const qreal face = r * 0.83;
    const qreal scale = Effects::scaleOf(p);
    QPainterPath disc;
    disc.addEllipse(centre, r, r);
    QPainterPath faceDisc;
    faceDisc.addEllipse(centre, face, face);
    const QRectF box(centre.x() - r, centre.y() - r, diameter, diameter);

    Effects::shadow(p, disc, {0, r * (pressed ? 0.04 : 0.08)}, r * (pressed ? 0.06 : 0.1),
                    QColor(20, 10, 2, pressed ? 120 : 140));

    // Rim: darker wood, lit from above.
    const QImage rimWood = Textures::wood(box.size(), scale, seed ^ 0x5a5a, tone.darker(118),
                                          Textures::Grain::Horizontal);
    // Both textures are the size of the whole box and are clipped to their disc, so the face
    // covers the middle of the rim image.
    Effects::fillWithImage(p, disc, rimWood, box);
    QLinearGradient bevel(box.topLeft(), box.bottomLeft());
    bevel.setColorAt(0, QColor(255, 240, 210, 95));
    bevel.setColorAt(0.5, QColor(255, 255, 255, 0));
    bevel.setColorAt(1, QColor(20, 8, 0, 110));
    p.fillPath(disc, bevel);
    p.strokePath(disc, QPen(QColor(40, 20, 8, 160), r * 0.03));

    // Face: end grain, domed (or dished when pressed).
    const QImage rings = Textures::wood(box.size(), scale, seed, tone, Textures::Grain::Rings);
    Effects::fillWithImage(p, faceDisc, rings, box);
    // The focal point is moved up and left by 0.35 and 0.45 of the face radius, which puts the
    // gradient's first stop toward the top-left.
    QRadialGradient dome(centre, face, centre - QPointF(face * 0.35, face * 0.45));
    if (pressed) {
        dome.setColorAt(0, QColor(0, 0, 0, 70));
        dome.setColorAt(1, QColor(0, 0, 0, 20));
    } else {
        dome.setColorAt(0, QColor(255, 236, 200, 70));
        dome.setColorAt(0.6, QColor(255, 255, 255, 0));
        dome.setColorAt(1, QColor(30, 12, 0, 60));
    }
    p.fillPath(faceDisc, dome);
    Effects::innerShadow(p, faceDisc, {0, r * (pressed ? 0.09 : 0.04)}, r * (pressed ? 0.1 : 0.05),
                         QColor(25, 10, 0, pressed ? 190 : 130));
    // The cut between rim and face catches light at the bottom.
    p.save();
    // The clip covers only the box from the centre line down, so just the lower half of the face's
    // outline is stroked.
    p.setClipRect(QRectF(box.left(), centre.y(), box.width(), r));
    p.strokePath(faceDisc, QPen(QColor(255, 236, 200, 70), r * 0.025));
    p.restore();

    // An empty glyph skips the inlay, leaving a plain knob.
    if (!glyph.isEmpty()) {
        const QPainterPath g = glyph.translated(0, pressed ? r * 0.03 : 0);
        Effects::glyph(p, g, ink, pressed);
    }
}
