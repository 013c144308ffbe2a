/*
 * Paints photo frames of six styles, where the style option picks one helper through paintFrame.
 * The three "normal" styles build rings around a window from textures, gradients and strokes, all
 * sized from t, a fraction of the shorter side. The three "texture" styles render a per-pixel
 * image through edgeTexture, whose shade callback turns distance from the centre plus noise into a
 * colour. For the "icon" part, a sample landscape is painted first and the frame is drawn over it.
 * Otherwise the window is left unpainted.
 */
#include "PhotoFramePainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "Effects.h"
#include "Noise.h"
#include "Textures.h"
#include "WoodPalette.h"

namespace {

// Returns the outer rectangle with the rounded inner one cut out, so fills never cover the window.
QPainterPath ring(const QRectF& outer, const QRectF& inner, qreal innerRadius = 0) {
    QPainterPath path;
    path.addRect(outer);
    QPainterPath hole;
    hole.addRoundedRect(inner, innerRadius, innerRadius);
    return path.subtracted(hole);
}

// A moulding of wood around a cream mat.
void woodAndMat(QPainter& p, const QSizeF& size, quint32 seed) {
    // For a 200 x 150 frame, t = 10.5, so the mat starts 10.5 in and the window 7.35 further in.
    const qreal t = 0.07 * std::min(size.width(), size.height());
    const QRectF all(QPointF(0, 0), size);
    const QRectF matOuter = all.adjusted(t, t, -t, -t);
    const QRectF window = matOuter.adjusted(0.7 * t, 0.7 * t, -0.7 * t, -0.7 * t);
    const QImage wood = Textures::wood(size, Effects::scaleOf(p), seed, WoodPalette::walnut,
                                       Textures::Grain::Horizontal);
    Effects::fillWithImage(p, ring(all, matOuter), wood, all);
    // The seed + 1 gives the mat a different paper pattern from the wood's.
    Effects::fillWithImage(p, ring(matOuter, window),
                           Textures::paper(size, Effects::scaleOf(p), seed + 1, WoodPalette::cream),
                           all);
    // The shadow falls 0.1 t down inside the moulding only.
    Effects::innerShadow(p, ring(all, matOuter), QPointF(0, 0.1 * t), 0.2 * t,
                         QColor(0, 0, 0, 120));
    p.setPen(QPen(QColor(0, 0, 0, 90), 0.08 * t));
    p.setBrush(Qt::NoBrush);
    p.drawRect(window);
    p.drawRect(matOuter);
}

// A gilt frame with a bead row and a dark inner lip.
void gilt(QPainter& p, const QSizeF& size) {
    // For a 200 x 150 frame, t = 13.5 and bead radius r = 1.485, spaced 3 r = 4.455 apart.
    const qreal t = 0.09 * std::min(size.width(), size.height());
    const QRectF all(QPointF(0, 0), size);
    const QRectF window = all.adjusted(t, t, -t, -t);
    QLinearGradient g(all.topLeft(), all.bottomRight());
    g.setColorAt(0, WoodPalette::goldLight);
    g.setColorAt(0.35, WoodPalette::gold);
    g.setColorAt(0.55, WoodPalette::goldLight.lighter(105));
    g.setColorAt(1, WoodPalette::goldDark);
    p.fillPath(ring(all, window), g);
    // Bevels: a light outer rim, a dark groove, beads along the middle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WoodPalette::goldLight.lighter(110), 0.06 * t));
    p.drawRect(all.adjusted(0.05 * t, 0.05 * t, -0.05 * t, -0.05 * t));
    p.setPen(QPen(WoodPalette::goldDark, 0.08 * t));
    p.drawRect(all.adjusted(0.3 * t, 0.3 * t, -0.3 * t, -0.3 * t));
    const QRectF beads = all.adjusted(0.62 * t, 0.62 * t, -0.62 * t, -0.62 * t);
    const qreal r = 0.11 * t;
    p.setPen(Qt::NoPen);
    const auto bead = [&](QPointF c) {
        QRadialGradient b(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
        b.setColorAt(0, WoodPalette::goldLight.lighter(115));
        b.setColorAt(1, WoodPalette::goldDark);
        p.setBrush(b);
        p.drawEllipse(c, r, r);
    };
    // The top and bottom rows include both corners because of <=.
    for (qreal x = beads.left(); x <= beads.right(); x += 3 * r) {
        bead({x, beads.top()});
        bead({x, beads.bottom()});
    }
    // The side columns start one step below the top row and stop before the bottom, so corner
    // beads are not drawn twice.
    for (qreal y = beads.top() + 3 * r; y < beads.bottom(); y += 3 * r) {
        bead({beads.left(), y});
        bead({beads.right(), y});
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3a, 0x24, 0x10, 200), 0.12 * t));
    p.drawRect(window);
}

