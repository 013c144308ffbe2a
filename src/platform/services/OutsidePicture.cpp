#include "platform/services/OutsidePicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <array>

namespace platform {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureBytes = 8;
// Length, type; the data; its CRC.
constexpr qsizetype kChunkFrameBytes = 12;

constexpr std::array<const char*, 4> kCriticalChunks = {"IHDR", "PLTE", "IDAT", "IEND"};
// Small, fixed-size chunks that change how the pixels look.
constexpr std::array<const char*, 4> kPixelChunks = {"tRNS", "gAMA", "cHRM", "sRGB"};

bool isOneOf(const QByteArray& type, const auto& names) {
    for (const char* name : names) {
        if (type == name) {
            return true;
        }
    }
    return false;
}

// The image without the text a decoder put in it (keys and values of any length).
QImage pixelsOnly(const QImage& image) {
    if (image.textKeys().isEmpty()) {
        return image;
    }
    QImage bare(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                image.format());
    bare.setColorTable(image.colorTable());
    return bare.copy();
}

}  // namespace

bool OutsidePicture::isPng(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray::fromRawData(kPngSignature, kSignatureBytes));
}

std::optional<QByteArray> OutsidePicture::pngPixelChunks(const QByteArray& bytes) {
    if (!isPng(bytes)) {
        return std::nullopt;
    }
    QByteArray kept = bytes.left(kSignatureBytes);
    qint64 ancillary = 0;
    qsizetype at = kSignatureBytes;
    while (bytes.size() - at >= kChunkFrameBytes) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (length > quint32(bytes.size() - at - kChunkFrameBytes)) {
            return std::nullopt;  // cut off inside the chunk
        }
        const qsizetype whole = kChunkFrameBytes + qsizetype(length);
        const bool critical = isOneOf(type, kCriticalChunks);
        if (!critical) {
            // An upper-case first letter marks a chunk the picture cannot be read without.
            if (type.at(0) >= 'A' && type.at(0) <= 'Z') {
                return std::nullopt;
            }
            ancillary += whole;
            if (ancillary > kMaxAncillaryBytes) {
                return std::nullopt;
            }
        }
        if (critical || isOneOf(type, kPixelChunks)) {
            kept.append(bytes.constData() + at, whole);
        }
        at += whole;
        if (type == "IEND") {
            return kept;  // what may follow is no part of the picture
        }
    }
    return std::nullopt;
}

QImage OutsidePicture::decode(const QByteArray& bytes, const SizeRule& accepts) {
    QByteArray data = bytes;
    if (isPng(bytes)) {
        std::optional<QByteArray> pixels = pngPixelChunks(bytes);
        if (!pixels) {
            return {};
        }
        data = std::move(*pixels);
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header alone: a small file may declare a picture of any size.
    const QSize declared = reader.size();
    if (!declared.isValid() || !accepts(declared)) {
        return {};
    }
    QImage image;
    if (!reader.read(&image) ||
        (image.size() != declared && image.size() != declared.transposed())) {
        return {};
    }
    return pixelsOnly(image);
}

}  // namespace platform
