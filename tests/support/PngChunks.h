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

}  // namespace testsupport::png
