// Class operations the editor screens share: fitted frames for a picture, the themed zoom-button
// art, package and Documents paths, pictures by path or name, and the size of wrapped text.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class ProjectUtil {
public:
    ProjectUtil() = delete;

    // The size scaled down to maxHeight when taller, then down to maxWidth when wider (never
    // enlarged), centred on `center`.
    [[nodiscard]] static QRectF viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        const QSizeF& size, float maxHeight, float maxWidth, const QPointF& center);
    // The same, centred on (160, 250).
    [[nodiscard]] static QRectF viewFrameWithImageSizeMaxHeightMaxWidth(const QSizeF& size,
                                                                        float maxHeight,
                                                                        float maxWidth);

    [[nodiscard]] static QImage getZoomImage();          // "FacDoodle/fa_tyjm_bj_btn"
    [[nodiscard]] static QImage getSelectedZoomImage();  // "FacDoodle/fa_tyjm_bj_btn1"

    // The image in that file (upright); null when missing.
    [[nodiscard]] static QImage getUIImageByPath(const QString& fullPath);
    // The package's "<name>.png", or "<folder>/<name>.png".
    [[nodiscard]] static QImage getUIImageByName(const QString& name);
    [[nodiscard]] static QImage getUIImageByNamePath(const QString& name, const QString& folder);

    [[nodiscard]] static QString pathForBundle(const QString& relativePath);
    [[nodiscard]] static QString pathForDocumnet(const QString& relativePath);
    // path + "/" + name.
    [[nodiscard]] static QString fullPathWithPathAndName(const QString& path, const QString& name);

    // The size the text takes in that font wrapped by words at width 200, height unbounded.
    [[nodiscard]] static QSizeF calculateSizeOfStringSizeFontType(const QString& text,
                                                                  float pointSize,
                                                                  const QString& fontName);
    [[nodiscard]] static QSizeF calculateSizeOfStringWithFont(const QString& text,
                                                              const QFont& font);
};