// An instant-picture card: white, wider at the foot, with a rounded window.
void instant(QPainter& p, const QSizeF& size, quint32 seed) {
    const qreal t = 0.06 * std::min(size.width(), size.height());
    const QRectF all(QPointF(0, 0), size);
    // The foot is 3.2 t tall against t on the other sides.
    const QRectF window = all.adjusted(t, t, -t, -3.2 * t);
    Effects::fillWithImage(
        p, ring(all, window, 0.4 * t),
        Textures::paper(size, Effects::scaleOf(p), seed, QColor(0xfa, 0xf8, 0xf2)), all);
    Effects::innerShadow(p, QPainterPath(ring(all, window, 0.4 * t)), QPointF(0, 0.05 * t),
                         0.25 * t, QColor(0, 0, 0, 70));
    // A pencil line on the foot, as if captioned by hand.
    p.setPen(QPen(QColor(0x55, 0x55, 0x66, 150), 0.08 * t, Qt::SolidLine, Qt::RoundCap));
    QPainterPath scribble;
    // The value 1.6 t is half the foot's height, so the pencil line runs along the foot's middle.
    const qreal y = all.bottom() - 1.6 * t;
    scribble.moveTo(all.center().x() - 3 * t, y);
    // There are 12 steps of 0.5 t from 3 t left of centre, so the zigzag spans 6 t and is centred.
    // It alternates 0.25 t up and 0.2 t down.
    for (int i = 1; i <= 12; ++i) {
        scribble.lineTo(all.center().x() - 3 * t + i * 0.5 * t, y + ((i % 2) ? -0.25 : 0.2) * t);
    }
    p.drawPath(scribble);
}

