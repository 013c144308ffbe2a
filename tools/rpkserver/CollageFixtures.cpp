/*
 * Builds zip packs for two collage template types, each holding an icon and a background drawn
 * from a caption and colour. collagePack maps the type to an image format, has picturePng draw
 * both pictures and encoded convert them, then packs them with zipArchive.
 */
#include "CollageFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "ResourceFixtures.h"

namespace rpkfixtures {

namespace {

constexpr int kIconSide = 63;
constexpr int kBackgroundWidth = 160;
constexpr int kBackgroundHeight = 240;

// The picture in the pack's format: PNG as drawn, or JPEG on white (a JPEG keeps no alpha).
QByteArray encoded(const QByteArray& png, const char* format) {
    if (qstrcmp(format, "png") == 0) {
        return png;
    }
    // The PNG is decoded and painted over a white canvas, so transparent parts turn white instead
    // of black in the JPEG.
    const QImage picture = QImage::fromData(png);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is written at quality 90 into an in-memory buffer.
    flat.save(&buffer, "JPG", 90);
    return bytes;
}

}  // namespace

QByteArray collagePack(const QString& type, const QString& caption, const QColor& colour) {
    // JIGTEMP packs keep PNG and JIGFREE packs use JPEG; any other type gives an empty array.
    const char* format = type == QLatin1String("JIGTEMP")   ? "png"
                         : type == QLatin1String("JIGFREE") ? "jpg"
                                                            : nullptr;
    if (!format) {
        return {};
    }
    const QString extension = QLatin1String(format);
    // Both files share the format's extension: a 63x63 icon and a 160x240 background.
    return zipArchive(
        {{QStringLiteral("icon.") + extension,
          encoded(picturePng(caption, colour, kIconSide, kIconSide), format)},
         {QStringLiteral("background.") + extension,
          encoded(picturePng(caption, colour, kBackgroundWidth, kBackgroundHeight), format)}});
}

}  // namespace rpkfixtures
