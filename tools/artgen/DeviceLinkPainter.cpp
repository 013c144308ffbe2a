/*
 * Paints one of the eleven pictures named in kArts, chosen by the required art option. paint
 * dispatches to a helper for each picture. monitorShape and personShape are shared: the computer
 * picture and the computer tab both use the monitor, and the avatars and the profile tab both use
 * the person. Only refresh and radio read the state: refresh dims its wood when pressed, and radio
 * shows its lit dot when pressed.
 */
#include "DeviceLinkPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Effects.h"
#include "Glyphs.h"
#include "WoodPalette.h"

namespace {

// The accepted art values, given to options() as the choice set.
const QStringList kArts = {
    QStringLiteral("pc"),         QStringLiteral("refresh"), QStringLiteral("field"),
    QStringLiteral("man"),        QStringLiteral("woman"),   QStringLiteral("secret"),
    QStringLiteral("radio"),      QStringLiteral("bar"),     QStringLiteral("tabpc"),
    QStringLiteral("tabprofile"), QStringLiteral("tabwifi"),
};

QPainterPath roundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath ellipse(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

// A monitor outline in the box: screen, neck and foot (filled shapes).
QPainterPath monitorShape(const QRectF& box, QRectF* screenOut) {
    // The body takes the top 74% of the height, the neck the next 14% and the foot the last 12%,
    // so the three parts meet edge to edge. The screen inset is 6% of the width on all four sides,
    // vertical sides included. screenOut may be null.
    const qreal w = box.width();
    const qreal h = box.height();
    const QRectF body(box.left(), box.top(), w, h * 0.74);
    const QRectF screen = body.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06);
    QPainterPath shape = roundedRect(body, w * 0.05);
    QPainterPath neck;
    neck.addRect(QRectF(box.center().x() - w * 0.07, body.bottom(), w * 0.14, h * 0.14));
    QPainterPath foot = roundedRect(
        QRectF(box.center().x() - w * 0.22, box.bottom() - h * 0.12, w * 0.44, h * 0.12), h * 0.05);
    if (screenOut) {
        *screenOut = screen;
    }
    return shape.united(neck).united(foot);
}

// A person: head and shoulders, in the box.
QPainterPath personShape(const QRectF& box) {
    // The head is an ellipse 40% wide and 45% tall at the top of the box. The shoulders are the
    // upper half of an ellipse spanning 0.5 to 1.4 of the height: the arc starts at its left point
    // and sweeps clockwise over the top to the right. The part below the box is clipped away.
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath head = ellipse(QRectF(box.center().x() - w * 0.2, box.top(), w * 0.4, h * 0.45));
    QPainterPath body;
    const QRectF shoulders(box.left() + w * 0.08, box.top() + h * 0.5, w * 0.84, h * 0.9);
    body.moveTo(shoulders.left(), box.bottom());
    body.arcTo(shoulders, 180, -180);
    body.lineTo(shoulders.right(), box.bottom());
    body.closeSubpath();
    QPainterPath clip;
    clip.addRect(box);
    return head.united(body.intersected(clip));
}

void paintPc(QPainter& p, qreal w, qreal h) {
    QRectF screen;
    // The monitor gets 8% side margins and 5% margins at top and bottom.
    const QPainterPath shape = monitorShape(QRectF(w * 0.08, h * 0.05, w * 0.84, h * 0.9), &screen);
    Effects::shadow(p, shape, {0, 2}, 3, QColor(0, 0, 0, 110));
    QLinearGradient casing(0, 0, 0, h);
    casing.setColorAt(0, QColor(0x5a, 0x5e, 0x66));
    casing.setColorAt(1, QColor(0x2a, 0x2c, 0x31));
    p.fillPath(shape, casing);
    // The screen: a sky-blue page with a three-by-two grid of photos.
    QLinearGradient sky(screen.topLeft(), screen.bottomLeft());
    sky.setColorAt(0, QColor(0xbf, 0xdc, 0xf2));
    sky.setColorAt(1, QColor(0x7d, 0xa9, 0xd0));
    p.fillRect(screen, sky);
    const QColor photos[] = {WoodPalette::oak,      QColor(0x5f, 0x8f, 0x4a),
                             WoodPalette::badgeRed, QColor(0x3f, 0x6a, 0x9a),
                             WoodPalette::gold,     WoodPalette::cherry};
    // Four gaps of 5% across and three down separate a 3 x 2 grid. For a screen 100 wide: gap 5
    // and cell width 26.67. Each cell is a white frame with a 1.2 inset photo.
    const qreal gap = screen.width() * 0.05;
    const qreal cellW = (screen.width() - gap * 4) / 3;
    const qreal cellH = (screen.height() - gap * 3) / 2;
    for (int i = 0; i < 6; ++i) {
        const QRectF cell(screen.left() + gap + (cellW + gap) * (i % 3),
                          screen.top() + gap + (cellH + gap) * (i / 3), cellW, cellH);
        p.fillRect(cell, Qt::white);
        const QRectF photo = cell.adjusted(1.2, 1.2, -1.2, -1.2);
        QLinearGradient fill(photo.topLeft(), photo.bottomRight());
        fill.setColorAt(0, photos[i].lighter(140));
        fill.setColorAt(1, photos[i]);
        p.fillRect(photo, fill);
    }
    // Glass glare.
    QPainterPath glare;
    // The glare triangle is cut from the screen's top-left corner, 55% across and 60% down.
    glare.moveTo(screen.topLeft());
    glare.lineTo(screen.left() + screen.width() * 0.55, screen.top());
    glare.lineTo(screen.left(), screen.top() + screen.height() * 0.6);
    glare.closeSubpath();
    p.fillPath(glare, QColor(255, 255, 255, 45));
}

void paintRefresh(QPainter& p, qreal w, qreal h, bool pressed) {
    // The disc side is the shorter side minus 4, centred and raised by 0.5. The avatar and the
    // radio size and place their discs the same way, except the avatar uses minus 3.
    const qreal side = std::min(w, h) - 4;
    const QRectF disc((w - side) / 2, (h - side) / 2 - 0.5, side, side);
    const QPainterPath plate = ellipse(disc);
    Effects::shadow(p, plate, {0, 1.2}, 1.4, QColor(30, 14, 4, 150));
    QLinearGradient wood(disc.topLeft(), disc.bottomLeft());
    wood.setColorAt(0, WoodPalette::walnut.lighter(pressed ? 105 : 130));
    wood.setColorAt(1, WoodPalette::darkWood);
    p.fillPath(plate, wood);
    p.strokePath(plate, QPen(WoodPalette::goldDark, 1));
    // Circular arrow: an open ring with a head at its end.
    const QRectF ring = disc.adjusted(side * 0.27, side * 0.27, -side * 0.27, -side * 0.27);
    // The ring is inset 27% on each side, leaving a 46% diameter. The arc starts at 60 degrees and
    // sweeps 280, leaving an 80 degree gap. The arrowhead triangle is built around the arc's end
    // point.
    QPainterPath arc;
    arc.arcMoveTo(ring, 60);
    arc.arcTo(ring, 60, 280);
    QPainterPathStroker stroker;
    stroker.setWidth(side * 0.09);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath arrow = stroker.createStroke(arc);
    const QPointF tip = arc.pointAtPercent(1.0);
    const qreal head = side * 0.14;
    QPainterPath headShape;
    headShape.moveTo(tip + QPointF(head, -head * 0.2));
    headShape.lineTo(tip + QPointF(-head * 0.5, -head * 1.1));
    headShape.lineTo(tip + QPointF(-head * 0.4, head * 0.8));
    headShape.closeSubpath();
    arrow = arrow.united(headShape);
    Effects::glyph(p, arrow, WoodPalette::ivory, pressed);
}

void paintField(QPainter& p, qreal w, qreal h) {
    const QRectF well(1, 1, w - 2, h - 2.5);
    const QPainterPath shape = roundedRect(well, 7);
    // A light shadow offset downward, plus the inner shadow, makes the white field read as sunk
    // into the surface.
    Effects::shadow(p, shape, {0, 1}, 0.8, QColor(255, 255, 255, 160));
    p.fillPath(shape, Qt::white);
    Effects::innerShadow(p, shape, {0, 1.5}, 2, QColor(60, 40, 20, 110));
    p.strokePath(shape, QPen(WoodPalette::walnut.lighter(150), 1));
}

void paintAvatar(QPainter& p, qreal w, qreal h, const QString& who) {
    // The tone follows who, and any value other than woman or secret keeps the man's tone. secret
    // draws a "?" instead of a figure.
    const qreal side = std::min(w, h) - 3;
    const QRectF disc((w - side) / 2, (h - side) / 2 - 0.5, side, side);
    const QPainterPath plate = ellipse(disc);
    QColor tone = QColor(0x4f, 0x86, 0xc6);  // man
    if (who == QLatin1String("woman")) {
        tone = QColor(0xd9, 0x6b, 0x93);
    } else if (who == QLatin1String("secret")) {
        tone = QColor(0x8c, 0x88, 0x80);
    }
    Effects::shadow(p, plate, {0, 1}, 1.2, QColor(0, 0, 0, 120));
    p.fillPath(plate, QColor(255, 250, 240));  // rim
    const QRectF face = disc.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06);
    QPainterPath inner = ellipse(face);
    QRadialGradient fill(face.center() - QPointF(0, face.height() * 0.25), face.width() * 0.75);
    fill.setColorAt(0, tone.lighter(140));
    fill.setColorAt(1, tone.darker(115));
    p.fillPath(inner, fill);
    p.save();
    p.setClipPath(inner);
    if (who == QLatin1String("secret")) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(6, int(face.height() * 0.7)));
        p.fillPath(Glyphs::caption(QStringLiteral("?"), font, face), QColor(255, 255, 255, 235));
    } else {
        // The figure box extends 5% past the face's bottom, so the clipped shoulders run off the
        // plate's lower edge.
        const QRectF figure = face.adjusted(face.width() * 0.2, face.height() * 0.18,
                                            -face.width() * 0.2, face.height() * 0.05);
        QPainterPath person = personShape(figure);
        if (who == QLatin1String("woman")) {
            // Long hair framing the head.
            const QRectF hair(figure.center().x() - figure.width() * 0.3, figure.top() - 1,
                              figure.width() * 0.6, figure.height() * 0.62);
            person = person.united(roundedRect(hair, figure.width() * 0.28));
        }
        p.fillPath(person, QColor(255, 255, 255, 235));
    }
    p.restore();
    p.strokePath(inner, QPen(tone.darker(140), 0.8));
}

