/*
 * Picture frames are drawn here. paint gathers the geometry from FrameShapes into a Parts value,
 * clears the window, and then calls one finishing routine per style. Each routine fills the ring,
 * or pieces of it, with a generated texture and strokes edges and decorations whose sizes scale
 * with f.u. The order matters: shadows come first, then the window is erased so neither shadow nor
 * earlier paint shows in it, then the frame surface, and the pressed glow goes on top. Textures
 * use Effects::scaleOf and the item's seed, so the grain repeats from run to run.
 */
#include "FramePainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Effects.h"
#include "FrameShapes.h"
#include "Glyphs.h"
#include "Textures.h"
#include "WoodKnob.h"
#include "WoodPalette.h"

namespace {

// Closing the path lets the quad fill as a solid shape.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QLinearGradient giltGradient(const QRectF& r) {
    // Diagonal bands of light and dark gold give a polished-metal sheen.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, WoodPalette::goldLight);
    g.setColorAt(0.3, WoodPalette::gold);
    g.setColorAt(0.5, WoodPalette::goldLight.lighter(104));
    g.setColorAt(0.75, WoodPalette::gold.darker(110));
    g.setColorAt(1, WoodPalette::goldDark);
    return g;
}

}  // namespace

QList<ArtPainter::Option> FramePainter::options() const {
    return {{QStringLiteral("style"),
             OptionType::Choice,
             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
              QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("add"),
              QStringLiteral("promo"), QStringLiteral("cell")},
             true}};
}

void FramePainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    const QString style = item.option(QStringLiteral("style"));
    Parts f;
    f.size = item.size;
    f.body = FrameShapes::body(item.size);
    f.outer = FrameShapes::outer(style, item.size);
    f.window = FrameShapes::window(style, item.size);
    // For a style with no window, the ring is the whole outer shape.
    f.ring = f.window.isEmpty() ? f.outer : f.outer.subtracted(f.window);
    f.u = FrameShapes::unit(item.size);
    f.seed = item.seed();
    const bool lit = state == ArtState::Pressed;

    if (lit) {
        // A wide, unshifted warm glow drawn before the drop shadow, only when pressed.
        Effects::shadow(p, f.outer, {0, 0}, 3.0 * f.u, QColor(255, 196, 90, 235));
    }
    Effects::shadow(p, f.outer, {0, 1.6 * f.u}, 1.6 * f.u, QColor(20, 8, 0, lit ? 90 : 130));
    // The window stays clear: the photo (or the screen) shows through it, not the shadow.
    p.save();
    // Clear mode erases everything under the window, including the shadows just painted. restore
    // returns the composition mode to its previous setting.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(f.window, Qt::transparent);
    p.restore();

    if (style == QLatin1String("1")) {
        walnut(p, f);
    } else if (style == QLatin1String("2")) {
        mat(p, f);
    } else if (style == QLatin1String("3")) {
        gilt(p, f);
    } else if (style == QLatin1String("4")) {
        snapshot(p, f);
    } else if (style == QLatin1String("5")) {
        cameo(p, f);
    } else if (style == QLatin1String("6") || style == QLatin1String("cell")) {
        leather(p, f);
    } else if (style == QLatin1String("add")) {
        addCard(p, f, state);
    } else {
        gilt(p, f);
        velvet(p, f);
    }

    if (lit) {
        // A warm wash and a bright rim: the frame is lit from within when touched.
        p.fillPath(f.ring, QColor(255, 214, 140, 45));
        p.strokePath(f.outer, QPen(QColor(255, 226, 160, 200), 1.0 * f.u));
    }
}

