/*
 * Builds a named set of single-colour icons as filled QPainterPaths on a 24 x 24 grid. Each helper
 * returns an area rather than a line: strokes become outlines with round caps and joins, and these
 * are combined with filled shapes by union and subtraction, so one fill renders a whole icon. The
 * table maps each name to a builder that runs again on every lookup. glyph() simplifies the
 * result, fitted() scales it into a box, and caption() turns text into a path centred the same
 * way.
 */
#include "Glyphs.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace {

constexpr qreal kStroke = 2.0;  // the family's line weight on the 24-point grid

// Returns the outline of the stroke's area, not the line itself, so callers can unite it with
// filled parts. The round caps and joins give every glyph softened ends and corners.
QPainterPath stroke(const QPainterPath& line, qreal width = kStroke) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

// The first point starts the path and each later point extends it, giving one open polyline.
// Nothing closes it, so a three-point list stays a chevron rather than becoming a triangle.
QPainterPath line(std::initializer_list<QPointF> points, qreal width = kStroke) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first) {
            path.moveTo(pt);
            first = false;
        } else {
            path.lineTo(pt);
        }
    }
    return stroke(path, width);
}

QPainterPath roundRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(QPointF c, qreal r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// The band is centred on radius r. With the default width 2 and r = 9.2, as in "info", it runs
// from radius 8.2 to 10.2.
QPainterPath ring(QPointF c, qreal r, qreal width = kStroke) {
    return circle(c, r + width / 2).subtracted(circle(c, r - width / 2));
}

// As in ring(), the band straddles the rectangle's edge by half the width each way. The inner
// radius is clamped at zero, so a small radius with a thick line gets square inner corners instead
// of a negative radius.
QPainterPath outline(const QRectF& r, qreal radius, qreal width = kStroke) {
    return roundRect(r.adjusted(-width / 2, -width / 2, width / 2, width / 2), radius + width / 2)
        .subtracted(roundRect(r.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                              std::max<qreal>(0, radius - width / 2)));
}

// Starts from an empty path, which union leaves unchanged, so an empty list yields an empty path.
QPainterPath join(std::initializer_list<QPainterPath> parts) {
    QPainterPath all;
    for (const QPainterPath& part : parts) {
        all = all.united(part);
    }
    return all;
}

// A four-pointed sparkle.
QPainterPath sparkle(QPointF c, qreal r) {
    // w is the waist. The eight points alternate between the four tips at distance r and four
    // inner corners at (±w, ±w), so the rays narrow to 0.28 of the radius.
    const qreal w = r * 0.28;
    QPolygonF star;
    star << QPointF(c.x(), c.y() - r) << QPointF(c.x() + w, c.y() - w) << QPointF(c.x() + r, c.y())
         << QPointF(c.x() + w, c.y() + w) << QPointF(c.x(), c.y() + r)
         << QPointF(c.x() - w, c.y() + w) << QPointF(c.x() - r, c.y())
         << QPointF(c.x() - w, c.y() - w);
    QPainterPath path;
    path.addPolygon(star);
    path.closeSubpath();
    return path;
}

// The direction is normalised first, so only its angle matters. Each arm reaches back by size
// along it and by size sideways, at 45 degrees to the axis. For tip (12, 15), direction (0, 1) and
// size 4 the arms end at (8, 11) and (16, 11), a chevron pointing down. The head is an open
// stroked line, not a filled triangle.
QPainterPath arrowHead(QPointF tip, QPointF direction, qreal size) {
    const qreal len = std::hypot(direction.x(), direction.y());
    const QPointF d(direction.x() / len, direction.y() / len);
    const QPointF n(-d.y(), d.x());
    return line({tip - d * size + n * size, tip, tip - d * size - n * size});
}

QPainterPath landscape() {
    QPainterPath hills;
    hills.moveTo(4.5, 18.2);
    hills.lineTo(9.5, 12.2);
    hills.lineTo(13, 16);
    hills.lineTo(15.5, 13.2);
    hills.lineTo(19.5, 18.2);
    hills.closeSubpath();
    // The hills are both filled and stroked at width 1, so their sharp corners come out rounded.
    return join(
        {outline({3, 4.5, 18, 15}, 2.2), circle({8.6, 9.3}, 1.8), stroke(hills, 1.0), hills});
}

QPainterPath gear() {
    QPolygonF teeth;
    const qreal outer = 10.4;
    const qreal inner = 7.9;
    // Each of the eight teeth, 45 degrees apart, adds four points: a root on the inner radius, two
    // tip corners on the outer radius, and the next root. The 32 points trace the whole rim as one
    // polygon.
    for (int i = 0; i < 8; ++i) {
        const qreal c = i * 45.0;
        for (const auto& [radius, angle] :
             {std::pair{inner, c - 15.5}, std::pair{outer, c - 8.5}, std::pair{outer, c + 8.5},
              std::pair{inner, c + 15.5}}) {
            // Converts degrees to radians for cos and sin. Because y grows downward, the angles
            // advance clockwise on screen.
            const qreal a = angle * std::numbers::pi / 180;
            teeth << QPointF(12 + radius * std::cos(a), 12 + radius * std::sin(a));
        }
    }
    QPainterPath body;
    body.addPolygon(teeth);
    body.closeSubpath();
    // The rim is stroked at width 1 and united with its fill to round the teeth. The hub hole is
    // cut out last so that nothing fills it again.
    return stroke(body, 1.0).united(body).subtracted(circle({12, 12}, 3.4));
}

QPainterPath lock() {
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 8);
    // The arc starts at 180 degrees, the left point (8, 8), and sweeps -180 over the top of the 8
    // x 8 box through (12, 4) to (16, 8), so the shackle is an inverted U.
    shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
    shackle.lineTo(16, 11);
    const QPainterPath body = roundRect({4.8, 10.2, 14.4, 11}, 2.2);
    const QPainterPath keyhole =
        circle({12, 14.6}, 1.7).united(roundRect({11.25, 15, 1.5, 3.6}, 0.6));
    // The keyhole is subtracted after the union so that it cuts through the body.
    return stroke(shackle, 2.3).united(body).subtracted(keyhole);
}

