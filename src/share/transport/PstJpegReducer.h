// PstJpegReducer: the JPEG that a sharer posts. A picture is encoded at quality 0.5; while the
// data is larger than the sharer's limit it is encoded again with the quality lowered by 0.1, at
// most five times (the last try uses 0.0), and the last encoding is sent whatever its size.
// libjpeg-turbo does the encoding (4:2:0). Any thread.
#pragma once

#include <QByteArray>
#include <QImage>

class PstJpegReducer {
public:
    PstJpegReducer() = delete;

    // The data to post; empty for a null picture.
    [[nodiscard]] static QByteArray jpegDataForImage(const QImage& image, qint64 limitBytes);
    // One encoding at `quality` (0.0 to 1.0); empty when it fails.
    [[nodiscard]] static QByteArray encode(const QImage& image, double quality);
};
