/*
 * Builds picture files for the reader's tests, some plain, some stripped, damaged or swollen with
 * metadata. Qt's image writers make the plain ones. Byte-level helpers strip, insert or alter JPEG
 * segments, PNG chunks, ICO/CUR directory entries and GIF blocks. everyFormat gives, for each
 * format Qt can read, a plain sample, a swollen one or both, and the sample's bool marks the
 * swollen ones.
 */
#include "support/OutsidePictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include "support/PngChunks.h"

namespace testsupport::pictures {
namespace {

QByteArray bigEndian16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(value, bytes.data());
    return bytes;
}

// Writes the low `bytes` bytes of value, lowest first: 300 with 2 bytes gives 0x2C 0x01.
QByteArray littleEndian(quint32 value, int bytes) {
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i) {
        out[i] = char((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// Empty when the write fails, as it does for a format Qt cannot write.
QByteArray written(const QImage& picture, const QByteArray& format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture) ? bytes : QByteArray();
}

QImage filled(int side) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    return picture;
}

// A GIF of one colour, its pixels in uncompressed LZW codes (a clear code before every two, so
// the codes stay 3 bits wide), with `comments` comment blocks of 255 bytes before them.
QByteArray gif(int side, int comments) {
    QByteArray bytes = "GIF89a" + littleEndian(side, 2) + littleEndian(side, 2);
    bytes += char(0x80);  // a global colour table of 2 colours
    bytes += QByteArray(2, '\0');
    bytes += QByteArray::fromHex("1e8c5affffff");
    for (int i = 0; i < comments; ++i) {
        // Each comment extension holds one 255-byte sub-block and its terminator, 259 bytes in
        // all, so 1500 of them add 388500 bytes.
        bytes += QByteArray::fromHex("21fe") + char(255) + QByteArray(255, 'c') + '\0';
    }
    bytes += ',' + littleEndian(0, 4) + littleEndian(side, 2) + littleEndian(side, 2) + '\0';
    bytes += char(2);  // the smallest code size
    constexpr quint32 kClear = 4;
    constexpr quint32 kEnd = 5;
    QByteArray codes;
    quint32 bits = 0;
    int held = 0;
    // Packs 3-bit codes into bytes, lowest bit first: eight codes fill exactly three bytes.
    const auto put = [&](quint32 code) {
        bits |= code << held;
        held += 3;
        while (held >= 8) {
            codes += char(bits & 0xFF);
            bits >>= 8;
            held -= 8;
        }
    };
    // For side 2 the codes are clear, 0, 0, clear, 0, 0 and end. That is 21 bits: two whole bytes,
    // plus 5 bits flushed below.
    for (int pixel = 0; pixel < side * side; ++pixel) {
        if (pixel % 2 == 0) {
            put(kClear);
        }
        put(0);
    }
    put(kEnd);
    if (held > 0) {
        codes += char(bits & 0xFF);
    }
    // The codes go out in sub-blocks of at most 255 bytes, each led by its length; a 0 block ends
    // them.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes += char(block.size()) + block;
    }
    bytes += '\0';
    bytes += ';';
    return bytes;
}

}  // namespace

// The length counts its own two bytes but not the marker: a 60000-byte comment gets 60002.
QByteArray jpegSegment(uchar marker, const QByteArray& data) {
    return QByteArray(1, char(0xFF)) + char(marker) + bigEndian16(quint16(data.size() + 2)) + data;
}

QByteArray bareJpeg(const QImage& picture, bool progressive) {
    const QByteArray jpeg = written(picture, "jpeg", progressive);
    QByteArray kept = jpeg.left(2);
    qsizetype at = 2;
    // The segments before the first scan all have lengths.
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at + 1)) != 0xDA) {
        const uchar marker = uchar(jpeg.at(at + 1));
        const qsizetype whole = 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        // Drops application (0xE0 to 0xEF) and comment (0xFE) segments and keeps all others before
        // the start-of-scan marker, which with everything after it is kept whole.
        if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) {
            kept += jpeg.mid(at, whole);
        }
        at += whole;
    }
    return kept + jpeg.mid(at);
}

QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments) {
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QByteArray jpegScanBomb(int side, int scans) {
    const QByteArray jpeg = bareJpeg(filled(side), true);
    // The first component's AC coefficients again, with no data.
    const QByteArray empty = jpegSegment(0xDA, QByteArray::fromHex("010100013f00"));
    QByteArray all;
    for (int i = 0; i < scans; ++i) {
        all += empty;
    }
    return jpeg.left(jpeg.size() - 2) + all + jpeg.right(2);
}

QByteArray barePng(const QImage& picture) {
    const QByteArray png = written(picture, "png");
    QByteArray kept = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        // A chunk is 4 bytes of length, 4 of type, its data and 4 of CRC, hence 12 plus the
        // length.
        const qsizetype whole = 12 + qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" ||
            type == "IEND") {
            kept += png.mid(at, whole);
        }
        at += whole;
    }
    return kept;
}

QByteArray brokenPngCrc(const QByteArray& png) {
    QByteArray broken = png;
    const qsizetype type = broken.indexOf("IDAT");
    // The length sits in the 4 bytes before the type, and the CRC follows the type and the data;
    // every bit of the CRC's first byte is flipped.
    const qsizetype crc = type + 4 + qFromBigEndian<quint32>(broken.constData() + type - 4);
    broken[crc] = char(~uchar(broken[crc]));
    return broken;
}

QByteArray brokenPngZlib(const QByteArray& png) {
    const qsizetype type = png.indexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(png.constData() + type - 4);
    QByteArray data = png.mid(type + 4, length);
    // zlib requires the first two bytes, read as a 16-bit number, to be a multiple of 31; flipping
    // the low bit of the second changes that number by 1.
    data[1] = char(uchar(data[1]) ^ 0x01);  // the header's check bits no longer check
    return png.left(type - 4) + png::chunk("IDAT", data) + png.mid(type + 8 + length);
}

QByteArray brokenJpegHuffman(const QByteArray& jpeg) {
    QByteArray broken = jpeg;
    // The counts of codes of each length, 1 to 16, follow the marker, the length and the class.
    const qsizetype counts = broken.indexOf("\xff\xc4") + 5;
    for (int length = 1; length < 16; ++length) {
        if (uchar(broken[counts + length]) >= 3) {
            broken[counts + length] = char(uchar(broken[counts + length]) - 3);
            broken[counts] = char(uchar(broken[counts]) + 3);
            break;
        }
    }
    return broken;
}

// The image's offset is 22: the 6-byte directory plus the 16-byte entry. An icon (type 1) gets 1
// plane and 32 bits, and a cursor a hot spot at 0, 0.
QByteArray iconHolding(const QByteArray& png, int type) {
    // The directory: reserved, type, one image; its entry: 0 for 256 wide and high, no palette,
    // reserved, planes (or hot spot x), bits (or hot spot y), size, offset.
    return littleEndian(0, 2) + littleEndian(quint32(type), 2) + littleEndian(1, 2) +
           QByteArray(4, '\0') + littleEndian(type == 1 ? 1 : 0, 2) +
           littleEndian(type == 1 ? 32 : 0, 2) + littleEndian(quint32(png.size()), 4) +
           littleEndian(6 + 16, 4) + png;
}

QList<Sample> everyFormat(int side) {
    const QImage picture = filled(side);
    const QByteArray textBomb = png::withTextBomb(written(picture, "png"));
    QList<Sample> samples;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        if (format == "png") {
            samples.append({format, written(picture, format), false});
            samples.append({format, textBomb, true});
        } else if (format == "jpeg" || format == "jpg") {
            samples.append({format, written(picture, format), false});
            const QByteArray comment = jpegSegment(0xFE, QByteArray(60000, 'c'));
            // Two comment segments of 60002 bytes each, ahead of a JPEG stripped of its own
            // metadata.
            samples.append({format, withSegments(bareJpeg(picture), comment + comment), true});
        } else if (format == "ico" || format == "cur") {
            samples.append({format, iconHolding(textBomb, format == "ico" ? 1 : 2), true});
        } else if (format == "gif") {
            samples.append({format, gif(side, 1500), true});
        } else {
            samples.append({format, written(picture, format), false});
        }
    }
    return samples;
}

}  // namespace testsupport::pictures
