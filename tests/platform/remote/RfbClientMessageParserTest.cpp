/*
 * Tests RfbClientMessageParser, which takes a viewer's bytes in any pieces through append and
 * hands back one decoded ClientMessage per call to next, or nothing once it needs more bytes. The
 * stream starts with the handshake (a version, a security choice from 3.7 on, then ClientInit) and
 * goes on with typed messages. The tests check that splitting never changes the result, how each
 * version maps to its handshake, where the encodings and clipboard limits lie, and that oversized
 * clipboard text is skipped as it arrives without being kept in the buffer.
 */
#include "platform/remote/RfbClientMessageParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/RfbHelpers.h"

namespace {

using platform::RfbClientMessageParser;
namespace rfb = platform::rfb;
using testsupport::u16;
using testsupport::u32;

// A client cut-text message: type 6, three padding bytes, a big-endian length, then that many
// bytes of text.
QByteArray cutText(quint32 length) {
    return QByteArray("\x06\0\0\0", 4) + u32(length) + QByteArray(qsizetype(length), 'c');
}

// A SetEncodings message: type 2, one padding byte, the count, then the encodings 0, 1, 2 and so
// on.
QByteArray encodings(int count) {
    QByteArray bytes = QByteArray("\x02\0", 2) + u16(quint16(count));
    for (int i = 0; i < count; ++i) {
        bytes += u32(quint32(i));
    }
    return bytes;
}

// Collects messages until next reports none, so one call takes everything the buffered bytes hold.
std::vector<rfb::ClientMessage> drain(RfbClientMessageParser& parser) {
    std::vector<rfb::ClientMessage> messages;
    while (std::optional<rfb::ClientMessage> message = parser.next()) {
        messages.push_back(*message);
    }
    return messages;
}

// Version 3.8, security type 1 and a ClientInit asking to share, which parse as the first three
// expected messages below.
const QByteArray kHandshake = "RFB 003.008\n\x01\x01";

TEST(RfbClientMessageParserTest, MessagesSplitAnywhereParseAsWhenWhole) {
    // After the handshake come SetPixelFormat (type 0 and three padding bytes, then the 16 format
    // bytes), SetEncodings, clipboard text, an update request for 300 x 400 at (1, 2), a key-down
    // and a pointer event with mask 9 at (640, 7).
    const QByteArray stream =
        kHandshake + QByteArray(4, '\0') +
        QByteArray("\x20\x18\x01\x01\x00\x1f\x00\x3f\x00\x1f\x0b\x05\x00\0\0\0", 16) +
        encodings(2) + cutText(5) + QByteArray("\x03\x01", 2) + u16(1) + u16(2) + u16(300) +
        u16(400) + QByteArray("\x04\x01\0\0", 4) + u32(0xff0d) + QByteArray("\x05\x09", 2) +
        u16(640) + u16(7);
    const rfb::PixelFormat format{32, 24, true, true, 31, 63, 31, 11, 5, 0};
    // The 5 bytes of clipboard text have no entry here: text within the limit yields no message
    // from next.
    const std::vector<rfb::ClientMessage> expected = {
        rfb::ProtocolVersion{8},     rfb::SecurityChoice{1},
        rfb::ClientInit{true},       rfb::SetPixelFormat{format},
        rfb::SetEncodings{{0, 1}},   rfb::FramebufferUpdateRequest{true, QRect(1, 2, 300, 400)},
        rfb::KeyEvent{true, 0xff0d}, rfb::PointerEvent{9, QPoint(640, 7)},
    };

    RfbClientMessageParser whole;
    whole.append(stream);
    EXPECT_EQ(drain(whole), expected);

    // Fed one byte at a time, the parser must give the same messages, never fail, and leave no
    // bytes buffered at the end.
    RfbClientMessageParser byByte;
    std::vector<rfb::ClientMessage> messages;
    for (const char byte : stream) {
        byByte.append(QByteArrayView(&byte, 1));
        for (const rfb::ClientMessage& message : drain(byByte)) {
            messages.push_back(message);
        }
    }
    EXPECT_EQ(messages, expected);
    EXPECT_FALSE(byByte.failed());
    EXPECT_EQ(byByte.bufferedBytes(), 0);
}

TEST(RfbClientMessageParserTest, ProtocolVersionsAndTheirHandshakes) {
    const struct {
        QByteArray version;
        int minor;
        bool choosesSecurity;
    } cases[] = {
        {"RFB 003.003\n", 3, false},
        {"RFB 003.005\n", 3, false},  // unpublished versions count
                                      // as 3.3
        {"RFB 003.007\n", 7, true},
        {"RFB 003.008\n", 8, true},
        {"RFB 003.889\n", 8, true},
    };
    // 3.5 reads as minor 3 and 3.889 as minor 8; only 7 and 8 are followed by a security choice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.trimmed().toStdString());
        RfbClientMessageParser parser;
        parser.append(c.version + "\x01\x01");
        std::vector<rfb::ClientMessage> expected = {rfb::ProtocolVersion{c.minor}};
        if (c.choosesSecurity) {
            expected.push_back(rfb::SecurityChoice{1});
        }
        expected.push_back(rfb::ClientInit{true});
        EXPECT_EQ(drain(parser), expected);
    }
}

