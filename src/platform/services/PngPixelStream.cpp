/*
 * Rewrites a PNG so that its pixel data is no longer compressed and can never expand past a
 * declared size. open splits the file into the chunks before the pixel data (head), the joined
 * IDAT payloads (packed) and the chunks after (tail). Reading gives the head, then inflates packed
 * in pieces of at most 65535 bytes, each wrapped as a stored deflate block in its own IDAT chunk,
 * and then the tail. A reader downstream therefore gets a valid zlib stream of uncompressed
 * blocks. The stream is refused, and reading fails, once the inflated total passes `declared` or
 * the data is damaged.
 */
#include "platform/services/PngPixelStream.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr qsizetype kSignatureBytes = 8;
// Length, type; the data; its CRC.
constexpr qsizetype kChunkFrameBytes = 12;
// The most a stored deflate block holds.
constexpr qsizetype kPieceBytes = 65535;

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk of `type` around `data`, its CRC computed.
QByteArray chunk(const char* type, const QByteArray& data) {
    // The CRC covers the type and the data but not the length, so it starts 4 bytes in.
    QByteArray whole = bigEndian32(quint32(data.size()));
    whole.append(type, 4);
    whole.append(data);
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(whole.constData() + 4),
              uInt(4 + data.size()));
    whole.append(bigEndian32(quint32(crc)));
    return whole;
}

// A stored deflate block holding `data` (at most kPieceBytes), the last one when `last`.
QByteArray storedBlock(const char* data, qsizetype size, bool last) {
    QByteArray block(5, Qt::Uninitialized);
    // The first byte carries the final-block bit with block type 0 (stored), followed by the
    // length and its ones' complement, both little-endian as deflate requires.
    block[0] = char(last ? 1 : 0);
    qToLittleEndian(quint16(size), block.data() + 1);
    qToLittleEndian(quint16(~quint16(size)), block.data() + 3);
    block.append(data, size);
    return block;
}

}  // namespace

