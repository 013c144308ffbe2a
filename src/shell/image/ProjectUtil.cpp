/*
 * Static helpers for the editor screens: fitting a picture's size into a box around a centre,
 * fetching themed and packaged images, joining base directories with relative paths, and measuring
 * word-wrapped text at a fixed width.
 */
#include "shell/image/ProjectUtil.h"

#include <limits>

#include "platform/core/Bundle.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Font.h"
#include "platform/ui/PackageImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/theme/PublicStyleManager.h"

namespace {

constexpr QPointF kDefaultCenter(160, 250);
// Wrap width for the text measurements; the height allowed is the largest qreal, so only the width
// limits the layout.
constexpr qreal kTextWidth = 200;

}  // namespace

QRectF ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(const QSizeF& size,
                                                                  float maxHeight, float maxWidth,
                                                                  const QPointF& center) {
    auto width = static_cast<float>(size.width());
    auto height = static_cast<float>(size.height());
    // Example: 400×800 with maxHeight 400 and maxWidth 150 becomes 200×400 here, then 150×300
    // below; centred on (160, 250) the frame starts at (85, 100).
    if (maxHeight < height) {
        width = width * maxHeight / height;
        height = maxHeight;
    }
    // Checked after the height step, on the already scaled width, so the result fits both limits
    // while keeping the aspect ratio.
    if (width > maxWidth) {
        height = height * maxWidth / width;
        width = maxWidth;
    }
    return {static_cast<float>(center.x()) - width / 2, static_cast<float>(center.y()) - height / 2,
            width, height};
}

QRectF ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidth(const QSizeF& size, float maxHeight,
                                                            float maxWidth) {
    return viewFrameWithImageSizeMaxHeightMaxWidthCenter(size, maxHeight, maxWidth, kDefaultCenter);
}

QImage ProjectUtil::getZoomImage() {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(
        QStringLiteral("FacDoodle/fa_tyjm_bj_btn"));
}

QImage ProjectUtil::getSelectedZoomImage() {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(
        QStringLiteral("FacDoodle/fa_tyjm_bj_btn1"));
}

QImage ProjectUtil::getUIImageByPath(const QString& fullPath) {
    return loadImageFromDocWithFullPath(fullPath);
}

QImage ProjectUtil::getUIImageByName(const QString& name) {
    return platform::loadPackageImage(name, QStringLiteral("png"));
}

QImage ProjectUtil::getUIImageByNamePath(const QString& name, const QString& folder) {
    return platform::loadPackageImage(name, QStringLiteral("png"), folder);
}

// Both path helpers put one slash between the base directory and relativePath.
QString ProjectUtil::pathForBundle(const QString& relativePath) {
    return fullPathWithPathAndName(platform::Bundle::main().resourcePath(), relativePath);
}

QString ProjectUtil::pathForDocumnet(const QString& relativePath) {
    return fullPathWithPathAndName(platform::Sandbox::documentsPath(), relativePath);
}

QString ProjectUtil::fullPathWithPathAndName(const QString& path, const QString& name) {
    return path + QLatin1Char('/') + name;
}

QSizeF ProjectUtil::calculateSizeOfStringSizeFontType(const QString& text, float pointSize,
                                                      const QString& fontName) {
    // Builds the font from its name and point size, then measures as calculateSizeOfStringWithFont
    // does.
    return calculateSizeOfStringWithFont(text,
                                         platform::Font::fontWithNameSize(fontName, pointSize));
}

QSizeF ProjectUtil::calculateSizeOfStringWithFont(const QString& text, const QFont& font) {
    return platform::Font::sizeWithFontConstrainedToSizeLineBreakMode(
        text, font, QSizeF(kTextWidth, std::numeric_limits<qreal>::max()),
        platform::LineBreakMode::WordWrap);
}