TEST(RfbClientMessageParserTest, LengthsAtTheLimitPassAndBeyondItFail) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool fails;
    } cases[] = {
        {"encodings at the limit", encodings(RfbClientMessageParser::kMaxEncodings), false},
        {"one encoding too many", encodings(RfbClientMessageParser::kMaxEncodings + 1), true},
        {"clipboard text at the limit", cutText(RfbClientMessageParser::kMaxCutTextBytes), false},
        {"clipboard text beyond the limit", cutText(RfbClientMessageParser::kMaxCutTextBytes + 1),
         false},
        {"unknown message type", QByteArray("\x01", 1), true},
        {"bad version", "RFB 03.008\n\n", true},
        {"other major version", "RFB 004.000\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that start with a version are themselves the handshake; the rest follow the usual
        // handshake.
        const bool handshake = !c.bytes.startsWith("RFB");
        RfbClientMessageParser parser;
        parser.append(handshake ? kHandshake : QByteArray());
        drain(parser);
        // A pointer event after the message shows the stream went on.
        const QByteArray after = QByteArray("\x05\x00", 2) + u16(1) + u16(2);
        // Large messages arrive in 4096-byte slices, drained between slices, the way a socket
        // might deliver them.
        for (qsizetype at = 0; at < c.bytes.size(); at += 4096) {
            parser.append(
                QByteArrayView(c.bytes).sliced(at, std::min<qsizetype>(4096, c.bytes.size() - at)));
            drain(parser);
        }
        parser.append(after);
        const std::vector<rfb::ClientMessage> last = drain(parser);
        // A passing case must end with exactly the pointer event, so over-limit clipboard text in
        // the stream is skipped rather than fatal; a failing case must also set an error text.
        EXPECT_EQ(parser.failed(), c.fails) << parser.error().toStdString();
        EXPECT_EQ(parser.error().isEmpty(), !c.fails);
        if (!c.fails) {
            const std::vector<rfb::ClientMessage> pointer = {rfb::PointerEvent{0, QPoint(1, 2)}};
            EXPECT_EQ(last, pointer);
        }
    }
}

TEST(RfbClientMessageParserTest, OversizedClipboardTextIsSkippedAsItArrivesAndReported) {
    // Three times the limit, sent in 64 KiB pieces after the header.
    constexpr quint32 kLength = 3 * RfbClientMessageParser::kMaxCutTextBytes;
    constexpr qsizetype kPiece = 64 * 1024;
    RfbClientMessageParser parser;
    parser.append(kHandshake);
    drain(parser);

    parser.append(QByteArray("\x06\0\0\0", 4) + u32(kLength));
    // The report may come from the header or from any later piece; all are gathered into one list.
    std::vector<rfb::ClientMessage> reported = drain(parser);
    const QByteArray piece(kPiece, 'c');
    for (quint32 sent = 0; sent < kLength; sent += kPiece) {
        parser.append(piece);
        for (const rfb::ClientMessage& message : drain(parser)) {
            reported.push_back(message);
        }
        ASSERT_EQ(parser.bufferedBytes(), 0) << "the text is dropped, never kept";
    }
    parser.append(QByteArray("\x05\x00", 2) + u16(1) + u16(2));
    for (const rfb::ClientMessage& message : drain(parser)) {
        reported.push_back(message);
    }

    // The text gives exactly one report carrying its declared length, and the pointer event after
    // it parses normally.
    const std::vector<rfb::ClientMessage> expected = {rfb::OversizedClientCutText{kLength},
                                                      rfb::PointerEvent{0, QPoint(1, 2)}};
    EXPECT_EQ(reported, expected);
    EXPECT_FALSE(parser.failed()) << parser.error().toStdString();
}

}  // namespace
