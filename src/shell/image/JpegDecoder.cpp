/*
 * Implements JpegDecoder's header reading, limit checks, scaled decoding and orientation. readInfo
 * takes the stored size from tjDecompressHeader3 and the orientation from its own walk of the APP1
 * segments. isWithinDecodeLimits walks every marker (readFrameFacts) to estimate pixels, scans and
 * the coefficient buffer. decode runs readInfo, then isWithinDecodeLimits before allocating
 * anything, picks a denominator with scaleDenominatorFor, decodes into an RGB32 image and passes
 * it to applyOrientation. Each call makes its own turbojpeg handle, freed by TjHandle, so calls
 * share no state.
 */
#include "shell/image/JpegDecoder.h"

#include <QTransform>
#include <QtEndian>

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Log.h"

namespace {

// Ordered largest denominator first: scaleDenominatorFor returns the first one whose output still
// covers, so this order gives the smallest sufficient decode.
constexpr int kScaleDenominators[] = {8, 4, 2};
constexpr qint64 kBlockSide = 8;
// coefficientBytes multiplies the block count by this, so each component costs 128 bytes per 8x8
// block.
constexpr qint64 kCoefficientBlockBytes = 64 * 2;  // 64 coefficients of 16 bits

// Lets every early return in readInfo and decode release the handle without an explicit tjDestroy.
struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Reads 16- and 32-bit values of a TIFF block in its own byte order, refusing reads past the end.
class TiffReader {
public:
    TiffReader(const uchar* data, qsizetype size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

    // Offsets come from the file itself, so a negative or past-the-end offset fails here instead
    // of reading outside the block.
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
    // Needs the six-byte EXIF header plus the eight-byte TIFF header (byte order, magic, first
    // directory offset); any failure means orientation 1, no turn.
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
    // The first directory's offset sits at TIFF byte 4, counted from the TIFF start, and the
    // directory opens with its 16-bit entry count.
    if (!reader.u32(4, directory) || !reader.u16(directory, entries)) {
        return 1;
    }
    for (quint16 i = 0; i < entries; ++i) {
        // Entries are 12 bytes (tag, type, count, value) after the 2-byte count: with the
        // directory at 8, entry 0 is at 10 and entry 1 at 22.
        const qsizetype entry = qsizetype(directory) + 2 + qsizetype(i) * 12;
        quint16 tag = 0;
        quint16 type = 0;
        quint16 value = 0;
        if (!reader.u16(entry, tag) || !reader.u16(entry + 2, type)) {
            return 1;
        }
        if (tag == 0x0112) {
            constexpr quint16 kShort = 3;
            // A SHORT value lives in the first two bytes of the entry's four-byte value field,
            // read in the block's byte order; anything outside 1..8 counts as absent.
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
    // Assumes the caller already checked SOI, as readInfo does; each step needs four bytes, the
    // marker and its length.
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
        // The length counts its own two bytes but not the marker, so the next segment starts at
        // pos + 2 + length.
        const qsizetype length = qFromBigEndian<quint16>(data + pos + 2);
        if (length < 2 || pos + 2 + length > size) {
            return 1;
        }
        if (marker == 0xE1) {
            const int orientation = orientationInExif(data + pos + 4, length - 2);
            // A non-EXIF APP1 (no "Exif" signature) gives 1, so the walk goes on to later
            // segments; an EXIF block that really says 1 ends the search.
            if (orientation != 1 || std::memcmp(data + pos + 4, "Exif", 4) == 0) {
                return orientation;
            }
        }
        pos += 2 + length;
    }
    return 1;
}

// What the markers of a JPEG say about the work of decoding it.
struct FrameFacts {
    struct Component {
        int h = 0;  // sampling factors
        int v = 0;
    };
    bool hasFrame = false;
    bool progressive = false;
    qint64 width = 0;
    qint64 height = 0;
    std::vector<Component> components;
    int firstScanComponents = 0;
    int scans = 0;

    // Whether the decoder keeps the coefficients of the whole picture between scans.
    bool isMultiScan() const {
        // A non-progressive file whose first scan lists fewer than all components sends them in
        // separate scans, which also makes the decoder buffer the whole picture.
        return progressive || (scans > 0 && firstScanComponents < int(components.size()));
    }
};

bool isFrameMarker(uchar marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressiveFrame(uchar marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

bool readFrameHeader(uchar marker, const uchar* body, qsizetype size, FrameFacts& facts) {
    if (size < 6) {
        return false;
    }
    facts.progressive = isProgressiveFrame(marker);
    facts.height = qFromBigEndian<quint16>(body + 1);
    facts.width = qFromBigEndian<quint16>(body + 3);
    const int count = body[5];
    if (size < 6 + 3 * qsizetype(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uchar sampling = body[6 + 3 * i + 1];
        facts.components.push_back({sampling >> 4, sampling & 0x0F});
    }
    return true;
}

// Walks the markers the way a decoder meets them: segments by their length, entropy-coded data
// up to the next marker (stuffed zeros and restarts are not markers). Scans are counted to the end
// only for multi-scan files; a single-scan file stops at its first scan.
FrameFacts readFrameFacts(const QByteArray& jpeg) {
    const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype size = jpeg.size();
    FrameFacts facts;
    qsizetype pos = 2;  // after SOI
    // Unlike orientationInJpeg this does not stop at SOS: bytes not starting with 0xFF are
    // entropy-coded data, skipped by jumping to the next 0xFF.
    while (pos + 1 < size) {
        if (data[pos] != 0xFF) {
            const void* next = std::memchr(data + pos + 1, 0xFF, size_t(size - pos - 1));
            if (next == nullptr) {
                break;
            }
            pos = static_cast<const uchar*>(next) - data;
            continue;
        }
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // Inside entropy-coded data 0xFF00 is a stuffed zero and D0..D7 are restarts; stepping
        // over them keeps the walk from mistaking scan data for segments.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;  // stuffed zero, TEM, restart or SOI: no length follows
            continue;
        }
        if (marker == 0xD9 || pos + 4 > size) {
            break;
        }
        const qsizetype length = qFromBigEndian<quint16>(data + pos + 2);
        if (length < 2) {
            break;
        }
        const uchar* body = data + pos + 4;
        // The body is clamped to the bytes present, so a truncated segment is never read past the
        // end; pos still advances by the declared length, which ends the loop.
        const qsizetype bodySize = std::min(length - 2, size - pos - 4);
        // Only the first frame header is taken; later frame markers are ignored.
        if (isFrameMarker(marker) && !facts.hasFrame) {
            if (!readFrameHeader(marker, body, bodySize, facts)) {
                break;
            }
            facts.hasFrame = true;
        } else if (marker == 0xDA) {
            if (++facts.scans == 1) {
                // The first byte of an SOS body is the number of components in that scan.
                facts.firstScanComponents = bodySize > 0 ? body[0] : 0;
                if (!facts.isMultiScan()) {
                    break;
                }
            }
        }
        pos += 2 + length;
    }
    return facts;
}

// For example roundedUp(13, 8) is 16 and roundedUp(16, 8) stays 16.
qint64 roundedUp(qint64 value, qint64 multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// The bytes of the decoder's full-size coefficient arrays (each component's blocks, rounded up
// to whole sampling units); -1 for sampling factors a decoder refuses.
qint64 coefficientBytes(const FrameFacts& facts) {
    int hMax = 1;
    int vMax = 1;
    for (const FrameFacts::Component& c : facts.components) {
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) {
            return -1;
        }
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    qint64 bytes = 0;
    for (const FrameFacts::Component& c : facts.components) {
        // ceil(width x h / (hMax x 8)) blocks across: for width 100 with h = hMax = 2 that is 208
        // / 16 = 13; a chroma component with h = 1 gets 112 / 16 = 7.
        const qint64 columns =
            roundedUp(facts.width * c.h, hMax * kBlockSide) / (hMax * kBlockSide);
        const qint64 rows = roundedUp(facts.height * c.v, vMax * kBlockSide) / (vMax * kBlockSide);
        // Blocks are rounded up to whole h x v units, as each MCU holds h x v blocks of the
        // component: 13 columns at h = 2 become 14.
        bytes += roundedUp(columns, c.h) * roundedUp(rows, c.v) * kCoefficientBlockBytes;
    }
    return bytes;
}

bool swapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize scaledSize(const QSize& size, int denominator) {
    const tjscalingfactor factor{1, denominator};
    // TJSCALED rounds up: a side of 4000 at 1/8 gives 500, and 4001 gives 501.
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
    // turbojpeg reports only the stored grid, so the orientation comes from this file's own EXIF
    // walk.
    return Info{QSize(width, height), orientationInJpeg(jpeg)};
}

bool JpegDecoder::isWithinDecodeLimits(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8) {
        return false;
    }
    const FrameFacts facts = readFrameFacts(jpeg);
    if (!facts.hasFrame || facts.width == 0 || facts.height == 0 ||
        facts.width * facts.height > kMaxStoredPixels) {
        return false;
    }
    // A single-scan file decodes row by row without a full coefficient buffer, so only the pixel
    // cap applies to it.
    if (!facts.isMultiScan()) {
        return true;
    }
    const qint64 bytes = coefficientBytes(facts);
    return facts.scans <= kMaxScans && bytes >= 0 && bytes <= kMaxCoefficientBytes;
}

int JpegDecoder::scaleDenominatorFor(const Info& info, const QSize& minSize) {
    if (minSize.isEmpty()) {
        return 1;
    }
    // Each candidate is compared upright: stored 4000 x 3000 with orientation 6 and minSize 400 x
    // 500 fails at 1/8 (upright 375 x 500) and passes at 1/4 (750 x 1000), giving 4.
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
    // Runs after readInfo so the log line can give the size, and before the handle and bitmap are
    // made.
    if (!isWithinDecodeLimits(jpeg)) {
        platform::log(QStringLiteral("Error: a JPEG of %1 x %2 pixels is past the decode limits; "
                                     "not decoded")
                          .arg(info->storedSize.width())
                          .arg(info->storedSize.height()));
        return {};
    }
    const TjHandle handle(tjInitDecompress());
    if (!handle) {
        return {};
    }
    const QSize size = scaledSize(info->storedSize, scaleDenominatorFor(*info, minSize));
    QImage stored(size, QImage::Format_RGB32);
    // A size QImage cannot allocate gives a null image here, and decode returns null.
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
    // With Qt's y axis pointing down, a positive rotation turns the image clockwise on screen.
    const QTransform clockwise = QTransform().rotate(90);
    switch (orientation) {
        case 2:
            return stored.mirrored(true, false);
        case 3:
            return stored.mirrored(true, true);
        case 4:
            return stored.mirrored(false, true);
        case 5:  // transpose
            // A clockwise turn followed by a horizontal flip swaps x and y, which is the transpose
            // that orientation 5 asks for.
            return stored.transformed(clockwise).mirrored(true, false);
        case 6:
            return stored.transformed(clockwise);
        case 7:  // transverse
            return stored.transformed(clockwise).mirrored(false, true);
        case 8:
            return stored.transformed(QTransform().rotate(270));
        // Orientation 1, and any value outside 2..8, returns the stored image unchanged.
        default:
            return stored;
    }
}