void FramePainter::walnut(QPainter& p, const Parts& f) {
    const qreal scale = Effects::scaleOf(p);
    const QRectF b = f.body;
    const QRectF w = f.window.boundingRect();
    const QRectF all(QPointF(0, 0), f.size);
    // Textures cover the whole item, so each rail samples its own area. The vertical grain uses
    // seed+1 so it differs from the horizontal.
    const QImage across =
        Textures::wood(f.size, scale, f.seed, WoodPalette::walnut, Textures::Grain::Horizontal);
    const QImage down =
        Textures::wood(f.size, scale, f.seed + 1, WoodPalette::walnut, Textures::Grain::Vertical);
    // The four trapezoids join body corners to window corners, forming mitred rails that are taken
    // from the window's bounding box.
    const QPainterPath top = polygon({b.topLeft(), b.topRight(), w.topRight(), w.topLeft()});
    const QPainterPath bottom =
        polygon({b.bottomLeft(), b.bottomRight(), w.bottomRight(), w.bottomLeft()});
    const QPainterPath left = polygon({b.topLeft(), w.topLeft(), w.bottomLeft(), b.bottomLeft()});
    const QPainterPath right =
        polygon({b.topRight(), w.topRight(), w.bottomRight(), b.bottomRight()});
    Effects::fillWithImage(p, top, across, all);
    Effects::fillWithImage(p, bottom, across, all);
    Effects::fillWithImage(p, left, down, all);
    Effects::fillWithImage(p, right, down, all);
    // Light falls from above: the top rail is brightest and the bottom darkest.
    p.fillPath(top, QColor(255, 236, 200, 55));
    p.fillPath(left, QColor(255, 236, 200, 25));
    p.fillPath(right, QColor(0, 0, 0, 45));
    p.fillPath(bottom, QColor(0, 0, 0, 70));

    // The moulding: a rounded bead along the middle of the frame.
    const qreal mid = (w.left() - b.left()) / 2;
    const QRectF bead = b.adjusted(mid, mid, -mid, -mid);
    // A dark stroke 0.5u lower, under a light one, makes the bead look raised.
    p.strokePath(roundedRect(bead.translated(0, 0.5 * f.u), 0.5),
                 QPen(QColor(0, 0, 0, 70), 1.0 * f.u));
    p.strokePath(roundedRect(bead, 0.5), QPen(QColor(255, 230, 190, 70), 0.8 * f.u));

    // Thin dark lines along the four mitre joins.
    const QPen mitre(QColor(20, 8, 0, 90), 0.5 * f.u);
    p.setPen(mitre);
    p.drawLine(b.topLeft(), w.topLeft());
    p.drawLine(b.topRight(), w.topRight());
    p.drawLine(b.bottomLeft(), w.bottomLeft());
    p.drawLine(b.bottomRight(), w.bottomRight());
    p.setPen(Qt::NoPen);
    p.strokePath(f.outer, QPen(QColor(35, 18, 6), 0.8 * f.u));
    // A gilt slip inside the wood.
    QPainterPath slip;
    // A rectangle 1u outside the window, stroked 1.6u wide. The window edge is then stroked over
    // its inner side.
    slip.addRect(w.adjusted(-1.0 * f.u, -1.0 * f.u, 1.0 * f.u, 1.0 * f.u));
    p.strokePath(slip, QPen(QBrush(giltGradient(w)), 1.6 * f.u));
    p.strokePath(f.window, QPen(QColor(30, 14, 4, 200), 0.6 * f.u));
}

void FramePainter::mat(QPainter& p, const Parts& f) {
    const qreal scale = Effects::scaleOf(p);
    const QRectF all(QPointF(0, 0), f.size);
    const qreal edge = 3.2 * f.u;
    // The wooden border is the strip 3.2u wide between outer and inner, and the mat board fills
    // the rest down to the window.
    const QPainterPath inner = roundedRect(f.body.adjusted(edge, edge, -edge, -edge), 0.6 * f.u);
    const QPainterPath border = f.outer.subtracted(inner);
    const QImage wood =
        Textures::wood(f.size, scale, f.seed, WoodPalette::darkWood, Textures::Grain::Horizontal);
    Effects::fillWithImage(p, border, wood, all);
    QLinearGradient light(f.body.topLeft(), f.body.bottomLeft());
    light.setColorAt(0, QColor(255, 236, 200, 60));
    light.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillPath(border, light);

    const QPainterPath matBoard = inner.subtracted(f.window);
    const QImage paper = Textures::paper(f.size, scale, f.seed, WoodPalette::cream);
    Effects::fillWithImage(p, matBoard, paper, all);
    // Darkens the mat along its upper edge, as if it sits below the wood.
    Effects::innerShadow(p, inner, {0, 1.0 * f.u}, 1.5 * f.u, QColor(40, 20, 0, 110));
    // The bevelled cut of the mat shows its white core.
    p.save();
    // Clipping to the mat shows only the outer half of the 2.6u white stroke, the 1.3u lying on
    // the board, as the bevel.
    p.setClipPath(matBoard);
    p.strokePath(f.window, QPen(QColor(255, 252, 244), 2.6 * f.u));
    p.strokePath(f.window.translated(0, -0.4 * f.u), QPen(QColor(120, 90, 50, 70), 0.5 * f.u));
    p.restore();
    p.strokePath(f.outer, QPen(QColor(30, 14, 4), 0.7 * f.u));
}

