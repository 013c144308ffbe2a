/*
 * Builds PNG bytes by hand for tests: chunks with their CRC, the three text chunk kinds, and pixel
 * data packed with zlib, including long runs of zeros that are packed without ever being held
 * unpacked. Every builder ends in chunk, so each length and CRC matches the data given. The
 * helpers that edit an existing PNG assume the layout a PNG writer produces: the signature, IHDR
 * first, the IDAT chunks in one run, and IEND last.
 */
#include "support/PngChunks.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace testsupport::png {
namespace {

// PNG stores chunk lengths, CRCs, width and height as 4-byte big-endian numbers.
QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray zlibPacked(const QByteArray& bytes) {
    // compressBound gives a buffer deflate cannot overflow; after compress2, size holds the real
    // packed length used to trim it.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9);
    packed.resize(qsizetype(size));
    return packed;
}

// Deflated a piece at a time, so that a bomb of zeros is packed without holding it unpacked.
QByteArray zlibPackedWithZeros(const QByteArray& bytes, qsizetype zeros) {
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray packed;
    QByteArray out(1 << 16, Qt::Uninitialized);
    // Output is drained 64 KiB at a time; a completely filled buffer (avail_out 0) means deflate
    // may hold more, so the loop calls it again.
    const auto pack = [&](const QByteArray& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream.avail_in = uInt(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    pack(bytes, Z_NO_FLUSH);
    const QByteArray piece(1 << 20, '\0');
    while (zeros > 0) {
        // Zeros go in 1 MiB pieces, e.g. 2.5 MiB as 1 MiB, 1 MiB and 0.5 MiB, so memory stays near
        // 1 MiB whatever the count.
        const qsizetype now = std::min(zeros, piece.size());
        pack(piece.left(now), Z_NO_FLUSH);
        zeros -= now;
    }
    // Z_FINISH with no input flushes what is pending and writes the stream's end.
    pack({}, Z_FINISH);
    deflateEnd(&stream);
    return packed;
}

QByteArray zlibUnpacked(const QByteArray& packed) {
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    QByteArray unpacked;
    QByteArray out(1 << 16, Qt::Uninitialized);
    int status = Z_OK;
    // Stops at Z_STREAM_END or at any other status, returning whatever was unpacked up to then.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        unpacked.append(out.constData(), out.size() - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    return unpacked;
}

// The 8-byte signature; the terminating NUL is left out by passing 8 explicitly.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

}  // namespace

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray covered = type + data;
    // The CRC covers the type and data but not the length, as PNG requires; IEND with no data is
    // still a valid 12-byte chunk.
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(covered.data()),
                            uInt(covered.size()));
    return bigEndian(quint32(data.size())) + covered + bigEndian(quint32(crc));
}

QByteArray tEXt(const QByteArray& keyword, const QByteArray& text) {
    return chunk("tEXt", keyword + '\0' + text);
}

QByteArray zTXt(const QByteArray& keyword, const QByteArray& text) {
    return chunk("zTXt", keyword + '\0' + '\0' + zlibPacked(text));
}

QByteArray iTXt(const QByteArray& keyword, const QByteArray& text) {
    // The keyword, packed (1) with method 0, an empty language tag and translated keyword.
    return chunk("iTXt", keyword + '\0' + '\1' + '\0' + '\0' + '\0' + zlibPacked(text));
}

QByteArray withChunks(const QByteArray& png, const QByteArray& beforePixels,
                      const QByteArray& afterPixels) {
    // 8 signature bytes plus IHDR's 4 length, 4 type, 13 data and 4 CRC bytes; IEND is 12 bytes
    // with no data.
    constexpr qsizetype kAfterHeader = 8 + 25;  // the signature, IHDR
    constexpr qsizetype kEnd = 12;              // IEND
    return png.left(kAfterHeader) + beforePixels +
           png.mid(kAfterHeader, png.size() - kEnd - kAfterHeader) + afterPixels + png.right(kEnd);
}

QByteArray withTextBomb(const QByteArray& png) {
    const QByteArray text(kTextBombBytes, 'a');
    const QByteArray packed = zTXt("Comment", text);
    const QByteArray international = iTXt("Description", text);
    QByteArray before;
    QByteArray after;
    // 8 zTXt before and 8 iTXt after, each unpacking to 7,000,000 bytes: 112,000,000 bytes in all,
    // packed only once.
    for (int i = 0; i < kTextBombChunks / 2; ++i) {
        before += packed;
        after += international;
    }
    return withChunks(png, before, after);
}

QByteArray fromRows(quint32 width, quint32 height, int depth, int colourType, bool interlaced,
                    const QByteArray& rows) {
    // Width, height, depth, colour type, compression, filter, interlace.
    const QByteArray header = bigEndian(width) + bigEndian(height) + char(depth) +
                              char(colourType) + '\0' + '\0' + char(interlaced ? 1 : 0);
    return QByteArray(kSignature, 8) + chunk("IHDR", header) +
           chunk("IDAT", zlibPackedWithZeros(rows, 0)) + chunk("IEND", {});
}

QByteArray zeroPixels(quint32 width, quint32 height, int depth, int colourType) {
    // Channels per colour type: 2 (RGB) 3, 4 (grey and alpha) 2, 6 (RGBA) 4, any other 1.
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // One filter byte plus the row's bits rounded up to bytes: 4096 wide at 16-bit RGBA gives 1 +
    // 32768 = 32769, times 4096 rows is 134,221,824 bytes.
    const qsizetype row = 1 + (qsizetype(width) * channels * depth + 7) / 8;
    const QByteArray header =
        bigEndian(width) + bigEndian(height) + char(depth) + char(colourType) + '\0' + '\0' + '\0';
    return QByteArray(kSignature, 8) + chunk("IHDR", header) +
           chunk("IDAT", zlibPackedWithZeros({}, row * qsizetype(height))) + chunk("IEND", {});
}

QByteArray withMorePixelData(const QByteArray& png, qsizetype extra) {
    QByteArray packed;
    QByteArray before;
    QByteArray after;
    // Each chunk takes 12 bytes plus its declared length; the walk starts after the 8-byte
    // signature.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype whole = 12 + qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT") {
            packed += png.mid(at + 8, whole - 12);
        } else if (packed.isEmpty()) {
            before += png.mid(at, whole);
        } else {
            after += png.mid(at, whole);
        }
        at += whole;
    }
    return QByteArray(kSignature, 8) + before +
           chunk("IDAT", zlibPackedWithZeros(zlibUnpacked(packed), extra)) + after;
}

}  // namespace testsupport::png
