// The collage backgrounds of the package: for each mode a folder of full pictures (240 x 360
// points at scale 2, the canvas's export size) and a folder of thumbnails of the same names for
// the background picker's grid. Model-mode pictures are PNG, free-mode pictures JPEG, as the
// downloaded packs of each mode are.
#pragma once

#include <QString>
#include <QStringList>

class BackgroundArt {
public:
    static constexpr int kPictureWidth = 480;
    static constexpr int kPictureHeight = 720;
    static constexpr int kThumbnailSide = 200;

    // Writes background/{model,model_icon,free,free_icon}/ under the package folder; false (and
    // why in `errors`) when a file could not be written.
    [[nodiscard]] static bool write(const QString& packageDir, QStringList* errors);
};