void paintRadio(QPainter& p, qreal w, qreal h, bool chosen) {
    // A brass ring with a cream well inset 14% of the side. When chosen, a green dot is inset a
    // further 14% inside the well.
    const qreal side = std::min(w, h) - 4;
    const QRectF ring((w - side) / 2, (h - side) / 2 - 0.5, side, side);
    const QPainterPath outer = ellipse(ring);
    Effects::shadow(p, outer, {0, 1}, 1, QColor(30, 14, 4, 140));
    QLinearGradient brass(ring.topLeft(), ring.bottomLeft());
    brass.setColorAt(0, WoodPalette::goldLight);
    brass.setColorAt(1, WoodPalette::goldDark);
    p.fillPath(outer, brass);
    const QRectF well = ring.adjusted(side * 0.14, side * 0.14, -side * 0.14, -side * 0.14);
    const QPainterPath hole = ellipse(well);
    p.fillPath(hole, QColor(255, 252, 244));
    Effects::innerShadow(p, hole, {0, 1}, 1.2, QColor(60, 40, 20, 120));
    if (chosen) {
        const QRectF dot = well.adjusted(side * 0.14, side * 0.14, -side * 0.14, -side * 0.14);
        QRadialGradient lit(dot.center() - QPointF(0, dot.height() * 0.2), dot.width() * 0.7);
        lit.setColorAt(0, QColor(0x8d, 0xd0, 0x6a));
        lit.setColorAt(1, QColor(0x2f, 0x7a, 0x22));
        p.fillPath(ellipse(dot), lit);
    }
}

