// Fast JPEG decoding with libturbojpeg: reads the size and EXIF orientation without decoding,
// and decodes at a reduced DCT scale (1/2, 1/4, 1/8) when a much smaller picture is wanted, so a
// 12-megapixel photo is never decoded at full size only to be shrunk. Orientation is applied to
// every result (all eight EXIF values). Malformed bytes fail cleanly (no image). Re-entrant.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

class JpegDecoder {
public:
    JpegDecoder() = delete;

    struct Info {
        QSize storedSize;     // the pixel grid as stored
        int orientation = 1;  // EXIF orientation 1..8 (1 when absent or invalid)
        QSize uprightSize() const;
    };

    // The header facts of JPEG bytes; nothing when they are not a JPEG.
    [[nodiscard]] static std::optional<Info> readInfo(const QByteArray& jpeg);

    // The DCT scale denominator (1, 2, 4 or 8) of the smallest decode whose upright size still
    // covers `minSize` in both sides; 1 for an empty `minSize`.
    [[nodiscard]] static int scaleDenominatorFor(const Info& info, const QSize& minSize);

    // The picture, upright, decoded at scaleDenominatorFor(info, minSize) (full size when
    // `minSize` is empty). Format_RGB32. Null image when the bytes are not a decodable JPEG.
    [[nodiscard]] static QImage decode(const QByteArray& jpeg, const QSize& minSize = QSize());

    // The stored pixel grid turned upright for an EXIF orientation (1..8; others leave it as is).
    [[nodiscard]] static QImage applyOrientation(const QImage& stored, int orientation);
};
