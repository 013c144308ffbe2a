#include "d2d/store/D2DPictureRenditions.h"

#include <QFile>

#include "platform/core/Log.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/JpegDecoder.h"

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
    const QByteArray bytes = file.readAll();
    // A peer's picture: a PNG or a JPEG, told by its first bytes and walked before any decoder
    // sees it, whatever the file is named.
    using platform::OutsidePicture;
    const auto walked = OutsidePicture::walk(bytes, OutsidePicture::Kind::Photo);
    if (!walked || !isPhotoSize(walked->declared)) {
        return {};
    }
    if (walked->format == OutsidePicture::Format::Png) {
        return OutsidePicture::decode(bytes, &isPhotoSize, OutsidePicture::Kind::Photo);
    }
    if (const auto info = JpegDecoder::readInfo(walked->pixels)) {
        const QSize upright = info->uprightSize();
        if (upright.isEmpty()) {
            return {};
        }
        // The fitted size, which the decode must still cover.
        return JpegDecoder::decode(walked->pixels, upright.scaled(box, Qt::KeepAspectRatio));
    }
    return {};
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
