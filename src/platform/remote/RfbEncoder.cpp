/*
 * Writes the server's side of the protocol: the ServerInit greeting, the list of changed areas
 * between two frames, and FramebufferUpdate messages of Raw rectangles. changedRects() compares
 * the frame last sent to a client with the current one, tile by tile, and its rectangles feed
 * framebufferUpdate(). That function either copies RGB32 rows unchanged or converts each pixel
 * through per-channel lookup tables into the client's format.
 */
#include "platform/remote/RfbEncoder.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace platform::rfb {
namespace {

constexpr int kMaxRects = 65535;  // the count field is 16 bits
// Each rectangle header: x, y, width and height as 16-bit values, then the 32-bit encoding.
constexpr qsizetype kRectHeaderBytes = 12;

void putU16(QByteArray& out, quint16 value) {
    const quint16 wire = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&wire), sizeof wire);
}

void putU32(QByteArray& out, quint32 value) {
    const quint32 wire = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&wire), sizeof wire);
}

quint16 clampU16(int value) {
    return quint16(std::clamp(value, 0, 65535));
}

// The channel's highest bit must land inside 32 bits. For example, max 255 with shift 16 needs 8 +
// 16 = 24 bits and passes; with shift 25 it needs 33 and is refused. A max of 0 is refused too.
bool channelFits(quint16 max, quint8 shift) {
    return max > 0 && std::bit_width(max) + shift <= 32;
}

bool tileDiffers(const QImage& previous, const QImage& current, const QRect& tile) {
    // RGB32 has 4 bytes per pixel. Rows are compared one at a time, and the first differing row
    // ends the check.
    const size_t rowBytes = size_t(tile.width()) * 4;
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        const uchar* a = previous.constScanLine(y) + qsizetype(tile.left()) * 4;
        const uchar* b = current.constScanLine(y) + qsizetype(tile.left()) * 4;
        if (std::memcmp(a, b, rowBytes) != 0) {
            return true;
        }
    }
    return false;
}

// Channel value c (0..255) scaled to the client's range and moved into place, per channel.
struct ChannelTables {
    std::array<quint32, 256> red, green, blue;

    explicit ChannelTables(const PixelFormat& format) {
        for (quint32 c = 0; c < 256; ++c) {
            // Scaled with rounding. For example, with redMax 31, c = 255 gives (7905 + 127) / 255
            // = 31, and c = 128 gives (3968 + 127) / 255 = 16.
            red[c] = ((c * format.redMax + 127) / 255) << format.redShift;
            green[c] = ((c * format.greenMax + 127) / 255) << format.greenShift;
            blue[c] = ((c * format.blueMax + 127) / 255) << format.blueShift;
        }
    }
};

void appendPixels(QByteArray& out, const QImage& frame, const QRect& rect,
                  const PixelFormat& format, const ChannelTables* tables) {
    const qsizetype rowBytes = qsizetype(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(frame.constScanLine(y)) + rect.left();
        const qsizetype start = out.size();
        // The message grows one row at a time. The whole size was reserved up front, so this does
        // not reallocate.
        out.resize(start + rowBytes);
        uchar* to = reinterpret_cast<uchar*>(out.data()) + start;
        // Without tables, the format is the frame's own byte layout, and the row is copied as it
        // lies.
        if (!tables) {
            std::memcpy(to, row, size_t(rowBytes));
            continue;
        }
        for (int x = 0; x < rect.width(); ++x, to += 4) {
            const quint32 pixel = row[x];
            const quint32 value = tables->red[qRed(pixel)] | tables->green[qGreen(pixel)] |
                                  tables->blue[qBlue(pixel)];
            if (format.bigEndian) {
                qToBigEndian(value, to);
            } else {
                qToLittleEndian(value, to);
            }
        }
    }
}

}  // namespace

bool canEncode(const PixelFormat& format) {
    return format.bitsPerPixel == 32 && format.trueColour &&
           channelFits(format.redMax, format.redShift) &&
           channelFits(format.greenMax, format.greenShift) &&
           channelFits(format.blueMax, format.blueShift);
}