void FramePainter::gilt(QPainter& p, const Parts& f) {
    const QRectF b = f.body;
    p.fillPath(f.ring, giltGradient(b));
    // Mouldings: alternate light and dark lines stepping inwards.
    const qreal depth = f.window.boundingRect().left() - b.left();
    const qreal radius = 8 * f.u;
    const QColor light(255, 248, 215, 150);
    const QColor dark(110, 70, 10, 115);
    const std::pair<qreal, QColor> steps[] = {{1.6 * f.u, light},
                                              {2.6 * f.u, dark},
                                              {depth - 2.4 * f.u, dark},
                                              {depth - 1.3 * f.u, light}};
    // Corner radii shrink by the inset, with a floor of 1, so the lines stay concentric. Example:
    // u=1 and depth 20 put lines at 1.6, 2.6, 17.6 and 18.7.
    for (const auto& [inset, colour] : steps) {
        p.strokePath(roundedRect(b.adjusted(inset, inset, -inset, -inset),
                                 std::max<qreal>(1, radius - inset)),
                     QPen(colour, 0.7 * f.u));
    }
    // Beads round the middle of the frame.
    const qreal mid = depth / 2;
    QPainterPath track = roundedRect(b.adjusted(mid, mid, -mid, -mid), radius - mid);
    const qreal length = track.length();
    // Beads are about 4.4u apart. Example: a track of 300 with u=1 gives 68 beads.
    const int beads = static_cast<int>(length / (4.4 * f.u));
    for (int i = 0; i < beads; ++i) {
        // Converts a distance along the track into the percentage that pointAtPercent takes, so
        // the beads are evenly spaced by length.
        const QPointF c = track.pointAtPercent(track.percentAtLength(length * i / beads));
        QRadialGradient bead(c - QPointF(0.4 * f.u, 0.5 * f.u), 1.5 * f.u);
        bead.setColorAt(0, QColor(255, 250, 225));
        bead.setColorAt(0.5, WoodPalette::gold);
        bead.setColorAt(1, WoodPalette::goldDark);
        QPainterPath dot;
        dot.addEllipse(c, 1.25 * f.u, 1.25 * f.u);
        p.fillPath(dot, bead);
    }
    // Bright at the top, clear by 0.45, and slightly darkened at the bottom.
    QLinearGradient sheen(b.topLeft(), b.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 240, 70));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(60, 30, 0, 60));
    p.fillPath(f.ring, sheen);
    p.strokePath(f.outer, QPen(WoodPalette::goldDark.darker(150), 0.8 * f.u));
    p.strokePath(f.window, QPen(QColor(70, 40, 6, 220), 0.8 * f.u));
}

void FramePainter::snapshot(QPainter& p, const Parts& f) {
    const QRectF all(QPointF(0, 0), f.size);
    const QImage paper =
        Textures::paper(f.size, Effects::scaleOf(p), f.seed, QColor(0xfb, 0xf7, 0xee));
    Effects::fillWithImage(p, f.ring, paper, all);
    p.strokePath(f.outer, QPen(QColor(90, 70, 40, 70), 0.6 * f.u));
    p.strokePath(f.window, QPen(QColor(90, 70, 40, 60), 0.5 * f.u));
    // A strip of tape holds the snapshot up.
    const QPointF c(f.body.center().x(), f.body.top() + 1.2 * f.u);
    const qreal w = 30 * f.u;
    const qreal h = 8 * f.u;
    QPainterPath tape;
    // The tape is built about the origin, 30u by 8u. Each end has five points alternating in and
    // out, which gives the torn edges.
    tape.moveTo(-w / 2, -h / 2);
    for (int i = 0; i <= 4; ++i) {  // torn ends
        tape.lineTo(w / 2 + ((i % 2) ? 0.8 : -0.2) * f.u, -h / 2 + h * i / 4);
    }
    for (int i = 4; i >= 0; --i) {
        tape.lineTo(-w / 2 + ((i % 2) ? -0.8 : 0.2) * f.u, -h / 2 + h * i / 4);
    }
    tape.closeSubpath();
    // Points are rotated -4° about the tape's centre, then moved to the top middle, 1.2u below the
    // body's top, so the tape straddles the edge.
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(-4);
    tape = t.map(tape);
    Effects::shadow(p, tape, {0, 0.5 * f.u}, 0.6 * f.u, QColor(40, 20, 0, 60));
    // Alpha 185 lets the paper show faintly through the tape.
    p.fillPath(tape, QColor(238, 224, 176, 185));
    p.strokePath(tape, QPen(QColor(255, 255, 240, 90), 0.4 * f.u));
}

