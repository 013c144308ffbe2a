/*
 * Paints album photo frames, either as single pieces or as an icon built from them. Letters name
 * the pieces: 'a', 'c', 'e', 'g' are the top-left, top-right, bottom-left and bottom-right
 * corners, and 'b', 'f', 'd', 'h' the top, bottom, left and right edges. The "style" option picks
 * scrapbook (album1), film (album2) or velvet (any other), and "part" picks one piece or "icon".
 * paint reads the two options and derives one seed per style. paintPiece clips to the piece and
 * saves and restores the painter around the style function. paintIcon lays pieces round a sample
 * photo through paintPiece.
 */
#include "AlbumFramePainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "Effects.h"
#include "PhotoFramePainter.h"
#include "Textures.h"
#include "WoodPalette.h"

namespace {

// The four corner letters; every other letter is treated as an edge.
bool isCorner(QChar part) {
    return part == QLatin1Char('a') || part == QLatin1Char('c') || part == QLatin1Char('e') ||
           part == QLatin1Char('g');
}

// The photo side of a piece: where its inner edge lies.
enum class Inner { Top, Bottom, Left, Right };

// Corners never reach this mapping, because the style functions return before it. 'h' and any
// unknown letter fall to Left.
Inner innerOf(QChar edge) {
    switch (edge.toLatin1()) {
        case 'b':
            return Inner::Bottom;
        case 'f':
            return Inner::Top;
        case 'd':
            return Inner::Right;
        default:
            return Inner::Left;
    }
}

// The photo corner a corner piece touches.
QPointF innerCorner(QChar corner, const QSizeF& s) {
    // Example: 'a' sits top-left, so the photo touches its bottom-right point (w, h). 'g' falls to
    // the default (0, 0), its top-left point.
    switch (corner.toLatin1()) {
        case 'a':
            return {s.width(), s.height()};
        case 'c':
            return {0, s.height()};
        case 'e':
            return {s.width(), 0};
        default:
            return {0, 0};
    }
}

// Scrapbook: kraft paper with a stitched seam a quarter in from the photo and dark leather tips.
void scrapbook(QPainter& p, QChar part, const QSizeF& s, quint32 seed) {
    const QRectF box(QPointF(0, 0), s);
    p.drawImage(box, Textures::paper(s, Effects::scaleOf(p), seed, QColor(0xc8, 0xa2, 0x72)));
    // The seam and its thickness scale with the shorter side, so long thin edge tiles keep the
    // same seam as square corners.
    const qreal inset = 0.25 * std::min(s.width(), s.height());
    QPen thread(WoodPalette::stitch, 0.05 * std::min(s.width(), s.height()), Qt::DashLine);
    p.setPen(thread);
    if (isCorner(part)) {
        const QPointF c = innerCorner(part, s);
        // The seam stands inset in from the photo corner. For 'a' at 20x20, c = (20, 20) and the
        // inset is 5, so both stitch lines start at (15, 15) and run to (15, 20) and (20, 15).
        const qreal sx = c.x() > 0 ? c.x() - inset : inset;
        const qreal sy = c.y() > 0 ? c.y() - inset : inset;
        p.drawLine(QPointF(sx, sy), QPointF(sx, c.y()));
        p.drawLine(QPointF(sx, sy), QPointF(c.x(), sy));
        // A leather tip over the outer corner.
        const QPointF outer(s.width() - c.x(), s.height() - c.y());
        QPainterPath tip;
        tip.moveTo(outer);
        // std::abs folds the offset back into the tile wherever the outer corner lies. For 'g' the
        // outer corner is (w, h), so the tip's points are (w, 0.45h) and (0.45w, h).
        tip.lineTo(QPointF(outer.x(), std::abs(outer.y() - 0.55 * s.height())));
        tip.lineTo(QPointF(std::abs(outer.x() - 0.55 * s.width()), outer.y()));
        tip.closeSubpath();
        p.setPen(Qt::NoPen);
        p.fillPath(tip, WoodPalette::leather.darker(130));
        // The rivet is drawn with NoPen still set, so it has no outline.
        p.setBrush(WoodPalette::goldLight);
        p.drawEllipse(QPointF(std::abs(outer.x() - 0.18 * s.width()),
                              std::abs(outer.y() - 0.18 * s.height())),
                      0.05 * s.width(), 0.05 * s.width());
        return;
    }
    // On an edge tile the seam runs the tile's full length, a quarter of the short side in from
    // the photo side.
    switch (innerOf(part)) {
        case Inner::Bottom:
            p.drawLine(QPointF(0, s.height() - inset), QPointF(s.width(), s.height() - inset));
            break;
        case Inner::Top:
            p.drawLine(QPointF(0, inset), QPointF(s.width(), inset));
            break;
        case Inner::Right:
            p.drawLine(QPointF(s.width() - inset, 0), QPointF(s.width() - inset, s.height()));
            break;
        case Inner::Left:
            p.drawLine(QPointF(inset, 0), QPointF(inset, s.height()));
            break;
    }
}

// Film strip: black stock with light sprocket holes; the corners carry the frame number.
void film(QPainter& p, QChar part, const QSizeF& s) {
    const QRectF box(QPointF(0, 0), s);
    p.fillRect(box, QColor(0x16, 0x14, 0x12));
    if (isCorner(part)) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // The pixel size is truncated to an int; a 20-pixel-high corner gets 6-pixel text.
        font.setPixelSize(int(0.3 * s.height()));
        p.setFont(font);
        p.setPen(QColor(0xf2, 0x9a, 0x2e));
        p.drawText(box, Qt::AlignCenter,
                   part == QLatin1Char('a') || part == QLatin1Char('e') ? QStringLiteral("24")
                                                                        : QStringLiteral("24A"));
        return;
    }
    // 'b' and 'f' are the top and bottom edges, and their holes are wider than those of the side
    // edges 'd' and 'h'.
    const bool across = part == QLatin1Char('b') || part == QLatin1Char('f');
    const QSizeF hole = across ? QSizeF(0.45 * s.width(), 0.35 * s.height())
                               : QSizeF(0.35 * s.width(), 0.5 * s.height());
    const QRectF h(
        QPointF(box.center().x() - hole.width() / 2, box.center().y() - hole.height() / 2), hole);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xe2, 0xd0));
    p.drawRoundedRect(h, 0.2 * hole.width(), 0.2 * hole.width());
}