QPainterPath key() {
    const QPainterPath shape =
        join({ring({7, 12}, 3.6, 2.2), line({{10.7, 12}, {21, 12}}, 2.2),
              line({{17, 12}, {17, 15.5}}), line({{20.2, 12}, {20.2, 14.6}})});
    // The key is built level and then rotated by -35 degrees. The translate, rotate, translate
    // order keeps the grid centre (12, 12) fixed.
    QTransform t;
    t.translate(12, 12);
    t.rotate(-35);
    t.translate(-12, -12);
    return t.map(shape);
}

QPainterPath rotateArrow() {
    // Three quarters of a turn, clockwise from three o'clock to twelve, head pointing on.
    QPainterPath arc;
    const QRectF box(4.5, 5, 14, 14);
    arc.arcMoveTo(box, -15);
    // The sweep ends at -15 - 255 = -270 degrees, the same direction as 90, which is the top of
    // the box. That is why the head is placed at end, the box's top centre.
    arc.arcTo(box, -15, -255);
    const QPointF end(box.center().x(), box.top());
    QPainterPath head;
    // The head's point lies 4.2 to the right of end, the direction a clockwise arc travels at
    // twelve o'clock.
    head.addPolygon(
        QPolygonF({end + QPointF(4.2, 0), end + QPointF(-0.6, -3.6), end + QPointF(-0.6, 3.6)}));
    head.closeSubpath();
    return join({stroke(arc), stroke(head, 0.8), head});
}

QPainterPath pencil(QPointF tip, qreal angle, qreal length) {
    QPolygonF body;
    // Built in local coordinates with the tip at the origin and the body along the positive x
    // axis. The body is 3.6 thick and tapers to the tip over its first 2.8.
    body << QPointF(0, 0) << QPointF(2.8, -1.8) << QPointF(length, -1.8) << QPointF(length, 1.8)
         << QPointF(2.8, 1.8);
    QPainterPath path;
    path.addPolygon(body);
    path.closeSubpath();
    // The cut band is 5 tall against the body's 3.6, so it severs the shape into two pieces.
    path = path.subtracted(roundRect({length - 3.2, -2.5, 0.9, 5}, 0));  // ferrule gap
    QTransform t;
    // Translating and then rotating puts the local origin on tip and turns the body about it by
    // angle degrees.
    t.translate(tip.x(), tip.y());
    t.rotate(angle);
    return t.map(path);
}

// Maps x to 24 - x, reflecting the glyph about the grid's vertical centre line. Redo and reset are
// built this way from undo and rotate.
QPainterPath mirrored(const QPainterPath& path) {
    QTransform t;
    t.translate(24, 0);
    t.scale(-1, 1);
    return t.map(path);
}

// Scales about centre rather than the origin, so that point stays fixed. "eyeplus" uses this to
// shrink the eye towards (10, 14).
QPainterPath scaledAbout(const QPainterPath& path, QPointF centre, qreal factor) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(factor, factor);
    t.translate(-centre.x(), -centre.y());
    return t.map(path);
}

// The callback draws onto an empty path, which is then stroked the same way as in line().
QPainterPath strokedPath(const std::function<void(QPainterPath&)>& draw, qreal width = kStroke) {
    QPainterPath path;
    draw(path);
    return stroke(path, width);
}

// Closes the last subpath the callback drew, so a shape whose final curve stops short of its start
// still fills as a closed area.
QPainterPath filledPath(const std::function<void(QPainterPath&)>& draw) {
    QPainterPath path;
    draw(path);
    path.closeSubpath();
    return path;
}

// An almond eye outline with its iris; the iris keeps a glint.
QPainterPath eye() {
    const QPainterPath lids = strokedPath([](QPainterPath& p) {
        p.moveTo(2.5, 12);
        p.quadTo(12, 3, 21.5, 12);
        p.quadTo(12, 21, 2.5, 12);
    });
    // The glint is subtracted after the union, so it cuts a hole in the iris.
    return join({lids, circle({12, 12}, 3.8)}).subtracted(circle({13.3, 10.7}, 1.1));
}