void FramePainter::cameo(QPainter& p, const Parts& f) {
    const QRectF all(QPointF(0, 0), f.size);
    const QImage wood = Textures::wood(f.size, Effects::scaleOf(p), f.seed, WoodPalette::cherry,
                                       Textures::Grain::Horizontal);
    Effects::fillWithImage(p, f.ring, wood, all);
    QLinearGradient light(f.body.topLeft(), f.body.bottomLeft());
    light.setColorAt(0, QColor(255, 230, 200, 60));
    light.setColorAt(1, QColor(0, 0, 0, 50));
    p.fillPath(f.ring, light);
    // The oval is cut in: its walls are in shade at the top and lit at the bottom.
    p.save();
    p.setClipPath(f.ring);
    // Clipped to the ring, only the outer half of this 3u stroke shows, darkening the wood along
    // the cut.
    p.strokePath(f.window, QPen(QColor(20, 6, 0, 150), 3.0 * f.u));
    p.restore();
    // The gilt oval sits 2.6u outside the window, with a dark copy 0.5u lower beneath it.
    const QRectF oval =
        f.window.boundingRect().adjusted(-2.6 * f.u, -2.6 * f.u, 2.6 * f.u, 2.6 * f.u);
    QPainterPath bead;
    bead.addEllipse(oval);
    p.strokePath(bead.translated(0, 0.5 * f.u), QPen(QColor(0, 0, 0, 90), 1.6 * f.u));
    p.strokePath(bead, QPen(QBrush(giltGradient(oval)), 1.5 * f.u));
    // Four gold studs, 6.5u in from each body corner, each with its own shadow and a highlight
    // offset up and to the left.
    for (const QPointF& corner : {f.body.topLeft() + QPointF(6.5 * f.u, 6.5 * f.u),
                                  f.body.topRight() + QPointF(-6.5 * f.u, 6.5 * f.u),
                                  f.body.bottomLeft() + QPointF(6.5 * f.u, -6.5 * f.u),
                                  f.body.bottomRight() + QPointF(-6.5 * f.u, -6.5 * f.u)}) {
        QPainterPath stud;
        stud.addEllipse(corner, 1.7 * f.u, 1.7 * f.u);
        Effects::shadow(p, stud, {0, 0.5 * f.u}, 0.5 * f.u, QColor(0, 0, 0, 120));
        QRadialGradient shine(corner - QPointF(0.5 * f.u, 0.6 * f.u), 2 * f.u);
        shine.setColorAt(0, QColor(255, 250, 225));
        shine.setColorAt(0.6, WoodPalette::gold);
        shine.setColorAt(1, WoodPalette::goldDark);
        p.fillPath(stud, shine);
    }
    p.strokePath(f.outer, QPen(QColor(30, 10, 4), 0.8 * f.u));
}

