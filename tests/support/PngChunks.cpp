#include "support/PngChunks.h"

#include <QtEndian>

#include <zlib.h>

namespace testsupport::png {
namespace {

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray zlibPacked(const QByteArray& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9);
    packed.resize(qsizetype(size));
    return packed;
}

}  // namespace

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray covered = type + data;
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
    for (int i = 0; i < kTextBombChunks / 2; ++i) {
        before += packed;
        after += international;
    }
    return withChunks(png, before, after);
}

}  // namespace testsupport::png
