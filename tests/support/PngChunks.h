// PNG files with more than pixels, for the tests of the readers of pictures from other hosts:
// chunks of any type put into a PNG, and the text chunks a tiler or an editor writes (plain,
// packed, international), packed with zlib as the format says.
#pragma once

#include <QByteArray>

namespace testsupport::png {

// A chunk: its length, type, data and CRC.
QByteArray chunk(const QByteArray& type, const QByteArray& data);
QByteArray tEXt(const QByteArray& keyword, const QByteArray& text);
QByteArray zTXt(const QByteArray& keyword, const QByteArray& text);
// Packed, with no language tag and no translated keyword.
QByteArray iTXt(const QByteArray& keyword, const QByteArray& text);
// `png` with `beforePixels` put right after its header and `afterPixels` right before its end.
QByteArray withChunks(const QByteArray& png, const QByteArray& beforePixels,
                      const QByteArray& afterPixels);

// Text chunks unpacking to kTextBombChunks × kTextBombBytes, half of them packed before the
// pixels, half international after them.
inline constexpr int kTextBombChunks = 16;
inline constexpr qsizetype kTextBombBytes = 7'000'000;  // under the PNG library's own limit
QByteArray withTextBomb(const QByteArray& png);

// A PNG of width × height whose header says `depth` bits, `colourType` and Adam7 interlacing when
// asked, its pixel data (filter bytes and rows as the format lays them out) `rows` packed into
// one IDAT chunk.
QByteArray fromRows(quint32 width, quint32 height, int depth, int colourType, bool interlaced,
                    const QByteArray& rows);
// A PNG of width × height, not interlaced, whose pixel data (filter bytes and rows) is all zeros,
// exactly as much as its header declares: a picture within any bound on its size that unpacks a
// thousandfold (4096 × 4096 at 16-bit RGBA: 134 MB from a file of about 130 KB).
QByteArray zeroPixels(quint32 width, quint32 height, int depth, int colourType);
// `png` (one written by a PNG writer) with `extra` zero bytes after its pixel data, all packed
// again into one IDAT chunk: a few bytes or a bomb of pixel data beyond what its header declares.
QByteArray withMorePixelData(const QByteArray& png, qsizetype extra);

}  // namespace testsupport::png