void FramePainter::leather(QPainter& p, const Parts& f) {
    const QRectF all(QPointF(0, 0), f.size);
    const QImage hide =
        Textures::leather(f.size, Effects::scaleOf(p), f.seed, WoodPalette::leather);
    Effects::fillWithImage(p, f.ring, hide, all);
    QLinearGradient light(f.body.topLeft(), f.body.bottomLeft());
    light.setColorAt(0, QColor(255, 230, 200, 50));
    light.setColorAt(1, QColor(0, 0, 0, 55));
    p.fillPath(f.ring, light);
    Effects::innerShadow(p, f.ring, {0, 0.8 * f.u}, 1.0 * f.u, QColor(20, 8, 0, 110));

    const qreal in = 3.6 * f.u;
    const QRectF w = f.window.boundingRect();
    // One seam sits 3.6u inside the body and one 3.6u outside the window. Their radii change by
    // the same amount, keeping them concentric with curves of 9u and 5u.
    const QPainterPath seams[] = {roundedRect(f.body.adjusted(in, in, -in, -in), 9 * f.u - in),
                                  roundedRect(w.adjusted(-in, -in, in, in), 5 * f.u + in)};
    for (const QPainterPath& seam : seams) {
        QPen thread(WoodPalette::stitch, 1.0 * f.u, Qt::CustomDashLine, Qt::RoundCap);
        // Dash lengths are in pen widths: 2 widths of thread, then a 1.8-width gap.
        thread.setDashPattern({2.0, 1.8});
        QPen hole = thread;
        hole.setColor(QColor(25, 10, 0, 150));
        // The dark copy 0.5u lower reads as the needle holes beneath the thread.
        p.strokePath(seam.translated(0, 0.5 * f.u), hole);
        p.strokePath(seam, thread);
    }
    p.strokePath(f.outer, QPen(QColor(35, 16, 6), 0.8 * f.u));
    p.strokePath(f.window, QPen(QColor(30, 12, 4, 220), 0.8 * f.u));
}

void FramePainter::addCard(QPainter& p, const Parts& f, ArtState state) {
    const QRectF all(QPointF(0, 0), f.size);
    const QImage cloth = Textures::linen(f.size, Effects::scaleOf(p), f.seed, WoodPalette::cream);
    Effects::fillWithImage(p, f.outer, cloth, all);
    if (state == ArtState::Pressed) {
        p.fillPath(f.outer, QColor(60, 30, 0, 30));
    }
    // The whole card looks sunk. Pressing adds only the faint dark wash above.
    Effects::innerShadow(p, f.outer, {0, 1.0 * f.u}, 2.0 * f.u, QColor(60, 30, 0, 90));
    QPen dash(WoodPalette::walnut, 1.4 * f.u, Qt::CustomDashLine, Qt::RoundCap);
    dash.setDashPattern({2.6, 2.2});
    p.strokePath(roundedRect(f.body.adjusted(5 * f.u, 5 * f.u, -5 * f.u, -5 * f.u), 6 * f.u), dash);
    p.strokePath(f.outer, QPen(QColor(110, 80, 45, 160), 0.7 * f.u));
    const qreal d = 44 * f.u;
    const QPointF c = f.body.center();
    // The plus is fitted into a square 0.48 of the 44u knob, centred on the body. state goes to
    // WoodKnob::draw unchanged.
    const QPainterPath plus = Glyphs::fitted(
        QStringLiteral("plus"), QRectF(c.x() - d * 0.24, c.y() - d * 0.24, d * 0.48, d * 0.48));
    WoodKnob::draw(p, c, d, f.seed, WoodPalette::walnut, plus, WoodPalette::ivory, state);
}

void FramePainter::velvet(QPainter& p, const Parts& f) {
    const QRectF w = f.window.boundingRect();
    // Centred a little above the window's middle, with a radius of 0.75 of the window width.
    QRadialGradient nap(w.center() - QPointF(0, w.height() * 0.15), w.width() * 0.75);
    nap.setColorAt(0, QColor(0xa3, 0x3b, 0x2c));
    nap.setColorAt(1, QColor(0x4a, 0x14, 0x10));
    p.fillPath(f.window, nap);
    const QImage pile =
        Textures::leather(f.size, Effects::scaleOf(p), f.seed, QColor(128, 128, 128));
    p.save();
    // In overlay mode a mid-grey texture leaves the red unchanged. Only the lighter and darker
    // parts of the grain show, and at half opacity.
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    Effects::fillWithImage(p, f.window, pile, QRectF(QPointF(0, 0), f.size), 0.5);
    p.restore();
    // A deep shadow under the top of the window, so the velvet sits below the frame.
    Effects::innerShadow(p, f.window, {0, 1.5 * f.u}, 2.0 * f.u, QColor(20, 0, 0, 170));
}