QByteArray serverInit(QSize size, const QString& name) {
    const PixelFormat format = PixelFormat::native();
    const QByteArray nameBytes = name.toUtf8();
    QByteArray out;
    // Sizes above 65535 are cut to 65535, since the fields are 16 bits.
    putU16(out, clampU16(size.width()));
    putU16(out, clampU16(size.height()));
    out.append(char(format.bitsPerPixel));
    out.append(char(format.depth));
    out.append(char(format.bigEndian));
    out.append(char(format.trueColour));
    putU16(out, format.redMax);
    putU16(out, format.greenMax);
    putU16(out, format.blueMax);
    out.append(char(format.redShift));
    out.append(char(format.greenShift));
    out.append(char(format.blueShift));
    // Three padding bytes complete the 16-byte pixel format. The name follows as a 32-bit byte
    // count and UTF-8 bytes.
    out.append(3, '\0');
    putU32(out, quint32(nameBytes.size()));
    out.append(nameBytes);
    return out;
}

QList<QRect> changedRects(const QImage& previous, const QImage& current, const QRect& area) {
    QList<QRect> rects;
    // Frames that cannot be compared byte for byte yield no rectangles at all.
    if (previous.size() != current.size() || previous.format() != QImage::Format_RGB32 ||
        current.format() != QImage::Format_RGB32) {
        return rects;
    }
    const QRect clipped = area.intersected(current.rect());
    if (clipped.isEmpty()) {
        return rects;
    }
    QRect bounds;
    // Tiles sit on a grid fixed to the frame, so repeated requests compare the same squares.
    for (int top = clipped.top() / kTileSize * kTileSize; top <= clipped.bottom();
         top += kTileSize) {
        QRect run;
        // Starting at a grid multiple clips the first tile. For example, with a clipped left of 40
        // and tiles of 32, the first tile is 32 to 63, cut to 40 to 63.
        for (int left = clipped.left() / kTileSize * kTileSize; left <= clipped.right();
             left += kTileSize) {
            const QRect tile = QRect(left, top, kTileSize, kTileSize).intersected(clipped);
            if (tileDiffers(previous, current, tile)) {
                run = run.isNull() ? tile : run.united(tile);
                continue;
            }
            // An unchanged tile ends the run of changed ones before it. Runs never span rows of
            // tiles.
            if (!run.isNull()) {
                rects.append(run);
                bounds = bounds.united(run);
                run = QRect();
            }
        }
        if (!run.isNull()) {
            rects.append(run);
            bounds = bounds.united(run);
        }
    }
    // Too many runs for the 16-bit count collapse into their bounding box. That box may cover
    // unchanged tiles.
    if (rects.size() > kMaxRects) {
        return {bounds};
    }
    return rects;
}

QByteArray framebufferUpdate(const QImage& frame, const QList<QRect>& rects,
                             const PixelFormat& format) {
    Q_ASSERT(frame.format() == QImage::Format_RGB32);
    Q_ASSERT(canEncode(format) && rects.size() <= kMaxRects);
    // Four header bytes, plus each rectangle's header and 4 bytes per pixel. canEncode guarantees
    // 32 bits per pixel.
    qsizetype size = 4;
    for (const QRect& rect : rects) {
        Q_ASSERT(frame.rect().contains(rect));
        size += kRectHeaderBytes + qsizetype(rect.width()) * rect.height() * 4;
    }
    // The usual format is the frame's own memory layout: rows are copied as they are.
    const bool asInMemory = Q_BYTE_ORDER == Q_LITTLE_ENDIAN && !format.bigEndian &&
                            format.redMax == 255 && format.greenMax == 255 &&
                            format.blueMax == 255 && format.redShift == 16 &&
                            format.greenShift == 8 && format.blueShift == 0;
    const std::optional<ChannelTables> tables =
        asInMemory ? std::nullopt : std::optional<ChannelTables>(format);
    QByteArray out;
    out.reserve(size);
    // A type byte of 0 and one padding byte, then the rectangle count.
    out.append(char(0));  // FramebufferUpdate
    out.append(char(0));
    putU16(out, quint16(rects.size()));
    for (const QRect& rect : rects) {
        putU16(out, quint16(rect.x()));
        putU16(out, quint16(rect.y()));
        putU16(out, quint16(rect.width()));
        putU16(out, quint16(rect.height()));
        putU32(out, quint32(kEncodingRaw));
        appendPixels(out, frame, rect, format, tables ? &*tables : nullptr);
    }
    return out;
}

}  // namespace platform::rfb
