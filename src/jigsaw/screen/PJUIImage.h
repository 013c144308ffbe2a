// The collage screens' package interface pictures: "<name>.png" in the package folder "UI", else
// "<name>.jpg" there, else a null image.
#pragma once

#include <QImage>
#include <QString>

[[nodiscard]] QImage getUIImageByName(const QString& name);
