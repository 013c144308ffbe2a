// The preview and icon files of a received device-link picture: the picture fitted into a
// 640 x 960 box and into a 100 x 100 square (aspect kept, up or down), written as JPEG beside it.
// The picture is decoded once, scaled as it is decoded to fit the preview (a JPEG at the DCT scale
// that covers it), so a 12-megapixel picture is never decoded at full size. Only a PNG or a JPEG
// is decoded, as platform::OutsidePicture tells, walks and decodes a photo from another host, and
// only up to kMaxPixels; the decode counts among the two that run at a time across the
// application. Not on the main thread (the message writer runs it on the pool of outside
// pictures); loadForFiling alone may be called there.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "platform/services/OutsidePicture.h"

class D2DPictureRenditions {
public:
    static constexpr QSize kPreviewBox{640, 960};
    static constexpr QSize kIconBox{100, 100};
    static constexpr int kJpegQuality = 70;
    // A camera's largest photos, and no PNG decoded into more than 256 MB of pixels.
    static constexpr qint64 kMaxPixels = qint64(64) * 1000 * 1000;
    // The largest picture file a peer's server takes in.
    static constexpr qint64 kMaxFileBytes = qint64(64) << 20;

    // Writes both files; false (and no icon) when the picture cannot be read or a file written. A
    // picture that cannot be read (one the gate refuses) is removed.
    [[nodiscard]] static bool writePreviewAndIcon(const QString& picturePath,
                                                  const QString& previewPath,
                                                  const QString& iconPath);
    // The picture at the file, fitted into `box` as it is decoded (never scaled up).
    [[nodiscard]] static QImage loadToFit(const QString& path, const QSize& box);
    // The picture at the file as a photo is filed from it: no larger than its working rendition
    // needs (COImage::originDecodeBox()), with its full size. Decoded on the pool as above; on the
    // main thread the caller waits with its run loop turning, input held back (cutShort when the
    // application quit meanwhile). Any thread.
    [[nodiscard]] static platform::OutsidePicture::Fitted loadForFiling(const QString& path);
};
