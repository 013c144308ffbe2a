/*
 * Draws frame pictures with QPainter and zips them, together with a captioned 63 x 63 icon, into
 * the pack for the frame type. wholeFrame makes the single picture of normal and texture frames,
 * and piece makes the eight album tiles.
 */
#include "FrameFixtures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ResourceFixtures.h"

namespace rpkfixtures {

namespace {

QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so whatever is not painted stays clear.
    image.fill(Qt::transparent);
    return image;
}

// A border ring of the colour (normal) or a soft darkening towards the edges (texture).
QByteArray wholeFrame(bool texture, const QColor& colour) {
    QImage image = blank(240, 320);
    QPainter p(&image);
    if (texture) {
        // Forty nested one-pixel outlines fade from alpha 200 at the edge to alpha 5 at inset 39.
        for (int inset = 0; inset < 40; ++inset) {
            QColor shade = colour.darker(220);
            shade.setAlpha(200 - inset * 5);
            p.setPen(shade);
            p.drawRect(QRect(inset, inset, 239 - 2 * inset, 319 - 2 * inset));
        }
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath ring;
        ring.addRect(0, 0, 240, 320);
        QPainterPath window;
        window.addRoundedRect(24, 24, 192, 272, 12, 12);
        // Subtracting the rounded window leaves a 24-pixel border around a clear middle.
        p.drawPath(ring.subtracted(window));
    }
    return png(image);
}

QByteArray piece(char letter, const QColor& colour) {
    // Letters d and h are the side tiles, a, c, e and g are the darker corners, and b and f are
    // the top and bottom tiles.
    const bool side = letter == 'd' || letter == 'h';
    const bool corner = letter == 'a' || letter == 'c' || letter == 'e' || letter == 'g';
    QImage image = blank(24, side ? 16 : 24);
    QPainter p(&image);
    p.fillRect(image.rect(), corner ? colour.darker(150) : colour);
    p.setPen(colour.lighter(160));
    p.drawLine(0, 0, image.width() - 1, 0);  // a light first row shows each tile's orientation
    return png(image);
}

}  // namespace

QByteArray frameZip(const QString& type, const QString& caption, const QColor& colour) {
    const QByteArray icon = picturePng(caption, colour, 63, 63);
    if (type == QLatin1String("NORMALFRAME") || type == QLatin1String("TEXTUREFRAME")) {
        return zipArchive({{QStringLiteral("frame.png"),
                            wholeFrame(type == QLatin1String("TEXTUREFRAME"), colour)},
                           {QStringLiteral("icon.png"), icon}});
    }
    if (type == QLatin1String("ALBUMFRAME")) {
        QList<ZipEntry> entries;
        for (char letter = 'a'; letter <= 'h'; ++letter) {
            entries.append(
                {QStringLiteral("%1.png").arg(QLatin1Char(letter)), piece(letter, colour)});
        }
        entries.append({QStringLiteral("icon.png"), icon});
        return zipArchive(entries);
    }
    return {};
}

}  // namespace rpkfixtures
