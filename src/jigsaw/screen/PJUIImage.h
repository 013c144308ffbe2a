// The collage screens' package interface pictures ("<name>.png" in the package folder "UI",
// else "<name>.jpg" there, else a null image) and the top bar parts their screens share.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

[[nodiscard]] QImage getUIImageByName(const QString& name);

// The top bar: the themed bar picture, taking touches for the controls on it.
[[nodiscard]] platform::ImageView* makeTopBar(const QRectF& frame);
// A top bar button: the art and its "1" twin (highlighted) behind a bold 14-point title of that
// localisation key.
[[nodiscard]] platform::Button* makeTitleBarButton(const QRectF& frame, const QString& art,
                                                   const QString& titleKey);
// A top bar title: the key's text, white, bold 20-point, centred, on clear.
[[nodiscard]] platform::Label* makeTitleBarLabel(const QRectF& frame, const QString& textKey);
