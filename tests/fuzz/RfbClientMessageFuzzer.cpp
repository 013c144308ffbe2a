// Feeds arbitrary bytes, as a remote framebuffer client would send them, to the message parser,
// in pieces whose sizes the input chooses, and encodes a small frame in every pixel format the
// parser lets through. Nothing may crash, and the parser's buffer must stay bounded.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "platform/remote/RfbClientMessageParser.h"
#include "platform/remote/RfbEncoder.h"
#include "platform/remote/RfbKeyMap.h"

namespace {

// The most the parser may hold: the largest message plus one piece of input.
constexpr qsizetype kMaxPiece = 64;
constexpr qsizetype kMaxBuffered =
    4 + 4 * platform::RfbClientMessageParser::kMaxEncodings + kMaxPiece;

void use(const platform::rfb::ClientMessage& message, const QImage& frame) {
    namespace rfb = platform::rfb;
    if (const auto* request = std::get_if<rfb::SetPixelFormat>(&message)) {
        if (rfb::canEncode(request->format)) {
            const QByteArray update =
                rfb::framebufferUpdate(frame, {frame.rect(), QRect(1, 1, 2, 2)}, request->format);
            if (update.size() != 4 + 2 * 12 + (frame.width() * frame.height() + 4) * 4) {
                std::abort();
            }
        }
    } else if (const auto* request = std::get_if<rfb::FramebufferUpdateRequest>(&message)) {
        QImage previous(frame.size(), QImage::Format_RGB32);
        previous.fill(Qt::black);
        for (const QRect& rect : rfb::changedRects(previous, frame, request->area)) {
            if (!frame.rect().contains(rect)) {
                std::abort();
            }
        }
    } else if (const auto* key = std::get_if<rfb::KeyEvent>(&message)) {
        (void)rfb::keyFromKeysym(key->keysym);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QImage frame = [] {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        return image;
    }();
    platform::RfbClientMessageParser parser;
    const auto* at = reinterpret_cast<const char*>(data);
    qsizetype left = qsizetype(size);
    while (left > 0 && !parser.failed()) {
        // The first byte of each piece says how long it is.
        const qsizetype piece = std::min<qsizetype>(left - 1, 1 + uint8_t(*at) % kMaxPiece);
        parser.append(QByteArrayView(at + 1, piece));
        at += 1 + piece;
        left -= 1 + piece;
        while (std::optional<platform::rfb::ClientMessage> message = parser.next()) {
            use(*message, frame);
        }
        if (parser.bufferedBytes() > kMaxBuffered) {
            std::abort();
        }
    }
    return 0;
}
