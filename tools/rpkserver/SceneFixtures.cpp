/*
 * Builds a fake scene pack: scenePng draws a captioned coloured card with picturePng and clears a
 * window in it to full transparency, sceneRectJson writes that window as a "scene_rect" object,
 * and scenePack picks one window and zips both files so they agree.
 */
#include "SceneFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "ResourceFixtures.h"

namespace rpkfixtures {

QByteArray scenePng(const QString& caption, const QColor& colour, const QSize& size,
                    const QRect& window) {
    // Converting to an alpha format lets the cleared window keep its transparency in the saved
    // PNG.
    QImage image = QImage::fromData(picturePng(caption, colour, size.width(), size.height()))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Clear mode zeroes every pixel in the rectangle, whatever the brush.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(window, Qt::transparent);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray sceneRectJson(const QRectF& window) {
    const QJsonObject rect{{QStringLiteral("x"), window.x()},
                           {QStringLiteral("y"), window.y()},
                           {QStringLiteral("width"), window.width()},
                           {QStringLiteral("height"), window.height()}};
    return QJsonDocument(QJsonObject{{QStringLiteral("scene_rect"), rect}}).toJson();
}

QByteArray scenePack(const QString& caption, const QColor& colour, const QSize& size) {
    // For the default 300 x 400 size: x 50, y 66, 200 x 200, ending at 250, 266, inside the
    // picture.
    const QRect window(size.width() / 6, size.height() / 6, size.width() * 2 / 3,
                       size.height() / 2);
    return zipArchive({{QStringLiteral("scene.png"), scenePng(caption, colour, size, window)},
                       {QStringLiteral("rect.json"), sceneRectJson(window)}});
}

}  // namespace rpkfixtures