QPainterPath undoArrow() {
    const QPainterPath bow = strokedPath([](QPainterPath& p) {
        p.moveTo(18.5, 18.5);
        p.cubicTo(20, 11, 14.5, 7, 7, 9.2);
    });
    // The head sits just past the curve's end at (7, 9.2) and points along (-1, 0.2), close to the
    // curve's final tangent from its last control point.
    return join({bow, arrowHead({6.4, 9.5}, {-1, 0.2}, 3.6)});
}

QPainterPath face() {
    QPainterPath oval;
    oval.addEllipse(QRectF(5, 3, 14, 18));
    return join({stroke(oval), circle({9.5, 10.5}, 1.25), circle({14.5, 10.5}, 1.25),
                 strokedPath(
                     [](QPainterPath& p) {
                         p.moveTo(9, 15.2);
                         p.quadTo(12, 17.6, 15, 15.2);
                     },
                     1.6)});
}

// A head of long hair: the mass of hair falls past the cheeks, the fringe sweeps across the
// brow, and the face's chin line shows between.
QPainterPath hair() {
    // The outline runs up the outer edge, over the crown and down the far side, then back up the
    // inner edge, across the fringe and down again. filledPath closes it along the bottom, from
    // (6.8, 21.5) back to (3, 21.5).
    const QPainterPath mane = filledPath([](QPainterPath& p) {
        p.moveTo(3, 21.5);
        p.cubicTo(1.5, 11, 5.5, 2.5, 12, 2.5);
        p.cubicTo(18.5, 2.5, 22.5, 11, 21, 21.5);
        p.lineTo(17.4, 21.5);
        p.cubicTo(18, 16, 17.8, 12.5, 16.6, 10.4);
        p.cubicTo(13.5, 10.6, 10, 9.4, 8.6, 7.6);
        p.cubicTo(7.4, 9.6, 6.5, 11, 6.9, 13.5);
        p.cubicTo(6.2, 16.5, 6.3, 19, 6.8, 21.5);
    });
    const QPainterPath chin = strokedPath(
        [](QPainterPath& p) {
            p.moveTo(7.6, 13.6);
            p.cubicTo(8, 17.6, 10, 19.6, 12, 19.6);
            p.cubicTo(14, 19.6, 16, 17.6, 16.4, 13.6);
        },
        1.5);
    return join({mane, chin});
}

QPainterPath drop(QPointF tip, qreal height) {
    // r is the radius of the round bottom. Its centre sits r above tip.y + height, so the lowest
    // point of the circle lands exactly there. For tip (12, 2.5) and height 19, r is 6.46, the
    // centre is at y = 15.04 and the lowest point is at 21.5.
    const qreal r = height * 0.34;
    const QPointF c(tip.x(), tip.y() + height - r);
    QPainterPath path;
    path.moveTo(tip);
    path.cubicTo(tip.x() - r * 0.4, tip.y() + height * 0.3, c.x() - r, c.y() - r * 0.5, c.x() - r,
                 c.y());
    // Starting at 180 degrees, the positive 180-degree sweep passes under the bottom of the circle
    // to its right side, where the mirrored curve climbs back to the tip.
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, 180);
    path.cubicTo(c.x() + r, c.y() - r * 0.5, tip.x() + r * 0.4, tip.y() + height * 0.3, tip.x(),
                 tip.y());
    path.closeSubpath();
    return path;
}