// Velvet and gilt: burgundy velvet with a gold fillet on the photo side; gilt rosettes in the
// corners.
void velvet(QPainter& p, QChar part, const QSizeF& s, quint32 seed) {
    const QRectF box(QPointF(0, 0), s);
    p.drawImage(box, Textures::linen(s, Effects::scaleOf(p), seed, QColor(0x6a, 0x14, 0x26)));
    // The fillet is 16% of the shorter side, the same width on corners and edges so they line up.
    const qreal fillet = 0.16 * std::min(s.width(), s.height());
    QLinearGradient gold(box.topLeft(), box.bottomRight());
    gold.setColorAt(0, WoodPalette::goldLight);
    gold.setColorAt(0.5, WoodPalette::gold);
    gold.setColorAt(1, WoodPalette::goldDark);
    if (isCorner(part)) {
        const QPointF c = innerCorner(part, s);
        // The rosette centre lies 45% of the tile in from the photo corner, toward the outer
        // corner.
        const QPointF mid(std::abs(c.x() - 0.45 * s.width()), std::abs(c.y() - 0.45 * s.height()));
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        // Eight petals at 45° steps, each at 0.2 of the width from the centre, then a lighter boss
        // on top.
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            p.drawEllipse(mid + QPointF(std::cos(a), std::sin(a)) * 0.2 * s.width(),
                          0.08 * s.width(), 0.08 * s.width());
        }
        p.setBrush(WoodPalette::goldLight);
        p.drawEllipse(mid, 0.1 * s.width(), 0.1 * s.width());
        // The fillets of the two edges meet here.
        p.fillRect(QRectF(c.x() > 0 ? c.x() - fillet : 0, 0, fillet, s.height()), gold);
        p.fillRect(QRectF(0, c.y() > 0 ? c.y() - fillet : 0, s.width(), fillet), gold);
        return;
    }
    QRectF band;
    switch (innerOf(part)) {
        case Inner::Bottom:
            band = QRectF(0, s.height() - fillet, s.width(), fillet);
            break;
        case Inner::Top:
            band = QRectF(0, 0, s.width(), fillet);
            break;
        case Inner::Right:
            band = QRectF(s.width() - fillet, 0, fillet, s.height());
            break;
        case Inner::Left:
            band = QRectF(0, 0, fillet, s.height());
            break;
    }
    p.fillRect(band, gold);
    // A gold bead in the middle of each tile.
    QRadialGradient bead(box.center(), 0.1 * std::min(s.width(), s.height()));
    bead.setColorAt(0, WoodPalette::goldLight);
    bead.setColorAt(1, WoodPalette::goldDark);
    p.setPen(Qt::NoPen);
    p.setBrush(bead);
    p.drawEllipse(box.center(), 0.1 * std::min(s.width(), s.height()),
                  0.1 * std::min(s.width(), s.height()));
}

}  // namespace

