/*
 * Shared helpers for the album editing screens. Every art lookup goes through the theme manager,
 * and colour names fall back to the default when blank or absent from the theme's colour folder.
 * The builders return new views made from a frame only, for the caller to place. The rest reads
 * the lock state from the shared data cache, renders rounded square thumbnails and decodes library
 * pictures.
 */
#include "album/edit/AlbumEditSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegDecoder.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace albumedit {
namespace {

const QColor kTitleShadow(0, 0, 0, 140);

PublicStyleManager& theme() {
    return PublicStyleManager::sharedPublicStyleManager();
}

}  // namespace

QImage styledImage(const QString& name) {
    return theme().getStyledImage(name);
}

QImage styledJpegImage(const QString& name) {
    return theme().getStyledImageWithTypeWithType(name, QStringLiteral("jpg"));
}

QString colorOrDefault(const QString& colorName) {
    // Whitespace-only names count as blank; any other name is returned unchanged, untrimmed and
    // unchecked against the theme.
    return colorName.trimmed().isEmpty() ? QString::fromLatin1(kDefaultColorType) : colorName;
}

namespace {

// The colour, when the theme's colour folder holds it; else the default colour.
QString knownColorOrDefault(const QString& colorName) {
    // Matches by file name without its last extension, so a colour file "red.png" answers to
    // "red"; the first match wins.
    const QString color = colorOrDefault(colorName);
    for (const QString& path : theme().getColorsImagePathArray()) {
        if (QFileInfo(path).completeBaseName() == color) {
            return color;
        }
    }
    return QString::fromLatin1(kDefaultColorType);
}

}  // namespace

QImage folderTitleImage(const QString& colorName) {
    return theme().getStyledFolderTitleImage(knownColorOrDefault(colorName));
}

QImage colorArt(const QString& pattern, const QString& colorName) {
    return styledImage(pattern.arg(knownColorOrDefault(colorName)));
}

Button* makeArtButton(const QRectF& frame, const QString& art) {
    auto* button = new Button(frame);
    button->setImageForState(styledImage(art), ControlState::Normal);
    // The pressed art is the same name with "1" appended, e.g. "FacTopBar/fa_yy_btn1"; when the
    // theme lacks it, no highlighted image is set.
    const QImage pressed = styledImage(art + QLatin1Char('1'));
    if (!pressed.isNull()) {
        button->setImageForState(pressed, ControlState::Highlighted);
    }
    return button;
}

Button* makeTitledButton(const QRectF& frame, const QString& art, const QString& title,
                         qreal fontSize) {
    auto* button = new Button(frame);
    button->setBackgroundImageForState(StretchableImage(styledImage(art)), ControlState::Normal);
    const QImage pressed = styledImage(art + QLatin1Char('1'));
    if (!pressed.isNull()) {
        button->setBackgroundImageForState(StretchableImage(pressed), ControlState::Highlighted);
    }
    // The same title goes on both states so the text stays while the button is pressed.
    for (ControlState state : {ControlState::Normal, ControlState::Highlighted}) {
        button->setTitleForState(title, state);
    }
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(fontSize));
    return button;
}

Label* makeTopBarTitle(const QRectF& frame, const QString& text) {
    auto* label = new Label(frame);
    label->setText(text);
    label->setFont(Font::boldSystemFontOfSize(18));
    label->setTextColor(Qt::white);
    label->setShadowColor(kTitleShadow);
    label->setShadowOffset(QPointF(0, -1));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    // Long titles shrink from the 18-point font to no less than 12 points to fit the frame.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(12);
    return label;
}

ImageView* makeBackground(const QRectF& frame, const QImage& image) {
    auto* view = new ImageView(frame);
    view->setImage(image);
    view->setContentMode(ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    return view;
}

bool albumContentsLocked() {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    // Contents are locked only while the password lock is set and not yet entered; if either
    // condition is false, they show.
    return cache.settingDO()->hasPassProtect() && !cache.runtimeStatusDO()->hasInputedPassword();
}

QImage roundedSquareImage(const QImage& picture, qreal side, qreal radius) {
    if (picture.isNull() || side <= 0) {
        return {};
    }
    const Window* window = Window::keyWindow();
    // The pixel scale is the key window's, never below 1, or 2 when there is no key window.
    const qreal scale = window ? std::max<qreal>(1, window->scale()) : 2;
    const int pixels = int(std::ceil(side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With this ratio, callers and the painter work in points: side 60 at scale 2 gives a
    // 120-pixel image with ratio 2, and the ceil turns side 60.5 into 121 pixels, still ratio 2.
    image.setDevicePixelRatio(qreal(pixels) / side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(corners);
    const QSizeF size = picture.deviceIndependentSize();
    // Aspect fill takes the larger of the two scales so the picture covers the square, then
    // centres it and clips the overflow: a 100×50 picture in side 60 scales by 1.2 to 120×60 and
    // is drawn at x -30.
    const qreal fill = std::max(side / size.width(), side / size.height());
    const QSizeF drawn = size * fill;
    painter.drawImage(QRectF((side - drawn.width()) / 2, (side - drawn.height()) / 2, drawn.width(),
                             drawn.height()),
                      picture);
    return image;
}

QImage decodeLibraryPicture(const QString& path, const QSize& minSize) {
    // QSize::isEmpty is true when either dimension is zero or negative, so such a size asks for
    // the full-size load.
    if (minSize.isEmpty()) {
        return loadImageFromDocWithFullPath(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    QImage image = JpegDecoder::decode(bytes, minSize);
    if (image.isNull()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // This fallback also covers JPEGs the fast decoder rejects; auto-transform applies the
        // file's stored orientation so the result is upright.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    return image;
}

void showWarning(const QString& messageKey, const QString& buttonKey) {
    auto* alert =
        new AlertView(localizedString(QStringLiteral("Warn")), localizedString(messageKey), nullptr,
                      localizedString(buttonKey), {});
    alert->show();
}

}  // namespace albumedit