// The function-local static is built once, on the first call, and lives for the rest of the
// program. Its values are builders, so each glyph's path is constructed anew on every lookup.
// std::map keeps the keys sorted, so iteration runs in QString order.
const std::map<QString, std::function<QPainterPath()>>& table() {
    static const std::map<QString, std::function<QPainterPath()>> glyphs = {
        {QStringLiteral("blush"),
         [] {
             QPainterPath oval;
             oval.addEllipse(QRectF(4.5, 3, 15, 18));
             return join({stroke(oval, 1.8), circle({8.6, 14.3}, 2.4), circle({15.4, 14.3}, 2.4),
                          line({{8, 9.5}, {10.5, 9.5}}, 1.5), line({{13.5, 9.5}, {16, 9.5}}, 1.5)});
         }},
        {QStringLiteral("brow"),
         [] {
             const QPainterPath brow = filledPath([](QPainterPath& p) {
                 p.moveTo(2.5, 14);
                 p.cubicTo(6.5, 7.5, 14, 5.5, 21.5, 9.5);
                 p.cubicTo(15, 8.8, 9, 10.5, 3.5, 15.8);
             });
             return join({brow, stroke(brow, 0.8),
                          strokedPath(
                              [](QPainterPath& p) {
                                  p.moveTo(6, 19.5);
                                  p.quadTo(12, 15, 18, 19.5);
                              },
                              1.5)});
         }},
        {QStringLiteral("caret"),
         [] {
             QPainterPath tri;
             tri.addPolygon(QPolygonF({QPointF(3, 6), QPointF(21, 6), QPointF(12, 19)}));
             tri.closeSubpath();
             // The triangle is filled and also stroked at 2.4. This rounds its corners and grows
             // it by 1.2 on every side. "pointer" does the same with its apex at the top.
             return stroke(tri, 2.4).united(tri);
         }},
        {QStringLiteral("check"),
         [] {
             return line({{4.5, 12.5}, {9.8, 17.8}, {19.5, 6.2}}, 2.9);
         }},
        {QStringLiteral("compare"),
         [] {
             return join({outline({3, 5, 18, 14}, 2), roundRect({4, 6, 8, 12}, 1),
                          line({{12, 2.5}, {12, 21.5}}, 1.8)});
         }},
        {QStringLiteral("crop"),
         [] {
             return join({line({{7, 2.5}, {7, 17}, {21.5, 17}}, 2.4),
                          line({{2.5, 7}, {17, 7}, {17, 21.5}}, 2.4)});
         }},
        {QStringLiteral("doodle"),
         [] {
             return join(
                 {pencil({6, 15.5}, -45, 14), strokedPath(
                                                  [](QPainterPath& p) {
                                                      p.moveTo(3, 21);
                                                      p.cubicTo(6, 17.5, 8.5, 23.5, 12, 20.5);
                                                      p.cubicTo(14.5, 18.5, 17, 20, 20, 20.8);
                                                  },
                                                  1.5)});
         }},
        {QStringLiteral("drop"),
         [] {
             // The small circle cut from the lower left leaves a highlight hole inside the drop.
             return drop({12, 2.5}, 19).subtracted(circle({9, 15.5}, 1.4));
         }},
        // The brushes' eraser: a tilted block with its worn end, over a wiped trail.
        {QStringLiteral("eraser"),
         [] {
             QPainterPath block;
             // The block is drawn centred on the origin so the tilt turns it about its own middle
             // before placing it at (13, 10).
             block.addRoundedRect(QRectF(-8, -4.5, 16, 9), 1.6, 1.6);
             QTransform tilt;
             tilt.translate(13, 10);
             tilt.rotate(-40);
             const QPainterPath body = tilt.map(block);
             QPainterPath band;
             band.addRect(QRectF(-2.2, -5, 1.4, 10));
             // The band goes through the same tilt as the block, so the cut lines up with it.
             return join({body.subtracted(tilt.map(band)), line({{3, 21}, {20, 21}}, 1.4)});
         }},
        // The crop tool's ellipse shape.
        {QStringLiteral("oval"),
         [] {
             return strokedPath([](QPainterPath& p) { p.addEllipse(QRectF(2.5, 5, 19, 14)); }, 2.2);
         }},
        {QStringLiteral("export"),
         [] {
             return join({line({{10, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 14}}),
                          line({{10.5, 13.5}, {19, 5}}),
                          line({{13.5, 4.8}, {19.2, 4.8}, {19.2, 10.5}})});
         }},
        {QStringLiteral("eye"), eye},
        {QStringLiteral("eyeplus"),
         [] {
             // The eye is shrunk to 0.8 about (10, 14), which frees the top right corner for the
             // plus.
             return join({scaledAbout(eye(), {10, 14}, 0.8), line({{19, 2.5}, {19, 9.5}}, 2.2),
                          line({{15.5, 6}, {22.5, 6}}, 2.2)});
         }},
        {QStringLiteral("eyeshadow"),
         [] {
             const QPainterPath shade = filledPath([](QPainterPath& p) {
                 p.moveTo(2.5, 13);
                 p.quadTo(12, 1.5, 21.5, 13);
                 p.quadTo(12, 6.5, 2.5, 13);
             });
             const QPainterPath lower = strokedPath(
                 [](QPainterPath& p) {
                     p.moveTo(3.5, 13.5);
                     p.quadTo(12, 22, 20.5, 13.5);
                 },
                 1.6);
             return join({shade, lower, circle({12, 14.3}, 3)});
         }},
        {QStringLiteral("face"), face},
        {QStringLiteral("facelift"),
         [] {
             const QPainterPath jaw = strokedPath([](QPainterPath& p) {
                 p.moveTo(8, 3.5);
                 p.cubicTo(5.5, 8, 6, 16, 12, 20.5);
                 p.cubicTo(18, 16, 18.5, 8, 16, 3.5);
             });
             return join({jaw, line({{1.5, 13}, {4.5, 13}}, 1.6), arrowHead({5, 13}, {1, 0}, 2.2),
                          line({{22.5, 13}, {19.5, 13}}, 1.6), arrowHead({19, 13}, {-1, 0}, 2.2)});
         }},
        {QStringLiteral("frame"),
         [] {
             return join({outline({2.5, 2.5, 19, 19}, 1.5, 2.2), outline({7, 7, 10, 10}, 0.5, 1.4),
                          line({{3.5, 3.5}, {7, 7}}, 1.2), line({{20.5, 3.5}, {17, 7}}, 1.2),
                          line({{3.5, 20.5}, {7, 17}}, 1.2), line({{20.5, 20.5}, {17, 17}}, 1.2)});
         }},
        {QStringLiteral("hair"), hair},
        {QStringLiteral("hairdye"),
         [] {
             QPainterPath teeth;
             // Six teeth, 2.4 apart, hang below the comb's spine. The drop beside them carries its
             // own highlight hole.
             for (int i = 0; i < 6; ++i) {
                 teeth.addRoundedRect(QRectF(3.2 + i * 2.4, 7.5, 1.3, 7), 0.6, 0.6);
             }
             return join({roundRect({2.5, 4, 15, 4}, 1.4), teeth,
                          drop({18.5, 11}, 11).subtracted(circle({17.2, 18.4}, 0.9))});
         }},
        {QStringLiteral("lash"),
         [] {
             const QPainterPath lid = strokedPath(
                 [](QPainterPath& p) {
                     p.moveTo(3, 15);
                     p.quadTo(12, 6, 21, 15);
                 },
                 2.3);
             QPainterPath lashes;
             // Each root pairs with the tip at the same index, so both arrays must hold as many
             // points as the loop's count of five.
             const QPointF roots[] = {{6, 11.8}, {9, 10.2}, {12, 9.7}, {15, 10.2}, {18, 11.8}};
             const QPointF tips[] = {{3.5, 7.5}, {7.5, 5}, {12, 4}, {16.5, 5}, {20.5, 7.5}};
             for (int i = 0; i < 5; ++i) {
                 lashes = lashes.united(line({roots[i], tips[i]}, 1.5));
             }
             return join({lid, lashes,
                          strokedPath(
                              [](QPainterPath& p) {
                                  p.moveTo(6, 17.5);
                                  p.quadTo(12, 21, 18, 17.5);
                              },
                              1.2)});
         }},
        {QStringLiteral("lips"),
         [] {
             const QPainterPath mouth = filledPath([](QPainterPath& p) {
                 p.moveTo(2.5, 12);
                 p.cubicTo(6, 6.5, 9, 7, 12, 9.2);
                 p.cubicTo(15, 7, 18, 6.5, 21.5, 12);
                 p.cubicTo(17, 19, 7, 19, 2.5, 12);
             });
             return mouth.subtracted(strokedPath(
                 [](QPainterPath& p) {
                     p.moveTo(4, 12.2);
                     p.quadTo(12, 14, 20, 12.2);
                 },
                 1.2));
         }},
        {QStringLiteral("mosaic"),
         [] {
             QPainterPath tiles;
             for (int r = 0; r < 3; ++r) {
                 for (int c = 0; c < 3; ++c) {
                     // Tiles whose row plus column is odd are inset by 0.9 on each side, making a
                     // checkerboard of large and small tiles. Tile (0, 1) becomes a 3.5 square at
                     // (10.2, 3.9).
                     const qreal inset = (r + c) % 2 == 0 ? 0 : 0.9;
                     tiles.addRoundedRect(QRectF(3 + c * 6.3 + inset, 3 + r * 6.3 + inset,
                                                 5.3 - 2 * inset, 5.3 - 2 * inset),
                                          0.8, 0.8);
                 }
             }
             return tiles;
         }},
        {QStringLiteral("palette"),
         [] {
             const QPainterPath board = filledPath([](QPainterPath& p) {
                 p.moveTo(12, 3);
                 p.cubicTo(17.5, 3, 21.5, 6.8, 21.5, 11.5);
                 p.cubicTo(21.5, 15, 18.5, 15.5, 16.8, 15.5);
                 p.cubicTo(15, 15.5, 14.2, 17, 15, 18.4);
                 p.cubicTo(16, 20.3, 14.5, 21.5, 12, 21.5);
                 p.cubicTo(6.5, 21.5, 2.5, 17.3, 2.5, 12);
                 p.cubicTo(2.5, 7, 6.5, 3, 12, 3);
             });
             // The four paint wells are cut out of the board as holes.
             return board.subtracted(join({circle({7.3, 12.5}, 1.7), circle({9, 7.6}, 1.7),
                                           circle({14, 6.9}, 1.7), circle({17.8, 10.3}, 1.7)}));
         }},
        {QStringLiteral("pupil"),
         [] {
             return join({ring({12, 12}, 8.4, 1.8), circle({12, 12}, 4.6)})
                 .subtracted(circle({13.7, 10.3}, 1.4));
         }},
        {QStringLiteral("question"),
         [] {
             return join({strokedPath(
                              [](QPainterPath& p) {
                                  p.moveTo(8, 8.5);
                                  p.cubicTo(8, 4, 16, 4, 16, 8.5);
                                  p.cubicTo(16, 12, 12, 11.8, 12, 15.2);
                              },
                              2.6),
                          circle({12, 19.5}, 1.6)});
         }},
        {QStringLiteral("redo"), [] { return mirrored(undoArrow()); }},
        {QStringLiteral("reset"), [] { return mirrored(rotateArrow()); }},
        {QStringLiteral("save"),
         [] {
             return join({line({{4, 14}, {4, 20}, {20, 20}, {20, 14}}), line({{12, 3.5}, {12, 14}}),
                          arrowHead({12, 15}, {0, 1}, 4)});
         }},
        {QStringLiteral("sparkles"),
         [] {
             return join({sparkle({11, 10}, 7.5), sparkle({19, 17.5}, 3), sparkle({5, 19}, 2.4)});
         }},
        {QStringLiteral("spot"),
         [] {
             return join({ring({12, 12}, 6.2, 1.8), circle({12, 12}, 2.2),
                          line({{12, 1.8}, {12, 4.2}}, 1.8), line({{12, 19.8}, {12, 22.2}}, 1.8),
                          line({{1.8, 12}, {4.2, 12}}, 1.8), line({{19.8, 12}, {22.2, 12}}, 1.8)});
         }},
        {QStringLiteral("sun"),
         [] {
             QPainterPath rays;
             for (int i = 0; i < 8; ++i) {
                 // Eight rays at 45-degree steps, each running from radius 6.8 to 9.6. They start
                 // outside the disc of radius 4.4, so they never touch it.
                 const qreal a = i * std::numbers::pi / 4;
                 rays = rays.united(line({{12 + 6.8 * std::cos(a), 12 + 6.8 * std::sin(a)},
                                          {12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a)}},
                                         2.0));
             }
             return join({circle({12, 12}, 4.4), rays});
         }},
        {QStringLiteral("swatches"),
         [] {
             return join(
                 {ring({9, 9.2}, 5, 1.8), ring({15, 9.2}, 5, 1.8), ring({12, 14.6}, 5, 1.8)});
         }},
        {QStringLiteral("text"),
         [] {
             return join({roundRect({4, 3.5, 16, 3.4}, 1), roundRect({10.3, 3.5, 3.4, 16.5}, 1),
                          roundRect({8, 18.5, 8, 2.4}, 1)});
         }},
        {QStringLiteral("undo"), undoArrow},
        {QStringLiteral("wave"),
         [] {
             QPainterPath waves;
             // Each row's curve rises and dips by 4 around its y value, which the lambda captures
             // by value.
             for (const qreal y : {6.5, 12.0, 17.5}) {
                 waves = waves.united(strokedPath(
                     [y](QPainterPath& p) {
                         p.moveTo(2.5, y);
                         p.cubicTo(5.5, y - 4, 8.5, y + 4, 12, y);
                         p.cubicTo(15.5, y - 4, 18.5, y + 4, 21.5, y);
                     },
                     1.9));
             }
             return waves;
         }},
        {QStringLiteral("wig"),
         [] {
             const QPainterPath curls =
                 join({circle({7, 8.5}, 4.2), circle({12, 6}, 4.6), circle({17, 8.5}, 4.2),
                       circle({5, 13.5}, 3.4), circle({19, 13.5}, 3.4), circle({5.5, 18.5}, 2.8),
                       circle({18.5, 18.5}, 2.8)});
             QPainterPath faceOval;
             faceOval.addEllipse(QRectF(8, 9, 8, 12));
             // The face oval is cut out of the curls and then its outline is stroked back in, so
             // the face shows as a thin ring inside the hair.
             return curls.subtracted(faceOval).united(
                 strokedPath([](QPainterPath& p) { p.addEllipse(QRectF(8, 9, 8, 12)); }, 1.2));
         }},
        {QStringLiteral("album"),
         [] {
             return join({outline({5, 3, 15, 18}, 2), line({{8.5, 3.5}, {8.5, 20.5}}, 1.6),
                          circle({14.2, 9}, 1.5),
                          line({{11, 17}, {13.5, 13.5}, {15.5, 15.5}, {17, 14}}, 1.6)});
         }},
        {QStringLiteral("back"),
         [] {
             return line({{15, 5}, {8, 12}, {15, 19}}, 2.6);
         }},
        {QStringLiteral("camera"),
         [] {
             QPainterPath top;
             top.moveTo(8, 7.5);
             top.lineTo(9.6, 4.8);
             top.lineTo(14.4, 4.8);
             top.lineTo(16, 7.5);
             return join({outline({3, 7.5, 18, 12.5}, 2.5), stroke(top), ring({12, 13.6}, 3.4),
                          circle({17.4, 10.4}, 0.9)});
         }},
        {QStringLiteral("collage"),
         [] {
             return join({outline({3, 3, 18, 18}, 2.2), line({{11, 4}, {11, 20}}, 1.8),
                          line({{11.5, 12}, {20, 12}}, 1.8), circle({7, 8}, 1.4)});
         }},
        {QStringLiteral("cross"),
         [] {
             return join({line({{6, 6}, {18, 18}}, 2.8), line({{18, 6}, {6, 18}}, 2.8)});
         }},
        {QStringLiteral("devices"),
         [] {
             return join(
                 {outline({2.5, 4.5, 6.5, 13}, 1.4, 1.7), outline({15, 6.5, 6.5, 13}, 1.4, 1.7),
                  circle({5.75, 15.2}, 0.75), circle({18.25, 17.2}, 0.75),
                  line({{10.6, 9.4}, {13.8, 9.4}}, 1.6), arrowHead({14, 9.4}, {1, 0}, 1.7),
                  line({{13.4, 14.6}, {10.2, 14.6}}, 1.6), arrowHead({10, 14.6}, {-1, 0}, 1.7)});
         }},
        {QStringLiteral("editlist"),
         [] {
             return join({line({{4, 6}, {15, 6}}), line({{4, 11}, {11.5, 11}}),
                          line({{4, 16}, {8, 16}}), pencil({11.2, 20.2}, -45, 12.5)});
         }},
        {QStringLiteral("gear"), gear},
        {QStringLiteral("grid"),
         [] {
             return join({roundRect({4, 4, 7, 7}, 1.6), roundRect({13, 4, 7, 7}, 1.6),
                          roundRect({4, 13, 7, 7}, 1.6), roundRect({13, 13, 7, 7}, 1.6)});
         }},
        {QStringLiteral("info"),
         [] {
             return join({ring({12, 12}, 9.2), circle({12, 7.7}, 1.45),
                          roundRect({10.85, 10.4, 2.3, 7.4}, 1)});
         }},
        {QStringLiteral("key"), key},
        {QStringLiteral("lock"), lock},
        {QStringLiteral("keyboard"),
         [] {
             QPainterPath keys;
             // Two rows of five keys, spaced 3 apart across and 2.9 down.
             for (int r = 0; r < 2; ++r) {
                 for (int c = 0; c < 5; ++c) {
                     keys.addRoundedRect(QRectF(4.9 + c * 3.0, 5.4 + r * 2.9, 1.9, 1.7), 0.4, 0.4);
                 }
             }
             return join({outline({2, 3, 20, 12.5}, 2, 1.6), keys,
                          line({{8, 12.3}, {16, 12.3}}, 1.3),
                          line({{8.5, 18}, {12, 21.2}, {15.5, 18}}, 1.9)});
         }},
        {QStringLiteral("magnifier"),
         [] {
             return join({ring({10, 10}, 6, 2.2), line({{14.6, 14.6}, {20, 20}}, 3.2)});
         }},
        {QStringLiteral("move"),
         [] {
             return join({line({{12, 3}, {12, 21}}, 2.2), line({{3, 12}, {21, 12}}, 2.2),
                          arrowHead({12, 2.5}, {0, -1}, 3.2), arrowHead({12, 21.5}, {0, 1}, 3.2),
                          arrowHead({2.5, 12}, {-1, 0}, 3.2), arrowHead({21.5, 12}, {1, 0}, 3.2)});
         }},
        {QStringLiteral("picture"), landscape},
        {QStringLiteral("plus"),
         [] {
             return join({line({{12, 5}, {12, 19}}, 2.6), line({{5, 12}, {19, 12}}, 2.6)});
         }},
        {QStringLiteral("resize"),
         [] {
             // Unlike stroke(), this stroker uses flat caps and a dash pattern, so the border
             // comes out as separate square-ended dashes.
             QPainterPathStroker dashed;
             dashed.setWidth(1.5);
             dashed.setCapStyle(Qt::FlatCap);
             dashed.setDashPattern({2.0, 1.6});
             QPainterPath frame;
             frame.addRect(QRectF(3.5, 3.5, 17, 17));
             return join({dashed.createStroke(frame), roundRect({3, 13, 8, 8}, 1.5),
                          line({{12.5, 11.5}, {18, 6}}), line({{14, 6}, {18, 6}, {18, 10}})});
         }},
        {QStringLiteral("rotate"), rotateArrow},
        {QStringLiteral("shuffle"),
         [] {
             return join({line({{3.5, 7}, {8, 7}, {15, 17}, {19, 17}}, 2),
                          arrowHead({20.5, 17}, {1, 0}, 2.4),
                          line({{3.5, 17}, {8, 17}, {15, 7}, {19, 7}}, 2),
                          arrowHead({20.5, 7}, {1, 0}, 2.4)});
         }},
        {QStringLiteral("swap"),
         [] {
             return join({roundRect({3, 3.5, 8, 8}, 1.6), roundRect({13, 12.5, 8, 8}, 1.6),
                          line({{14.5, 7.5}, {19.5, 7.5}, {19.5, 9.5}}, 1.8),
                          arrowHead({19.5, 10.5}, {0, 1}, 1.8),
                          line({{9.5, 16.5}, {4.5, 16.5}, {4.5, 14.5}}, 1.8),
                          arrowHead({4.5, 13.5}, {0, -1}, 1.8)});
         }},
        {QStringLiteral("share"),
         [] {
             return join({circle({17, 6}, 2.7), circle({6.5, 12}, 2.7), circle({17, 18}, 2.7),
                          line({{6.5, 12}, {17, 6}}, 1.8), line({{6.5, 12}, {17, 18}}, 1.8)});
         }},
        {QStringLiteral("sort"),
         [] {
             return join({line({{4, 6}, {13, 6}}), line({{4, 11}, {11, 11}}),
                          line({{4, 16}, {9, 16}}), line({{18, 5}, {18, 19}}),
                          line({{15, 16}, {18, 19}, {21, 16}})});
         }},
        {QStringLiteral("trash"),
         [] {
             QPainterPath can;
             can.moveTo(6.3, 7);
             can.lineTo(7.4, 20.5);
             can.lineTo(16.6, 20.5);
             can.lineTo(17.7, 7);
             return join({line({{4.5, 6.5}, {19.5, 6.5}}),
                          line({{9.5, 6}, {9.5, 3.8}, {14.5, 3.8}, {14.5, 6}}, 1.8), stroke(can),
                          line({{10.5, 10}, {10.6, 17.5}}, 1.6),
                          line({{13.5, 10}, {13.4, 17.5}}, 1.6)});
         }},
        {QStringLiteral("wand"),
         [] {
             return join({line({{4.5, 19.5}, {14.5, 9.5}}, 2.8), sparkle({17.5, 6.5}, 4.2),
                          sparkle({9.5, 5}, 2.2), sparkle({19.5, 14}, 2.2)});
         }},
        // Export: a sealed envelope (mail) and two overlapping sheets (copy).
        {QStringLiteral("mail"),
         [] {
             return join(
                 {outline({3, 6, 18, 13}, 1.8), line({{4, 7.5}, {12, 13.5}, {20, 7.5}}, 1.8)});
         }},
        {QStringLiteral("copy"),
         [] {
             return join(
                 {outline({8, 7.5, 12, 14}, 1.8), line({{5, 17.5}, {5, 3.5}, {15, 3.5}}, 1.8)});
         }},
        // Album browser and photo viewer.
        {QStringLiteral("forward"),
         [] {
             return line({{9, 5}, {16, 12}, {9, 19}}, 2.6);
         }},
        {QStringLiteral("list"),
         [] {
             return join({roundRect({3.5, 4.5, 4, 4}, 1), line({{10, 6.5}, {20.5, 6.5}}),
                          roundRect({3.5, 10, 4, 4}, 1), line({{10, 12}, {20.5, 12}}),
                          roundRect({3.5, 15.5, 4, 4}, 1), line({{10, 17.5}, {20.5, 17.5}})});
         }},
        {QStringLiteral("play"),
         [] {
             QPainterPath tri;
             tri.addPolygon(QPolygonF({QPointF(7.5, 4.5), QPointF(19.5, 12), QPointF(7.5, 19.5)}));
             tri.closeSubpath();
             return stroke(tri, 1.6).united(tri);
         }},
        {QStringLiteral("pointer"),
         [] {
             QPainterPath tri;
             tri.addPolygon(QPolygonF({QPointF(3, 18), QPointF(21, 18), QPointF(12, 5)}));
             tri.closeSubpath();
             return stroke(tri, 2.4).united(tri);
         }},
        {QStringLiteral("star"),
         [] {
             QPolygonF points;
             for (int i = 0; i < 10; ++i) {
                 // Ten points 36 degrees apart, starting straight up at -90 degrees and
                 // alternating between radius 9.5 and 4.0. The centre is placed at y = 12.8 rather
                 // than 12.
                 const qreal angle = std::numbers::pi / 5 * i - std::numbers::pi / 2;
                 const qreal radius = i % 2 == 0 ? 9.5 : 4.0;
                 points << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
             }
             QPainterPath star;
             star.addPolygon(points);
             star.closeSubpath();
             return star;
         }},
    };
    return glyphs;
}

}  // namespace

