// Pictures a hostile host may send, for the tests of the readers of pictures from other hosts:
// a picture in each format the image readers of this machine know, carrying metadata where the
// format has an easy place for it, and JPEG files built segment by segment (a flood of metadata
// segments, a progressive picture with thousands of empty scans).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace testsupport::pictures {

// A JPEG segment: its marker, its length and `data`.
QByteArray jpegSegment(uchar marker, const QByteArray& data);
// The JPEG of `picture`, progressive when asked, with no APPn or COM segment.
QByteArray bareJpeg(const QImage& picture, bool progressive = false);
// `jpeg` with `segments` right after its start.
QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments);
// A progressive JPEG of side × side pixels followed by `scans` empty scans before its end.
QByteArray jpegScanBomb(int side, int scans);

// The PNG of `picture` with only the chunks the PNG writer cannot leave out (IHDR, PLTE, tRNS,
// IDAT, IEND).
QByteArray barePng(const QImage& picture);

// Pictures whose header, chunks or segments look right but that a decoder refuses: `png` with the
// CRC of its first pixel chunk wrong; with that chunk's data no zlib stream (its CRC right);
// `jpeg` (a baseline one, as bareJpeg writes it) with a Huffman table of more codes of one bit
// than one bit holds (the table's length and count of values right).
QByteArray brokenPngCrc(const QByteArray& png);
QByteArray brokenPngZlib(const QByteArray& png);
QByteArray brokenJpegHuffman(const QByteArray& jpeg);

// An icon (type 1) or cursor (type 2) of 256 × 256 whose one image is `png`.
QByteArray iconHolding(const QByteArray& png, int type = 1);

// A picture of `format` (as QImageReader names it) of side × side pixels, carrying metadata where
// that is easy (text chunks unpacking to megabytes in a PNG, an icon's PNG or a JPEG's comment; a
// GIF's comments); empty when no writer for the format is known here.
struct Sample {
    QByteArray format;
    QByteArray bytes;
    bool carriesMetadata;
};
QList<Sample> everyFormat(int side);

}  // namespace testsupport::pictures