void paintBar(QPainter& p, qreal w, qreal h) {
    QLinearGradient wood(0, 0, 0, h);
    wood.setColorAt(0, WoodPalette::walnut.lighter(115));
    wood.setColorAt(0.5, WoodPalette::darkWood);
    wood.setColorAt(1, WoodPalette::darkWood.darker(130));
    p.fillRect(QRectF(0, 0, w, h), wood);
    // Grain lines along the bar.
    for (int i = 1; i < 6; ++i) {
        // Five grain lines at sixths of the height wobble by 0.8 along a sine curve. Each line's
        // phase is shifted by 37 * i so the lines don't move in step. Points are placed every 8,
        // so the last one lands at the largest multiple of 8 not past w.
        const qreal y = h * i / 6.0;
        QPainterPath grain;
        grain.moveTo(0, y);
        for (qreal x = 0; x <= w; x += 8) {
            grain.lineTo(x, y + std::sin((x + i * 37) / 23.0) * 0.8);
        }
        p.strokePath(grain, QPen(QColor(0, 0, 0, 28), 0.6));
    }
    p.fillRect(QRectF(0, 0, w, 1), QColor(255, 255, 255, 60));
    p.fillRect(QRectF(0, h - 1, w, 1), QColor(0, 0, 0, 140));
}