// Texture frames: a colour whose strength grows from nothing in the middle to `edge` at the
// border, shaped by noise so the edge is ragged.
template <typename Shade>
void edgeTexture(QPainter& p, const QSizeF& size, quint32 seed, Shade shade) {
    const qreal scale = Effects::scaleOf(p);
    // The image is made at the painter's device scale so the texture stays sharp on high-density
    // targets.
    QImage image(
        QSize(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    const Noise n(seed);
    for (int py = 0; py < image.height(); ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        // Sampling at pixel centres and dividing by scale gives point coordinates, so noise
        // frequencies do not change with scale.
        const double y = (py + 0.5) / scale;
        for (int px = 0; px < image.width(); ++px) {
            const double x = (px + 0.5) / scale;
            // 0 in the middle, 1 at the nearest border.
            const double dx = std::abs(x / size.width() - 0.5) * 2;
            const double dy = std::abs(y / size.height() - 0.5) * 2;
            // The sixth powers keep edge near 0 until close to the border. For example, dx = 0.8
            // gives 0.26, dx = 0.9 gives 0.53, and a corner gives 2, which the min below caps at
            // 1.
            const double edge = std::max(std::pow(dx, 6) + std::pow(dy, 6), 0.0);
            const QColor c = shade(std::min(1.0, edge), n, x, y);
            // The shade returns a straight-alpha colour, which is premultiplied here to match the
            // image format.
            row[px] = qPremultiply(c.rgba());
        }
    }
    p.drawImage(QRectF(QPointF(0, 0), size), image);
}

void burntPaper(QPainter& p, const QSizeF& size, quint32 seed) {
    edgeTexture(p, size, seed, [](double edge, const Noise& n, double x, double y) {
        // The fbm over 18-point cells moves edge by up to ±0.175, which gives the ragged burn
        // line.
        const double ragged = edge + 0.35 * (n.fbm(x / 18, y / 18, 4) - 0.5);
        if (ragged < 0.35) {
            return QColor(0, 0, 0, 0);
        }
        if (ragged < 0.55) {  // scorched paper
            // Alpha ramps from 0 to 200 across the scorch band. For example, ragged = 0.45 gives a
            // = 0.5 and alpha 100.
            const double a = (ragged - 0.35) / 0.2;
            return QColor(120, 70, 25, int(200 * a));
        }
        if (ragged < 0.7) {
            return QColor(60, 30, 10, 235);
        }
        return QColor(20, 10, 5, 255);
    });
}

void lightLeak(QPainter& p, const QSizeF& size, quint32 seed) {
    edgeTexture(p, size, seed, [&size](double edge, const Noise& n, double x, double y) {
        // Warmth ranges over 0.6 to 1.0, so noise only weakens the leak and never removes it.
        const double warmth = 0.6 + 0.4 * n.fbm(x / 60, y / 60, 3);
        const double a = std::clamp(edge * 1.4 * warmth, 0.0, 0.85);
        const double hue = y / size.height();  // red at the top, amber at the foot
        // The top edge gives (255, 90, 40) and the foot gives (255, 200, 80), blended linearly in
        // y.
        return QColor(255, int(90 + 110 * hue), int(40 + 40 * hue), int(255 * a));
    });
}

void oldFilm(QPainter& p, const QSizeF& size, quint32 seed) {
    edgeTexture(p, size, seed, [](double edge, const Noise& n, double x, double y) {
        // The darkening is capped at 0.8, which is alpha 204.
        const double vignette = std::clamp(edge * 0.9, 0.0, 0.8);
        const bool speck = n.cell(int(x / 2), int(y / 2)) > 0.994;
        // With y fixed at 7, the value depends only on the 1.5-point column, so a hit lights the
        // full height as a vertical line.
        const bool scratch = n.cell(int(x / 1.5), 7) > 0.995;  // a few long vertical hairlines
        // Specks are checked first, so they show over scratches and the vignette.
        if (speck) {
            return QColor(250, 245, 230, 170);
        }
        if (scratch) {
            return QColor(250, 245, 230, 80);
        }
        return QColor(30, 22, 12, int(255 * vignette));
    });
}

}  // namespace

QList<ArtPainter::Option> PhotoFramePainter::options() const {
    return {{QStringLiteral("style"),
             OptionType::Choice,
             {QStringLiteral("normal1"), QStringLiteral("normal2"), QStringLiteral("normal3"),
              QStringLiteral("texture1"), QStringLiteral("texture2"), QStringLiteral("texture3")},
             true},
            {QStringLiteral("part"),
             OptionType::Choice,
             {QStringLiteral("whole"), QStringLiteral("icon")}}};
}

// Paints a sky gradient, a sun at 70% across and 35% down with a radius of 10% of the height, and
// two hill curves filled to the bottom edge.
void PhotoFramePainter::sampleScene(QPainter& p, const QRectF& box) {
    QLinearGradient sky(box.topLeft(), box.bottomLeft());
    sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    sky.setColorAt(1, QColor(0xf6, 0xd6, 0xa0));
    p.fillRect(box, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe4, 0x8a));
    p.drawEllipse(QPointF(box.left() + 0.7 * box.width(), box.top() + 0.35 * box.height()),
                  0.1 * box.height(), 0.1 * box.height());
    QPainterPath hills;
    hills.moveTo(box.bottomLeft());
    hills.lineTo(box.left(), box.top() + 0.7 * box.height());
    hills.quadTo(box.left() + 0.35 * box.width(), box.top() + 0.45 * box.height(),
                 box.left() + 0.6 * box.width(), box.top() + 0.72 * box.height());
    hills.quadTo(box.left() + 0.8 * box.width(), box.top() + 0.6 * box.height(), box.right(),
                 box.top() + 0.68 * box.height());
    hills.lineTo(box.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(0x4f, 0x7d, 0x3a));
    p.drawPath(hills);
}

void PhotoFramePainter::paintFrame(QPainter& p, const QString& style, const QSizeF& size,
                                   quint32 seed) {
    if (style == QLatin1String("normal1")) {
        woodAndMat(p, size, seed);
    } else if (style == QLatin1String("normal2")) {
        gilt(p, size);
    } else if (style == QLatin1String("normal3")) {
        instant(p, size, seed);
    } else if (style == QLatin1String("texture1")) {
        burntPaper(p, size, seed);
    } else if (style == QLatin1String("texture2")) {
        lightLeak(p, size, seed);
    } else {
        oldFilm(p, size, seed);
    }
}

void PhotoFramePainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    Q_UNUSED(state);
    const QString style = item.option(QStringLiteral("style"));
    // The scene goes first so the frame is painted over it, and only its window stays visible.
    if (item.option(QStringLiteral("part")) == QLatin1String("icon")) {
        sampleScene(p, QRectF(QPointF(0, 0), item.size));
    }
    paintFrame(p, style, item.size, item.seed());
}
