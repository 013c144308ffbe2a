/*
 * Paints the "chat" kind. The required part chooses the helper, and any part other than "bubble"
 * draws the avatar. Both helpers are static and read only the item. The fill defaults to one of
 * the constants below, picked by side or person, and the fill option overrides it.
 */
#include "ChatPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Effects.h"

namespace {

// Default fills: bubbles by side (own or peer), avatars by person (man or woman).
const QColor kOwnBubble(0xc8, 0xe8, 0x9a);
const QColor kPeerBubble(0xfb, 0xfb, 0xf8);
const QColor kMan(0x4f, 0x86, 0xc6);
const QColor kWoman(0xd9, 0x6a, 0x9a);

}  // namespace

QList<ArtPainter::Option> ChatPainter::options() const {
    return {
        {QStringLiteral("part"),
         OptionType::Choice,
         {QStringLiteral("bubble"), QStringLiteral("avatar")},
         true},
        {QStringLiteral("side"),
         OptionType::Choice,
         {QStringLiteral("own"), QStringLiteral("peer")}},
        {QStringLiteral("person"),
         OptionType::Choice,
         {QStringLiteral("man"), QStringLiteral("woman")}},
        {QStringLiteral("fill"), OptionType::Colour},
    };
}

void ChatPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    if (item.option(QStringLiteral("part")) == QLatin1String("bubble")) {
        paintBubble(p, item);
    } else {
        paintAvatar(p, item);
    }
}

// A rounded body with a small tail at the bottom corner of the sender's side; the corners stay
// within the caps the chat stretches with (21 points across, 14 down).
void ChatPainter::paintBubble(QPainter& p, const ArtItem& item) {
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    const bool own =
        item.option(QStringLiteral("side"), QStringLiteral("own")) == QLatin1String("own");
    const QColor fill = item.colour(QStringLiteral("fill"), own ? kOwnBubble : kPeerBubble);
    constexpr qreal kTail = 6;
    constexpr qreal kRadius = 10;
    // The body gives up kTail on the sender's side for the tail, plus 1 around the edges and 3 at
    // the bottom. For an own bubble of 60 x 40: the body is (1, 1, 52, 37), its right edge is 53,
    // and the tail tip lands at x = 59.5 on the body's bottom line.
    const QRectF body =
        own ? QRectF(1, 1, w - kTail - 2, h - 3) : QRectF(kTail + 1, 1, w - kTail - 2, h - 3);
    QPainterPath shape;
    shape.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tail;
    if (own) {
        // The tail starts inside the body, curves out to a tip at the item's edge, and returns
        // into the body.
        tail.moveTo(body.right() - 8, body.bottom() - 12);
        tail.quadTo(body.right() + 1, body.bottom() - 4, w - 0.5, body.bottom());
        tail.quadTo(body.right() - 6, body.bottom(), body.right() - 12, body.bottom() - 3);
    } else {
        tail.moveTo(body.left() + 8, body.bottom() - 12);
        tail.quadTo(body.left() - 1, body.bottom() - 4, 0.5, body.bottom());
        tail.quadTo(body.left() + 6, body.bottom(), body.left() + 12, body.bottom() - 3);
    }
    tail.closeSubpath();
    // Uniting and simplifying turns body and tail into one outline, so the stroke and shadow
    // follow a single edge with no seam.
    shape = shape.united(tail).simplified();
    Effects::shadow(p, shape, {0, 1}, 1.2, QColor(40, 50, 70, 90));
    QLinearGradient face(0, 0, 0, h);
    face.setColorAt(0, fill.lighter(108));
    face.setColorAt(1, fill.darker(104));
    p.fillPath(shape, face);
    // A soft gloss along the top edge.
    QPainterPath gloss;
    // The gloss band runs from 2 to 9 below the body's top and is 3 in from each side, whatever
    // the bubble's height. Intersecting it with the shape keeps it inside the outline.
    gloss.addRoundedRect(body.adjusted(3, 2, -3, -body.height() + 9), 5, 5);
    p.fillPath(gloss.intersected(shape), QColor(255, 255, 255, 90));
    p.strokePath(shape, QPen(fill.darker(140), 0.7));
}

// A round plate with a head-and-shoulders figure; the woman's has longer hair.
void ChatPainter::paintAvatar(QPainter& p, const ArtItem& item) {
    // The plate uses the shorter side and is anchored at the top-left, so a non-square item leaves
    // its extra width or height empty.
    const qreal side = std::min(item.size.width(), item.size.height());
    const bool woman =
        item.option(QStringLiteral("person"), QStringLiteral("man")) == QLatin1String("woman");
    const QColor fill = item.colour(QStringLiteral("fill"), woman ? kWoman : kMan);
    const QRectF plate(0.8, 0.6, side - 1.6, side - 1.8);
    QPainterPath round;
    round.addEllipse(plate);
    Effects::shadow(p, round, {0, 0.6}, 0.8, QColor(20, 20, 40, 120));
    QLinearGradient face(plate.topLeft(), plate.bottomLeft());
    face.setColorAt(0, fill.lighter(125));
    face.setColorAt(1, fill.darker(115));
    p.fillPath(round, face);
    p.save();
    p.setClipPath(round);
    const QPointF centre = plate.center();
    // The head size is 36% of the side. The shoulders ellipse is centred a quarter-head below the
    // plate's bottom, and the clip shows only its upper part. The hair is filled before the
    // figure, so the head covers its middle.
    const qreal head = side * 0.36;
    const QColor figure(255, 255, 255, 230);
    if (woman) {
        QPainterPath hair;
        hair.addRoundedRect(
            QRectF(centre.x() - head * 0.72, centre.y() - head * 0.95, head * 1.44, head * 1.45),
            head * 0.6, head * 0.6);
        p.fillPath(hair, figure.darker(115));
    }
    QPainterPath figurePath;
    figurePath.addEllipse(QPointF(centre.x(), centre.y() - head * 0.25), head * 0.5, head * 0.55);
    figurePath.addEllipse(QPointF(centre.x(), plate.bottom() + head * 0.25), head * 1.05,
                          head * 0.95);
    p.fillPath(figurePath, figure);
    p.restore();
    p.strokePath(round, QPen(QColor(255, 255, 255, 200), 1.0));
}
