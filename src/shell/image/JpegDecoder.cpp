#include "shell/image/JpegDecoder.h"

#include <QTransform>
#include <QtEndian>

#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kScaleDenominators[] = {8, 4, 2};
// A header may claim any size up to 65535 x 65535; decoding stops short of a 512 MB bitmap.
constexpr qint64 kMaxDecodedPixels = qint64(128) * 1024 * 1024;

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Reads 16- and 32-bit values of a TIFF block in its own byte order, refusing reads past the end.
class TiffReader {
public:
    TiffReader(const uchar* data, qsizetype size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

    bool u16(qsizetype offset, quint16& value) const {
        if (offset < 0 || offset + 2 > m_size) {
            return false;
        }
        value = m_bigEndian ? qFromBigEndian<quint16>(m_data + offset)
                            : qFromLittleEndian<quint16>(m_data + offset);
        return true;
    }
    bool u32(qsizetype offset, quint32& value) const {
        if (offset < 0 || offset + 4 > m_size) {
            return false;
        }
        value = m_bigEndian ? qFromBigEndian<quint32>(m_data + offset)
                            : qFromLittleEndian<quint32>(m_data + offset);
        return true;
    }

private:
    const uchar* m_data;
    qsizetype m_size;
    bool m_bigEndian;
};

// The orientation tag (0x0112) of the first image directory in an EXIF block ("Exif\0\0" + TIFF).
int orientationInExif(const uchar* data, qsizetype size) {
    constexpr qsizetype kExifHeader = 6;
    if (size < kExifHeader + 8 || std::memcmp(data, "Exif\0\0", kExifHeader) != 0) {
        return 1;
    }
    const uchar* tiff = data + kExifHeader;
    const qsizetype tiffSize = size - kExifHeader;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const TiffReader reader(tiff, tiffSize, bigEndian);
    quint32 directory = 0;
    quint16 entries = 0;
    if (!reader.u32(4, directory) || !reader.u16(directory, entries)) {
        return 1;
    }
    for (quint16 i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory) + 2 + qsizetype(i) * 12;
        quint16 tag = 0;
        quint16 type = 0;
        quint16 value = 0;
        if (!reader.u16(entry, tag) || !reader.u16(entry + 2, type)) {
            return 1;
        }
        if (tag == 0x0112) {
            constexpr quint16 kShort = 3;
            if (type != kShort || !reader.u16(entry + 8, value) || value < 1 || value > 8) {
                return 1;
            }
            return value;
        }
    }
    return 1;
}

// Walks the JPEG segments before the image data for an EXIF block.
int orientationInJpeg(const QByteArray& jpeg) {
    const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype size = jpeg.size();
    qsizetype pos = 2;  // after SOI
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) {
            return 1;
        }
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {  // image data or end: no EXIF before it
            return 1;
        }
        const qsizetype length = qFromBigEndian<quint16>(data + pos + 2);
        if (length < 2 || pos + 2 + length > size) {
            return 1;
        }
        if (marker == 0xE1) {
            const int orientation = orientationInExif(data + pos + 4, length - 2);
            if (orientation != 1 || std::memcmp(data + pos + 4, "Exif", 4) == 0) {
                return orientation;
            }
        }
        pos += 2 + length;
    }
    return 1;
}

bool swapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize scaledSize(const QSize& size, int denominator) {
    const tjscalingfactor factor{1, denominator};
    return {TJSCALED(size.width(), factor), TJSCALED(size.height(), factor)};
}

QSize upright(const QSize& stored, int orientation) {
    return swapsSides(orientation) ? stored.transposed() : stored;
}

}  // namespace

QSize JpegDecoder::Info::uprightSize() const {
    return upright(storedSize, orientation);
}

std::optional<JpegDecoder::Info> JpegDecoder::readInfo(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8) {
        return std::nullopt;
    }
    const TjHandle handle(tjInitDecompress());
    if (!handle) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), reinterpret_cast<const uchar*>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colorspace) != 0 ||
        width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return Info{QSize(width, height), orientationInJpeg(jpeg)};
}

int JpegDecoder::scaleDenominatorFor(const Info& info, const QSize& minSize) {
    if (minSize.isEmpty()) {
        return 1;
    }
    for (const int denominator : kScaleDenominators) {
        const QSize size = upright(scaledSize(info.storedSize, denominator), info.orientation);
        if (size.width() >= minSize.width() && size.height() >= minSize.height()) {
            return denominator;
        }
    }
    return 1;
}

QImage JpegDecoder::decode(const QByteArray& jpeg, const QSize& minSize) {
    const std::optional<Info> info = readInfo(jpeg);
    if (!info) {
        return {};
    }
    const TjHandle handle(tjInitDecompress());
    if (!handle) {
        return {};
    }
    const QSize size = scaledSize(info->storedSize, scaleDenominatorFor(*info, minSize));
    if (qint64(size.width()) * size.height() > kMaxDecodedPixels) {
        return {};
    }
    QImage stored(size, QImage::Format_RGB32);
    if (stored.isNull()) {
        return {};
    }
    // Format_RGB32 is 0xFFRRGGBB per pixel: B, G, R, A in memory on little-endian machines.
    constexpr int kPixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRA : TJPF_ARGB;
    const int result =
        tjDecompress2(handle.get(), reinterpret_cast<const uchar*>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), stored.bits(), size.width(),
                      static_cast<int>(stored.bytesPerLine()), size.height(), kPixelFormat, 0);
    // A warning (a truncated file, say) still leaves a picture, as other viewers show it.
    if (result != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING) {
        return {};
    }
    return applyOrientation(stored, info->orientation);
}

QImage JpegDecoder::applyOrientation(const QImage& stored, int orientation) {
    const QTransform clockwise = QTransform().rotate(90);
    switch (orientation) {
        case 2:
            return stored.mirrored(true, false);
        case 3:
            return stored.mirrored(true, true);
        case 4:
            return stored.mirrored(false, true);
        case 5:  // transpose
            return stored.transformed(clockwise).mirrored(true, false);
        case 6:
            return stored.transformed(clockwise);
        case 7:  // transverse
            return stored.transformed(clockwise).mirrored(false, true);
        case 8:
            return stored.transformed(QTransform().rotate(270));
        default:
            return stored;
    }
}