void paintTab(QPainter& p, qreal w, qreal h, const QString& art) {
    // Tab icons are drawn in white within a box inset 2. For tabpc, the monitor's screen is cut
    // out and a smaller panel, 64% by 60% of the screen, is put back inside. For tabprofile, a
    // 1.6-thick card frame gets a person on the left and three bars on the right. Any other value
    // draws Wi-Fi.
    const QRectF box(2, 2, w - 4, h - 4);
    QPainterPath shape;
    if (art == QLatin1String("tabpc")) {
        QRectF screen;
        shape = monitorShape(box.adjusted(0, box.height() * 0.08, 0, 0), &screen);
        QPainterPath glass = roundedRect(screen, 1);
        shape = shape.subtracted(glass);
        shape = shape.united(
            roundedRect(screen.adjusted(screen.width() * 0.18, screen.height() * 0.2,
                                        -screen.width() * 0.18, -screen.height() * 0.2),
                        1));
    } else if (art == QLatin1String("tabprofile")) {
        const QRectF card = box.adjusted(0, box.height() * 0.12, 0, -box.height() * 0.12);
        shape = roundedRect(card, 3);
        shape = shape.subtracted(roundedRect(card.adjusted(1.6, 1.6, -1.6, -1.6), 2));
        const QRectF who(card.left() + card.width() * 0.1, card.top() + card.height() * 0.2,
                         card.width() * 0.38, card.height() * 0.62);
        shape = shape.united(personShape(who));
        for (int i = 0; i < 3; ++i) {
            shape.addRect(QRectF(card.left() + card.width() * 0.56,
                                 card.top() + card.height() * (0.28 + i * 0.2), card.width() * 0.32,
                                 card.height() * 0.08));
        }
    } else {
        // Wi-Fi: a dot and three arcs opening upward.
        const QPointF base(box.center().x(), box.bottom() - box.height() * 0.12);
        const qreal dot = box.width() * 0.14;
        shape = ellipse(QRectF(base.x() - dot / 2, base.y() - dot / 2, dot, dot));
        for (int i = 1; i <= 3; ++i) {
            // The arc radii are 18%, 34% and 50% of the box width. Each is a quarter circle from
            // 45 to 135 degrees, centred above the dot.
            const qreal r = box.width() * 0.16 * i + box.width() * 0.02;
            QPainterPath arc;
            arc.arcMoveTo(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45);
            arc.arcTo(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45, 90);
            QPainterPathStroker stroker;
            stroker.setWidth(box.width() * 0.09);
            stroker.setCapStyle(Qt::RoundCap);
            shape = shape.united(stroker.createStroke(arc));
        }
    }
    // simplified merges the pieces, including the bars added with addRect, into one outline before
    // the white fill.
    p.fillPath(shape.simplified(), Qt::white);
}

}  // namespace

QList<ArtPainter::Option> DeviceLinkPainter::options() const {
    return {{QStringLiteral("art"), OptionType::Choice, kArts, true}};
}

void DeviceLinkPainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    const QString art = item.option(QStringLiteral("art"));
    // Only refresh and radio receive pressed; every other picture looks the same in both states.
    const bool pressed = state == ArtState::Pressed;
    if (art == QLatin1String("pc")) {
        paintPc(p, w, h);
    } else if (art == QLatin1String("refresh")) {
        paintRefresh(p, w, h, pressed);
    } else if (art == QLatin1String("field")) {
        paintField(p, w, h);
    } else if (art == QLatin1String("man") || art == QLatin1String("woman") ||
               art == QLatin1String("secret")) {
        paintAvatar(p, w, h, art);
    } else if (art == QLatin1String("radio")) {
        paintRadio(p, w, h, pressed);
    } else if (art == QLatin1String("bar")) {
        paintBar(p, w, h);
    } else {
        // Unmatched art values land here, and paintTab draws Wi-Fi for anything other than tabpc
        // or tabprofile.
        paintTab(p, w, h, art);
    }
}
