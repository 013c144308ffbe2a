// Fast JPEG decoding with libturbojpeg: reads the size and EXIF orientation without decoding,
// and decodes at a reduced DCT scale (1/2, 1/4, 1/8) when a much smaller picture is wanted, so a
// 12-megapixel photo is never decoded at full size only to be shrunk. Orientation is applied to
// every result (all eight EXIF values). Malformed bytes fail cleanly (no image). Re-entrant.
//
// A header may claim up to 65500 x 65500 pixels in a few hundred bytes, and a progressive file
// (or one whose components come in separate scans) makes the decoder hold every coefficient of
// the full-size picture and walk it once per scan, whatever the output scale. So nothing is
// decoded before isWithinDecodeLimits() passed on the header and the scan markers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

class JpegDecoder {
public:
    JpegDecoder() = delete;

    // The caps isWithinDecodeLimits() applies.
    static constexpr qint64 kMaxStoredPixels = qint64(128) * 1024 * 1024;
    // The full-size coefficient buffer of a multi-scan file: the budget of the largest bitmap.
    static constexpr qint64 kMaxCoefficientBytes = kMaxStoredPixels * 4;
    // Encoders write about ten scans; each further scan is one more pass over the buffer.
    static constexpr int kMaxScans = 100;

    struct Info {
        QSize storedSize;     // the pixel grid as stored
        int orientation = 1;  // EXIF orientation 1..8 (1 when absent or invalid)
        QSize uprightSize() const;
    };

    // The header facts of JPEG bytes; nothing when they are not a JPEG.
    [[nodiscard]] static std::optional<Info> readInfo(const QByteArray& jpeg);

    // False when decoding `jpeg` would allocate or work past the caps above: a stored picture of
    // more than kMaxStoredPixels, or a multi-scan file (progressive, or its first scan without
    // every component) whose coefficient buffer exceeds kMaxCoefficientBytes or that has more
    // than kMaxScans scans. Also false when the bytes hold no frame header. Reads markers only.
    [[nodiscard]] static bool isWithinDecodeLimits(const QByteArray& jpeg);

    // The DCT scale denominator (1, 2, 4 or 8) of the smallest decode whose upright size still
    // covers `minSize` in both sides; 1 for an empty `minSize`.
    [[nodiscard]] static int scaleDenominatorFor(const Info& info, const QSize& minSize);

    // The picture, upright, decoded at scaleDenominatorFor(info, minSize) (full size when
    // `minSize` is empty). Format_RGB32. Null image when the bytes are not a decodable JPEG or
    // are past the decode limits (logged).
    [[nodiscard]] static QImage decode(const QByteArray& jpeg, const QSize& minSize = QSize());

    // The stored pixel grid turned upright for an EXIF orientation (1..8; others leave it as is).
    [[nodiscard]] static QImage applyOrientation(const QImage& stored, int orientation);
};
