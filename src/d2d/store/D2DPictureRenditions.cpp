#include "d2d/store/D2DPictureRenditions.h"

#include <QFile>

#include "shell/image/JpegDecoder.h"

namespace {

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
    if (const auto info = JpegDecoder::readInfo(bytes)) {
        const QSize upright = info->uprightSize();
        if (upright.isEmpty()) {
            return {};
        }
        // The fitted size, which the decode must still cover.
        return JpegDecoder::decode(bytes, upright.scaled(box, Qt::KeepAspectRatio));
    }
    return QImage::fromData(bytes);
}

bool D2DPictureRenditions::writePreviewAndIcon(const QString& picturePath,
                                               const QString& previewPath,
                                               const QString& iconPath) {
    const QImage picture = loadToFit(picturePath, kPreviewBox);
    if (picture.isNull()) {
        return false;
    }
    const QImage preview = fitted(picture, kPreviewBox);
    if (!preview.save(previewPath, "JPEG", kJpegQuality)) {
        return false;
    }
    return fitted(preview, kIconBox).save(iconPath, "JPEG", kJpegQuality);
}
