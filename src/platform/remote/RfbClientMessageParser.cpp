/*
 * Decodes a client's byte stream incrementally: append() stores bytes and next() walks a stage
 * machine from the version greeting through the security choice and client initialisation to
 * normal messages, returning one decoded record per call. Bytes are kept in m_buffer with m_offset
 * marking how far they were consumed; append() compacts the consumed prefix away, so a pointer
 * from peek() stays valid until then. Clipboard text is counted down in m_skip and discarded,
 * never buffered. fail() ends the stream: it sets the Failed stage and empties the buffer, after
 * which append() and next() do nothing.
 */
#include "platform/remote/RfbClientMessageParser.h"

#include <QtEndian>

#include <algorithm>

namespace platform {
namespace {

constexpr qsizetype kVersionBytes = 12;  // "RFB 003.008\n"
constexpr qsizetype kPixelFormatBytes = 16;

quint16 u16(const uchar* at) {
    return qFromBigEndian<quint16>(at);
}
quint32 u32(const uchar* at) {
    return qFromBigEndian<quint32>(at);
}

bool isDigits(const uchar* at, int count) {
    return std::all_of(at, at + count, [](uchar c) { return c >= '0' && c <= '9'; });
}

int threeDigits(const uchar* at) {
    return (at[0] - '0') * 100 + (at[1] - '0') * 10 + (at[2] - '0');
}

// Reads the 16-byte pixel format record: one byte each for bits per pixel, depth and the two
// flags, three big-endian 16-bit maxima at offsets 4, 6 and 8, three shift bytes at 10 to 12; the
// last three bytes are padding and are not read.
rfb::PixelFormat pixelFormat(const uchar* at) {
    rfb::PixelFormat format;
    format.bitsPerPixel = at[0];
    format.depth = at[1];
    format.bigEndian = at[2] != 0;
    format.trueColour = at[3] != 0;
    format.redMax = u16(at + 4);
    format.greenMax = u16(at + 6);
    format.blueMax = u16(at + 8);
    format.redShift = at[10];
    format.greenShift = at[11];
    format.blueShift = at[12];
    return format;
}

}  // namespace

// Nothing is stored once the stream failed, so a failed parser stays empty however much more
// arrives.
void RfbClientMessageParser::append(QByteArrayView bytes) {
    if (failed()) {
        return;
    }
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    // While clipboard text is still being skipped, the buffer is empty, since skipPending() drops
    // all it can. The skipped bytes are then cut from the incoming view before anything is copied.
    // For example, with 6 bytes left to skip and 10 arriving, 6 are dropped and 4 are buffered.
    if (m_skip > 0 && m_buffer.isEmpty()) {
        const qsizetype dropped = std::min<qsizetype>(m_skip, bytes.size());
        m_skip -= quint32(dropped);
        bytes = bytes.sliced(dropped);
    }
    m_buffer.append(bytes);
}

std::optional<rfb::ClientMessage> RfbClientMessageParser::next() {
    // A 3.3 client sends no security choice, so parseVersion() jumps it straight to ClientInit.
    switch (m_stage) {
        case Stage::Version:
            return parseVersion();
        case Stage::SecurityChoice:
            if (const uchar* at = peek(1)) {
                consume(1);
                m_stage = Stage::ClientInit;
                return rfb::SecurityChoice{at[0]};
            }
            return std::nullopt;
        case Stage::ClientInit:
            if (const uchar* at = peek(1)) {
                consume(1);
                m_stage = Stage::Messages;
                return rfb::ClientInit{at[0] != 0};
            }
            return std::nullopt;
        case Stage::Messages:
            return parseMessage();
        case Stage::Failed:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<rfb::ClientMessage> RfbClientMessageParser::parseVersion() {
    const uchar* at = peek(kVersionBytes);
    if (!at) {
        return std::nullopt;
    }
    const QByteArray text = QByteArray(reinterpret_cast<const char*>(at), kVersionBytes);
    // The greeting must be exactly "RFB ", three digits, '.', three digits and a newline; anything
    // else fails at once rather than waiting for more bytes.
    if (!text.startsWith("RFB ") || !isDigits(at + 4, 3) || at[7] != '.' || !isDigits(at + 8, 3) ||
        at[11] != '\n') {
        return fail(QStringLiteral("not a protocol version"));
    }
    const int major = threeDigits(at + 4);
    const int minor = threeDigits(at + 8);
    if (major != 3) {
        return fail(QStringLiteral("unsupported protocol version %1")
                        .arg(QString::fromLatin1(text.trimmed())));
    }
    consume(kVersionBytes);
    // Versions between the published ones behave as the older one.
    const int known = minor >= 8 ? 8 : minor == 7 ? 7 : 3;
    m_stage = known == 3 ? Stage::ClientInit : Stage::SecurityChoice;
    return rfb::ProtocolVersion{known};
}

std::optional<rfb::ClientMessage> RfbClientMessageParser::parseMessage() {
    // Clipboard text is dropped, so a message ending in some is followed by the next one.
    skipPending();
    // Each pass reads one clipboard header and drops its text. The loop ends when a fixed message
    // is found, more bytes are needed, or text is still pending (m_skip stays above zero until the
    // rest arrives).
    while (m_skip == 0) {
        const uchar* at = peek(1);
        if (!at) {
            return std::nullopt;
        }
        if (at[0] != quint8(rfb::ClientMessageType::ClientCutText)) {
            return parseFixedMessage();
        }
        if (!(at = peek(8))) {
            return std::nullopt;
        }
        // The header is the type byte, three padding bytes and a big-endian 32-bit length. With a
        // length of 10 and only 4 text bytes buffered, m_skip is left at 6 and the loop ends.
        const quint32 length = u32(at + 4);
        consume(8);
        m_skip = length;
        skipPending();
        // Oversized text is dropped all the same; only its length is reported, once the header has
        // been read.
        if (length > kMaxCutTextBytes) {
            return rfb::OversizedClientCutText{length};
        }
    }
    return std::nullopt;
}

std::optional<rfb::ClientMessage> RfbClientMessageParser::parseFixedMessage() {
    // parseMessage() has already checked that at least one byte is buffered.
    const uchar* at = peek(1);
    const quint8 type = at[0];
    switch (rfb::ClientMessageType(type)) {
        case rfb::ClientMessageType::SetPixelFormat:
            // One type byte, three padding bytes, then the 16-byte format.
            if (!(at = peek(4 + kPixelFormatBytes))) {
                return std::nullopt;
            }
            consume(4 + kPixelFormatBytes);
            return rfb::SetPixelFormat{pixelFormat(at + 4)};
        case rfb::ClientMessageType::SetEncodings: {
            if (!(at = peek(4))) {
                return std::nullopt;
            }
            // The count is checked before waiting for the list, so a client cannot make the buffer
            // wait for more than 4 + 4 × 256 bytes.
            const int count = u16(at + 2);
            if (count > kMaxEncodings) {
                return fail(QStringLiteral("%1 encodings offered, more than %2")
                                .arg(count)
                                .arg(kMaxEncodings));
            }
            if (!(at = peek(4 + 4 * count))) {
                return std::nullopt;
            }
            rfb::SetEncodings message;
            message.encodings.reserve(count);
            for (int i = 0; i < count; ++i) {
                message.encodings.append(qint32(u32(at + 4 + 4 * i)));
            }
            consume(4 + 4 * count);
            return message;
        }
        case rfb::ClientMessageType::FramebufferUpdateRequest:
            if (!(at = peek(10))) {
                return std::nullopt;
            }
            // `at` is still valid after consume(), which only moves the offset. Layout: type,
            // incremental flag, then x, y, width and height as big-endian 16-bit values.
            consume(10);
            return rfb::FramebufferUpdateRequest{
                at[1] != 0, QRect(u16(at + 2), u16(at + 4), u16(at + 6), u16(at + 8))};
        case rfb::ClientMessageType::KeyEvent:
            if (!(at = peek(8))) {
                return std::nullopt;
            }
            consume(8);
            // Type, down flag, two padding bytes, then the 32-bit keysym.
            return rfb::KeyEvent{at[1] != 0, u32(at + 4)};
        case rfb::ClientMessageType::PointerEvent:
            if (!(at = peek(6))) {
                return std::nullopt;
            }
            consume(6);
            return rfb::PointerEvent{at[1], QPoint(u16(at + 2), u16(at + 4))};
        case rfb::ClientMessageType::ClientCutText:
            return std::nullopt;  // dropped by parseMessage, never seen here
    }
    // Any type byte outside the enum falls out of the switch and ends the stream.
    return fail(QStringLiteral("unknown message type %1").arg(type));
}

std::optional<rfb::ClientMessage> RfbClientMessageParser::fail(const QString& error) {
    m_stage = Stage::Failed;
    m_error = error;
    m_buffer.clear();
    m_offset = 0;
    return std::nullopt;
}

const uchar* RfbClientMessageParser::peek(qsizetype size) const {
    if (bufferedBytes() < size) {
        return nullptr;
    }
    // Returns null unless `size` unconsumed bytes are buffered, so callers can read that many
    // bytes without bounds checks.
    return reinterpret_cast<const uchar*>(m_buffer.constData()) + m_offset;
}

void RfbClientMessageParser::consume(qsizetype size) {
    m_offset += size;
}

void RfbClientMessageParser::skipPending() {
    // Drops at most what is buffered; the rest of m_skip is dropped in append() as it arrives.
    const qsizetype dropped = std::min<qsizetype>(m_skip, bufferedBytes());
    m_skip -= quint32(dropped);
    consume(dropped);
}

}  // namespace platform
