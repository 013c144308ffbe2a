/*
 * Helpers shared by the browser's cells and screens. Theme art comes from the PublicStyleManager
 * singleton. cellPicture picks a cell's picture by trying a photo's renditions from smallest to
 * largest, reading files only when memory holds nothing large enough, and downToCover shrinks any
 * pick at least twice the needed size. maskedPicture and roundedPicture each paint into a fresh
 * transparent premultiplied image. loadWorkingPicture wraps the photo's load in the shared loading
 * overlay, and pushEditor then makes the editor by name and pushes it.
 */
#include "album/browser/AlbumBrowserSupport.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <optional>

#include "factory/FactoryNames.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "shell/base/PhotoEditScreen.h"
#include "shell/image/COImage.h"
#include "shell/image/JpegDecoder.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

namespace albumbrowser {
namespace {

// A null picture (0 by 0) covers only a size with no positive side.
bool covers(const QSize& picture, const QSize& pixels) {
    return picture.width() >= pixels.width() && picture.height() >= pixels.height();
}

// A picture at least twice as large as needed, scaled down (smoothly) until it just covers
// `pixels`, keeping its shape; drawing it into the cell would otherwise skip pixels. A smaller
// one is drawn into the cell as it is.
QImage downToCover(const QImage& picture, const QSize& pixels) {
    // The picture's shape scaled to the smallest size filling `pixels`. With a 1000 by 800 picture
    // for 200 by 200 pixels, cover is 250 by 200; 500 is not above 1000, so it is shrunk to 250 by
    // 200. A 400 by 320 picture gives the same cover, but 500 is above 400, so it is returned
    // unchanged.
    const QSize cover = picture.size().scaled(pixels, Qt::KeepAspectRatioByExpanding);
    if (picture.isNull() || 2 * cover.width() > picture.width()) {
        return picture;
    }
    return picture.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// OnlyCovering rejects a file whose size does not cover the cell; AnySize decodes it whatever its
// size.
enum class Accept { OnlyCovering, AnySize };

// A rendition file read for a cell: decoded (when it covers `pixels`, or whatever its size) at
// the smallest DCT scale that still covers them.
std::optional<QImage> readForCell(const QString& path, const QSize& pixels, Accept accept) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Only the header is read first, so a file too small for the cell is rejected without being
    // decoded.
    const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(bytes);
    if (!info || (accept == Accept::OnlyCovering && !covers(info->uprightSize(), pixels))) {
        return std::nullopt;
    }
    // A file that passes the header check but fails to decode still gives nullopt.
    QImage picture = JpegDecoder::decode(bytes, pixels);
    return picture.isNull() ? std::nullopt : std::optional<QImage>(std::move(picture));
}

}  // namespace

QImage styledImage(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

QImage styledJpegImage(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
        name, QStringLiteral("jpg"));
}

// Only the exact texts match, so " 2", "02" or "4" all give the zero badge.
QString starBadgeName(const QString& pStar) {
    if (pStar == QLatin1String("1") || pStar == QLatin1String("2") || pStar == QLatin1String("3")) {
        return QStringLiteral("AlbumBrowser/al_xx") + pStar;
    }
    return QStringLiteral("AlbumBrowser/al_xx0");
}

QString shownDate(const QString& dateText) {
    // A 25-character text keeps its first 20 characters; one of exactly 20 is returned whole.
    return dateText.size() > kShownDateLength ? dateText.left(kShownDateLength) : dateText;
}

QImage cellPicture(const COImage& photo, const QSize& pixels) {
    const QImage icon = photo.iconImage();
    // A covering icon is returned as it is, without downToCover.
    if (covers(icon.size(), pixels)) {
        return icon;
    }
    const QImage preview = photo.previewImage();
    if (covers(preview.size(), pixels)) {
        return downToCover(preview, pixels);
    }
    // Reached only when the in-memory preview does not cover; the decoded picture is returned for
    // this cell and never stored on the photo.
    if (const auto read =
            readForCell(photo.getPreviewImageFilePath(), pixels, Accept::OnlyCovering)) {
        return downToCover(*read, pixels);
    }
    // The working rendition is the largest there is: used even when it does not cover.
    const QImage working = photo.modifyImage();
    if (!working.isNull()) {
        return downToCover(working, pixels);
    }
    // With AnySize, any readable working file is used, shrunk only when it is at least twice the
    // cover.
    if (const auto read = readForCell(photo.getModifyImageFilePath(), pixels, Accept::AnySize)) {
        return downToCover(*read, pixels);
    }
    // The icon even when it is smaller than the cell, or null when there is none.
    return icon;
}

QImage maskedPicture(const QImage& picture, const QImage& mask, const QSizeF& size) {
    // An empty size also rules out a zero width in the pixel-ratio division below.
    if (picture.isNull() || size.isEmpty()) {
        return {};
    }
    // Drawn at the mask's resolution (its "@2x" twin on a dense screen), else at one pixel a point.
    const QSize pixels = mask.isNull() ? size.toSize() : mask.size();
    QImage shaped(pixels, QImage::Format_ARGB32_Premultiplied);
    // This ratio lets the painter work in points: a 200 by 230 mask on a 100 by 115 size gives 2.
    shaped.setDevicePixelRatio(pixels.width() / size.width());
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(QPointF(0, 0), size);
    // The aspect-fill rectangle can reach beyond the area; the image's own bounds crop what spills
    // over.
    painter.drawImage(
        platform::ImageView::imageRectForContentMode(picture.deviceIndependentSize(), area,
                                                     platform::ContentMode::ScaleAspectFill),
        picture);
    if (!mask.isNull()) {
        // DestinationIn keeps the photo only where the mask is opaque, scaled by the mask's alpha.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(area, mask);
    }
    painter.end();
    return shaped;
}

QImage roundedPicture(const QImage& picture, qreal radius) {
    if (picture.isNull()) {
        return {};
    }
    QImage rounded(picture.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.setDevicePixelRatio(picture.devicePixelRatio());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    // The clip is in device-independent units, so on a picture with pixel ratio 2 a radius of 8
    // rounds 16 pixels.
    const QRectF area(QPointF(0, 0), picture.deviceIndependentSize());
    corners.addRoundedRect(area, radius, radius);
    painter.setClipPath(corners);
    painter.drawImage(area, picture);
    painter.end();
    return rounded;
}

bool loadWorkingPicture(const std::shared_ptr<COImage>& photo, const QObject* owner) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(platform::localizedString(QStringLiteral("Home_Loading")));
    // Taken before the load: it becomes null if `owner` is destroyed during the load, and a null
    // owner gives false at once.
    const QPointer<const QObject> alive(owner);
    photo->loadModifyImageWithTimer();
    // The overlay is dismissed before either check, so every return leaves it closed.
    loading.dismissLoadingViewWithMessage();
    if (!alive) {
        // No log and no alert once the owner is gone.
        return false;
    }
    if (photo->modifyImage().isNull()) {
        platform::log(QStringLiteral("Error: the photo's working picture could not be read: %1")
                          .arg(photo->getModifyImageFilePath()));
        auto* alert = new platform::AlertView(
            platform::localizedString(QStringLiteral("Warn")),
            platform::localizedString(QStringLiteral("album_photo_unreadable_msg")), nullptr,
            platform::localizedString(QStringLiteral("OK")), {});
        alert->show();
        return false;
    }
    return true;
}

// `opener` must not be null; it is dereferenced whenever an editor was made.
void pushEditor(platform::ViewController* opener, const std::shared_ptr<COImage>& photo) {
    auto* editor =
        platform::ClassRegistry::create<PhotoEditScreen>(factorynames::kFactoryViewController);
    if (!editor) {
        return;
    }
    // The photo is handed over before the push, so the editor has it when it first shows.
    editor->setImage(photo);
    platform::NavigationController* navigation = opener->navigationController();
    if (!navigation) {
        platform::log(QStringLiteral("Error: no navigation controller to push the editor onto"));
        // The editor was made here and never handed on, so it is deleted.
        delete editor;
        return;
    }
    navigation->pushViewControllerAnimated(editor, true);
}

}  // namespace albumbrowser
