/*
 * The overlay shapes are drawn by looking up the "shape" option in a table of drawing functions.
 * Each function paints a left-hand version into a box of item.size at the origin, in the given
 * tint. For side=right, paint mirrors the painter horizontally before calling the function, so no
 * shape needs a separate right-hand version. options builds its choice list from the same table,
 * so a new table entry is offered at once. A name not in the table paints nothing, and state plays
 * no part.
 */
#include "ElementPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// Works on a copy and replaces the alpha rather than scaling it.
QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// A soft patch of colour fading to nothing at its rim.
void blush(QPainter& p, const QSizeF& size, const QColor& tint) {
    const QPointF centre(size.width() * 0.5, size.height() * 0.5);
    // The gradient is a circle of half the width. Scaling y by height/width about the centre
    // stretches it to fill the box. Example: for a 40x20 box the vertical scale is 0.5, so the
    // vertical radius is 10.
    QRadialGradient glow(centre, size.width() * 0.5);
    glow.setColorAt(0, withAlpha(tint, 150));
    glow.setColorAt(0.55, withAlpha(tint, 90));
    glow.setColorAt(1, withAlpha(tint, 0));
    p.save();
    p.translate(centre);
    p.scale(1, size.height() / size.width());
    p.translate(-centre);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, size.width() * 0.5, size.width() * 0.5);
    p.restore();
}

// A coloured lens: a ringed, streaked iris with a clear pupil.
void pupil(QPainter& p, const QSizeF& size, const QColor& tint) {
    const QPointF centre(size.width() / 2, size.height() / 2);
    // The 0.5 keeps the antialiased rim inside the box.
    const qreal r = std::min(size.width(), size.height()) / 2 - 0.5;
    QRadialGradient iris(centre, r);
    iris.setColorAt(0.3, withAlpha(tint.lighter(150), 170));
    iris.setColorAt(0.8, withAlpha(tint, 190));
    iris.setColorAt(1, withAlpha(tint.darker(250), 220));
    QPainterPath ring;
    ring.addEllipse(centre, r, r);
    // Under the path's default odd-even fill, this inner circle at 0.32r becomes a hole, which
    // leaves the pupil clear.
    ring.addEllipse(centre, r * 0.32, r * 0.32);
    p.fillPath(ring, iris);
    p.save();
    p.setClipPath(ring);
    p.setPen(QPen(withAlpha(tint.lighter(170), 110), r * 0.03));
    // 36 streaks at 10° steps run from 0.34r to 0.9r. Each outer end is turned 0.08 radians
    // further, giving a slight twist, and the clip keeps the streaks off the pupil.
    for (int i = 0; i < 36; ++i) {
        const qreal a = i * M_PI / 18;
        p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * r * 0.34,
                   centre + QPointF(std::cos(a + 0.08), std::sin(a + 0.08)) * r * 0.9);
    }
    p.restore();
}

