// Made-up scene packs for the fake resource server and the tests: a scene picture with a
// transparent window and its "rect.json", zipped as the server sends them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

namespace rpkfixtures {

// A PNG of the size: a coloured card with a caption, clear inside `window`.
[[nodiscard]] QByteArray scenePng(const QString& caption, const QColor& colour, const QSize& size,
                                  const QRect& window);
// The "rect.json" text naming that window.
[[nodiscard]] QByteArray sceneRectJson(const QRectF& window);
// A ZIP pack of "scene.png" and "rect.json" whose window lies inside its picture.
[[nodiscard]] QByteArray scenePack(const QString& caption, const QColor& colour,
                                   const QSize& size = QSize(300, 400));

}  // namespace rpkfixtures