std::unique_ptr<PngPixelStream> PngPixelStream::open(const QByteArray& png, quint64 declared) {
    QByteArray head = png.left(kSignatureBytes);
    QByteArray packed;
    QByteArray tail;
    bool pixelsSeen = false;
    // The loop stops when fewer than 12 bytes are left, so shorter trailing bytes are ignored.
    for (qsizetype at = kSignatureBytes; at + kChunkFrameBytes <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // The declared length is checked against the bytes left before anything is read from the
        // chunk.
        if (length > quint32(png.size() - at - kChunkFrameBytes)) {
            return nullptr;
        }
        const qsizetype whole = kChunkFrameBytes + qsizetype(length);
        const bool pixels = std::memcmp(png.constData() + at + 4, "IDAT", 4) == 0;
        if (pixels) {
            const uLong crc =
                crc32(crc32(0, nullptr, 0),
                      reinterpret_cast<const Bytef*>(png.constData() + at + 4), uInt(4 + length));
            // Only pixel chunks have their CRC checked; a non-pixel chunk between two pixel chunks
            // has already started the tail, so the file is refused.
            if (!tail.isEmpty() ||
                crc != qFromBigEndian<quint32>(png.constData() + at + 8 + length)) {
                return nullptr;  // pixel data in two runs, or damaged
            }
            packed.append(png.constData() + at + 8, length);
            pixelsSeen = true;
        } else if (pixelsSeen) {
            tail.append(png.constData() + at, whole);
        } else {
            head.append(png.constData() + at, whole);
        }
        at += whole;
    }
    // A file without pixel data gives no stream.
    if (!pixelsSeen) {
        return nullptr;
    }
    std::unique_ptr<PngPixelStream> stream(
        new PngPixelStream(std::move(head), std::move(packed), std::move(tail), declared));
    if (!stream->m_streamOpen || !stream->QIODevice::open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    return stream;
}

PngPixelStream::PngPixelStream(QByteArray head, QByteArray packed, QByteArray tail,
                               quint64 declared)
    : m_head(std::move(head)),
      m_packed(std::move(packed)),
      m_tail(std::move(tail)),
      m_declared(declared) {
    // The whole packed buffer is the inflate input from the start; m_packed must live as long as
    // m_stream, which it does as a member.
    m_streamOpen = inflateInit(&m_stream) == Z_OK;
    m_stream.next_in = reinterpret_cast<Bytef*>(m_packed.data());
    m_stream.avail_in = uInt(m_packed.size());
}

PngPixelStream::~PngPixelStream() {
    if (m_streamOpen) {
        inflateEnd(&m_stream);
    }
}

void PngPixelStream::refuse() {
    m_refused = true;
    m_stage = Stage::Over;
    m_pending.clear();
    m_pendingAt = 0;
}

bool PngPixelStream::refill() {
    m_pending.clear();
    m_pendingAt = 0;
    switch (m_stage) {
        case Stage::Head:
            m_pending = m_head;
            // The head always holds at least the 8 signature bytes, since open needs a full pixel
            // chunk after them.
            m_stage = Stage::Pixels;
            return true;
        case Stage::Tail:
            m_pending = m_tail;
            m_stage = Stage::Over;
            // An empty tail returns false, which ends reading.
            return !m_pending.isEmpty();
        case Stage::Over:
            return false;
        case Stage::Pixels:
            break;
    }
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    m_stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    m_stream.avail_out = uInt(piece.size());
    int status = Z_OK;
    while (status == Z_OK && m_stream.avail_out > 0) {
        status = inflate(&m_stream, Z_NO_FLUSH);
    }
    const qsizetype unpacked = piece.size() - qsizetype(m_stream.avail_out);
    // The running total is compared with `declared` after each piece: with a declared 100000
    // bytes, the second 65535-byte piece brings it to 131070 and the stream is refused.
    m_unpacked += quint64(unpacked);
    // Damaged (a checksum too), cut short, or past what the header declares.
    if ((status != Z_OK && status != Z_STREAM_END) || m_unpacked > m_declared) {
        refuse();
        return false;
    }
    const bool last = status == Z_STREAM_END;
    QByteArray data;
    // The zlib header is written only before the first block.
    if (m_first) {
        data = QByteArray("\x78\x01", 2);  // deflate, a 32 KiB window, no dictionary
        m_first = false;
    }
    if (unpacked > 0) {
        data += storedBlock(piece.constData(), unpacked, false);
        // The Adler-32 runs over the uncompressed bytes, as the zlib trailer needs.
        m_adler =
            adler32(m_adler, reinterpret_cast<const Bytef*>(piece.constData()), uInt(unpacked));
    }
    if (last) {
        // Every earlier block is marked not-last, so an empty final block closes the deflate
        // stream before the big-endian Adler-32.
        data += storedBlock(nullptr, 0, true);
        data += bigEndian32(quint32(m_adler));
        m_stage = Stage::Tail;
    }
    // Each piece becomes its own IDAT chunk, at most 2 + 5 + 65535 bytes of data.
    m_pending = chunk("IDAT", data);
    return true;
}

qint64 PngPixelStream::readData(char* data, qint64 maxSize) {
    qint64 given = 0;
    while (given < maxSize) {
        // refill runs only once the pending bytes are used up, and it resets m_pendingAt.
        if (m_pendingAt >= m_pending.size() && !refill()) {
            break;
        }
        const qint64 now = std::min<qint64>(maxSize - given, m_pending.size() - m_pendingAt);
        std::memcpy(data + given, m_pending.constData() + m_pendingAt, size_t(now));
        m_pendingAt += now;
        given += now;
    }
    // A refusal during this read returns -1 even if bytes were copied, so the reader sees an error
    // rather than cut-short data.
    if (m_refused) {
        return -1;
    }
    // Once every stage is over and nothing was copied, -1 marks the end of the data.
    return given > 0 || m_stage != Stage::Over ? given : -1;
}

}  // namespace platform
