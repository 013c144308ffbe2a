// ImagePickerMediaInfo: what the photo picker answers when a picture was picked, standing in for
// the phone picker's info dictionary. The picture itself ("UIImagePickerControllerOriginalImage")
// is decoded on request, at full size and upright, so a caller that only needs a smaller copy can
// decode the file (filePath, "UIImagePickerControllerReferenceURL") no larger than it needs.
//
// The picture was checked against the library's bounds when it was picked. Main thread only.
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QSize>
#include <QString>
#include <QUrl>

#include "platform/services/PhotoLibrary.h"

namespace platform {

class ImagePickerMediaInfo {
public:
    static constexpr QLatin1String kImageMediaType{"public.image"};

    ImagePickerMediaInfo(QString filePath, QSize pixelSize, PhotoLibrary::Decoder decoder);

    // "public.image": the picker offers pictures only.
    QString mediaType() const { return kImageMediaType; }
    QString filePath() const { return m_filePath; }
    QUrl referenceURL() const { return QUrl::fromLocalFile(m_filePath); }
    // The upright size the picture's header gives.
    QSize pixelSize() const { return m_pixelSize; }
    // The picture, decoded now at full size; null when the file can no longer be read.
    [[nodiscard]] QImage originalImage() const;

private:
    QString m_filePath;
    QSize m_pixelSize;
    PhotoLibrary::Decoder m_decoder;
};

}  // namespace platform