// Each option carries its allowed values: style is one of three album names, and part is "icon" or
// one of the letters 'a' to 'h' that paint and paintPiece read.
QList<ArtPainter::Option> AlbumFramePainter::options() const {
    QStringList parts{QStringLiteral("icon")};
    for (char c = 'a'; c <= 'h'; ++c) {
        parts.append(QString(QLatin1Char(c)));
    }
    return {{QStringLiteral("style"),
             OptionType::Choice,
             {QStringLiteral("album1"), QStringLiteral("album2"), QStringLiteral("album3")},
             true},
            {QStringLiteral("part"), OptionType::Choice, parts, true}};
}

// The clip keeps each style's drawing inside the piece, and save and restore keep its pen, brush,
// font and clip from leaking into the next piece.
void AlbumFramePainter::paintPiece(QPainter& p, const QString& style, QChar part,
                                   const QSizeF& size, quint32 seed) {
    p.save();
    p.setClipRect(QRectF(QPointF(0, 0), size));
    if (style == QLatin1String("album1")) {
        scrapbook(p, part, size, seed);
    } else if (style == QLatin1String("album2")) {
        film(p, part, size);
    } else {
        velvet(p, part, size, seed);
    }
    p.restore();
}

// The band width c is 16% of the shorter side, and the photo is inset by c. For a 100x100 icon, c
// = 16 and the photo spans 16 to 84, so edge tiles start at 16, 32, 48, 64 and 80, the last only 4
// wide.
void AlbumFramePainter::paintIcon(QPainter& p, const QString& style, const QSizeF& size,
                                  quint32 seed) {
    const qreal c = 0.16 * std::min(size.width(), size.height());
    const QRectF photo(c, c, size.width() - 2 * c, size.height() - 2 * c);
    PhotoFramePainter::sampleScene(p, photo);
    // Each piece is painted at the origin at its own size and moved into place by the translate,
    // just as a single piece is painted for its own file.
    const auto piece = [&](QChar part, const QRectF& at) {
        p.save();
        p.translate(at.topLeft());
        paintPiece(p, style, part, at.size(), seed);
        p.restore();
    };
    for (qreal x = c; x < photo.right(); x += c) {
        const qreal w = std::min(c, photo.right() - x);
        piece(QLatin1Char('b'), QRectF(x, 0, w, c));
        piece(QLatin1Char('f'), QRectF(x, photo.bottom(), w, c));
    }
    for (qreal y = c; y < photo.bottom(); y += c) {
        const qreal h = std::min(c, photo.bottom() - y);
        piece(QLatin1Char('d'), QRectF(0, y, c, h));
        piece(QLatin1Char('h'), QRectF(photo.right(), y, c, h));
    }
    // Corners are painted after the edges, over them.
    piece(QLatin1Char('a'), QRectF(0, 0, c, c));
    piece(QLatin1Char('c'), QRectF(photo.right(), 0, c, c));
    piece(QLatin1Char('e'), QRectF(0, photo.bottom(), c, c));
    piece(QLatin1Char('g'), QRectF(photo.right(), photo.bottom(), c, c));
}

void AlbumFramePainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    // The pressed or normal state does not change album art.
    Q_UNUSED(state);
    const QString style = item.option(QStringLiteral("style"));
    const QString part = item.option(QStringLiteral("part"));
    // The pieces of one frame share a seed, so their paper and cloth match at the seams.
    const quint32 seed = qHash(style);
    if (part == QLatin1String("icon")) {
        paintIcon(p, style, item.size, seed);
    } else {
        // Any part other than "icon" is a single letter, so only its first character is passed on.
        paintPiece(p, style, part.at(0), item.size, seed);
    }
}