// Lashes along the upper lid of a left eye, drawn from the inner corner outward.
void lash(QPainter& p, const QSizeF& size, const QColor& tint) {
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath lid;
    lid.moveTo(w * 0.04, h * 0.85);
    // The lid runs from the inner corner, low on the left, up and over to the outer corner on the
    // right.
    lid.quadTo(w * 0.5, h * 0.28, w * 0.96, h * 0.7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tint, h * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(lid);
    constexpr int kLashes = 22;
    // Starting at 1 leaves no lash at the inner corner. Lashes lengthen from 0.25h toward about
    // 0.68h near the outer end, and their tips lean outward by w*0.04*(0.5+t).
    for (int i = 1; i < kLashes; ++i) {
        const qreal t = qreal(i) / kLashes;
        const QPointF root = lid.pointAtPercent(t);
        const qreal length = h * (0.25 + 0.45 * t);
        const QPointF tip = root + QPointF(w * 0.04 * (0.5 + t), -length);
        QPainterPath hair;
        hair.moveTo(root);
        hair.quadTo(root + QPointF(0, -length * 0.6), tip);
        // The +0.4 keeps the strokes visible when the picture is small.
        p.setPen(QPen(tint, h * 0.025 + 0.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(hair);
    }
}

// A brow of fine hairs, thick near the nose and tapering outward, for the left eye.
void brow(QPainter& p, const QSizeF& size, const QColor& tint) {
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath arch;
    arch.moveTo(w * 0.04, h * 0.8);
    arch.quadTo(w * 0.55, h * 0.02, w * 0.97, h * 0.55);
    constexpr int kHairs = 70;
    for (int i = 0; i < kHairs; ++i) {
        const qreal t = qreal(i) / kHairs;
        const QPointF at = arch.pointAtPercent(t);
        // Thickness tapers from 0.32h at the nose end to 0.096h at the far end.
        const qreal thick = h * 0.32 * (1 - 0.7 * t);
        // A repeatable jitter in -0.5..0.5 with no random source. Example: i=1 gives (37%11 -
        // 5)/10 = -0.1.
        const qreal wobble = ((i * 37) % 11 - 5) / 10.0;
        const QPointF from = at + QPointF(0, thick * (0.5 + 0.1 * wobble));
        // Each hair slants up and outward by w*0.04 and straddles the arch by its thickness.
        const QPointF to = at + QPointF(w * 0.04, -thick * (0.5 - 0.1 * wobble));
        p.setPen(QPen(withAlpha(tint, 200), h * 0.035 + 0.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
    }
}

// A wash of colour over the upper lid of a left eye, deepest along the lash line.
void shadow(QPainter& p, const QSizeF& size, const QColor& tint) {
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath lid;
    lid.moveTo(w * 0.03, h * 0.95);
    lid.quadTo(w * 0.45, h * 0.0, w * 0.97, h * 0.8);
    // The second curve returns to the start below the first, closing a crescent over the lid.
    lid.quadTo(w * 0.5, h * 0.55, w * 0.03, h * 0.95);
    // The gradient runs from bottom to top: alpha 170 near the lash line, fading to clear at the
    // top.
    QLinearGradient wash(QPointF(0, h), QPointF(0, 0));
    wash.setColorAt(0.1, withAlpha(tint, 170));
    wash.setColorAt(1, withAlpha(tint, 0));
    p.fillPath(lid, wash);
}

// A head of hair with a clear face opening, fringe and locks falling to the shoulders.
void wig(QPainter& p, const QSizeF& size, const QColor& tint) {
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath hair;
    hair.moveTo(w * 0.06, h * 0.98);
    // Control points outside 0..w let the dome bulge slightly past the box sides.
    hair.cubicTo(w * -0.04, h * 0.45, w * 0.1, h * 0.02, w * 0.5, h * 0.02);
    hair.cubicTo(w * 0.9, h * 0.02, w * 1.04, h * 0.45, w * 0.94, h * 0.98);
    hair.lineTo(w * 0.76, h * 0.98);
    // The inner edge climbs to about 0.3h and crosses as the fringe, leaving the face opening
    // unfilled.
    hair.cubicTo(w * 0.8, h * 0.6, w * 0.78, h * 0.4, w * 0.7, h * 0.3);
    hair.cubicTo(w * 0.55, h * 0.36, w * 0.4, h * 0.34, w * 0.3, h * 0.3);
    hair.cubicTo(w * 0.22, h * 0.4, w * 0.2, h * 0.6, w * 0.24, h * 0.98);
    hair.closeSubpath();
    QLinearGradient shade(QPointF(0, 0), QPointF(0, h));
    shade.setColorAt(0, tint.lighter(135));
    shade.setColorAt(0.5, tint);
    shade.setColorAt(1, tint.darker(150));
    p.fillPath(hair, shade);
    p.save();
    p.setClipPath(hair);
    // 40 strands fan out from a narrow spread near the top centre (x compressed by 0.2) to their
    // own x at the bottom. i%3 bends each one left, straight or right, and the colours alternate
    // lighter and darker.
    for (int i = 0; i < 40; ++i) {
        const qreal x = w * (0.04 + 0.92 * i / 40.0);
        QPainterPath strand;
        strand.moveTo(w * 0.5 + (x - w * 0.5) * 0.2, h * 0.04);
        strand.cubicTo(x, h * 0.2, x + ((i % 3) - 1) * w * 0.03, h * 0.6, x, h);
        p.setPen(QPen(withAlpha(i % 2 ? tint.lighter(160) : tint.darker(170), 90), w * 0.006));
        p.drawPath(strand);
    }
    p.restore();
}

using Shape = std::function<void(QPainter&, const QSizeF&, const QColor&)>;

const std::map<QString, Shape>& shapes() {
    // Built once on first use. The std::map keeps the names sorted, so options lists them as
    // blush, brow, lash, pupil, shadow, wig.
    static const std::map<QString, Shape> table = {
        {QStringLiteral("blush"), blush}, {QStringLiteral("wig"), wig},
        {QStringLiteral("pupil"), pupil}, {QStringLiteral("lash"), lash},
        {QStringLiteral("brow"), brow},   {QStringLiteral("shadow"), shadow},
    };
    return table;
}

}  // namespace

QList<ArtPainter::Option> ElementPainter::options() const {
    QStringList names;
    for (const auto& entry : shapes()) {
        names.append(entry.first);
    }
    return {
        {QStringLiteral("shape"), OptionType::Choice, names, true},
        {QStringLiteral("tint"), OptionType::Colour},
        {QStringLiteral("side"),
         OptionType::Choice,
         {QStringLiteral("left"), QStringLiteral("right")}},
    };
}

void ElementPainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    Q_UNUSED(state);
    p.setRenderHint(QPainter::Antialiasing);
    if (item.option(QStringLiteral("side")) == QLatin1String("right")) {
        // Maps x to width - x, so the left-hand drawing comes out as its mirror image.
        p.translate(item.size.width(), 0);
        p.scale(-1, 1);
    }
    const auto shape = shapes().find(item.option(QStringLiteral("shape")));
    if (shape != shapes().end()) {
        // A brown is passed as the second argument to item.colour.
        shape->second(p, item.size, item.colour(QStringLiteral("tint"), QColor(90, 50, 30)));
    }
}