// Iterates the sorted map, so the names come back in ascending QString order with no duplicates.
QStringList Glyphs::names() {
    QStringList all;
    for (const auto& entry : table()) {
        all.append(entry.first);
    }
    return all;
}

bool Glyphs::has(const QString& name) {
    // Only checks that the name exists; it does not build the glyph.
    return table().count(name) > 0;
}

QPainterPath Glyphs::glyph(const QString& name) {
    const auto it = table().find(name);
    // An unknown name gives an empty path. simplified() merges the overlapping parts each builder
    // unites into one outline with no intersecting edges, so overlaps are resolved before anything
    // is filled.
    return it == table().end() ? QPainterPath() : it->second().simplified();
}

QPainterPath Glyphs::fitted(const QString& name, const QRectF& box) {
    const QPainterPath shape = glyph(name);
    // The 24-point grid square, not the glyph's own bounds, is centred in box and scaled by the
    // shorter side. For box (0, 0, 48, 24), s is 1 and the grid moves 12 to the right, so the
    // glyph keeps its margins within the grid.
    const qreal s = std::min(box.width(), box.height()) / 24.0;
    QTransform t;
    t.translate(box.center().x() - 12 * s, box.center().y() - 12 * s);
    t.scale(s, s);
    return t.map(shape);
}

QPainterPath Glyphs::caption(const QString& text, const QFont& font, const QRectF& box) {
    QPainterPath path;
    // addText puts the baseline at y = 0, so the text rises above the origin. That is why its
    // bounds are measured rather than assumed.
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    // Empty text gives an empty path, which is returned unchanged. This also avoids dividing by a
    // zero width below.
    if (bounds.isEmpty()) {
        return path;
    }
    // Text is shrunk to fit the box's width but never enlarged, and its height is not checked.
    // Bounds 120 wide give a scale of 0.5 in a 60-wide box and 1 in a 200-wide box.
    const qreal s = std::min<qreal>(1.0, box.width() / bounds.width());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    // The transforms apply to points in reverse order: the text's centre moves to the origin, is
    // scaled, and is then placed on the box's centre.
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}
