#include "d2d/store/D2DPictureRenditions.h"

#include <QFile>

#include "platform/core/Log.h"
#include "shell/image/COImage.h"

namespace {

bool isPhotoSize(const QSize& size) {
    return qint64(size.width()) * size.height() <= D2DPictureRenditions::kMaxPixels;
}

QImage fitted(const QImage& image, const QSize& box) {
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage D2DPictureRenditions::loadToFit(const QString& path, const QSize& box) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A peer's picture: a PNG or a JPEG, told by its first bytes and walked before any decoder
    // sees it, whatever the file is named, and decoded among the other outside pictures (two at
    // a time across the application), scaled as it is decoded.
    using platform::OutsidePicture;
    return OutsidePicture::decodeToFit(file.readAll(), &isPhotoSize, box,
                                       OutsidePicture::Kind::Photo)
        .image;
}

platform::OutsidePicture::Fitted D2DPictureRenditions::loadForFiling(const QString& path) {
    using platform::OutsidePicture;
    return OutsidePicture::decodeFileToFit(path, &isPhotoSize, kMaxFileBytes,
                                           COImage::originDecodeBox(), OutsidePicture::Kind::Photo);
}

bool D2DPictureRenditions::writePreviewAndIcon(const QString& picturePath,
                                               const QString& previewPath,
                                               const QString& iconPath) {
    const QImage picture = loadToFit(picturePath, kPreviewBox);
    if (picture.isNull()) {
        // A peer's picture that is not read is never kept: every later look would meet it again.
        platform::log(QStringLiteral("Error: a received picture was refused: %1").arg(picturePath));
        QFile::remove(picturePath);
        return false;
    }
    const QImage preview = fitted(picture, kPreviewBox);
    if (!preview.save(previewPath, "JPEG", kJpegQuality)) {
        return false;
    }
    return fitted(preview, kIconBox).save(iconPath, "JPEG", kJpegQuality);
}
