// The wire vocabulary of the remote framebuffer (VNC) protocol that RfbServer speaks: numbers
// the protocol fixes, the pixel format record and the messages a client sends, already decoded.
// Plain records only; RfbClientMessageParser makes them from bytes and RfbEncoder writes the
// server's answers.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <variant>

namespace platform::rfb {

inline constexpr quint8 kSecurityNone = 1;
inline constexpr qint32 kEncodingRaw = 0;

enum class ClientMessageType : quint8 {
    SetPixelFormat = 0,
    SetEncodings = 2,
    FramebufferUpdateRequest = 3,
    KeyEvent = 4,
    PointerEvent = 5,
    ClientCutText = 6,
};

// How the client wants pixels: a value of bitsPerPixel bits whose colour channels are
// (value >> shift) & max, sent in the given byte order.
struct PixelFormat {
    quint8 bitsPerPixel = 32;
    quint8 depth = 24;
    bool bigEndian = false;
    bool trueColour = true;
    quint16 redMax = 255;
    quint16 greenMax = 255;
    quint16 blueMax = 255;
    quint8 redShift = 16;
    quint8 greenShift = 8;
    quint8 blueShift = 0;

    // The defaults are the server's own: QImage::Format_RGB32 as it lies in memory.
    static PixelFormat native() { return {}; }
    bool operator==(const PixelFormat&) const = default;
};

// The handshake, in order: version (3.3, 3.7 or 3.8 as 3, 7 or 8), security type (not sent by
// 3.3 clients), client initialisation.
struct ProtocolVersion {
    int minor = 8;
    bool operator==(const ProtocolVersion&) const = default;
};
struct SecurityChoice {
    quint8 type = 0;
    bool operator==(const SecurityChoice&) const = default;
};
struct ClientInit {
    bool shared = false;
    bool operator==(const ClientInit&) const = default;
};

// Normal messages. Clipboard text is skipped by the parser as it arrives, so it has no record;
// only text longer than the parser's limit is reported, by its length, for the server to log.
struct OversizedClientCutText {
    quint32 length = 0;
    bool operator==(const OversizedClientCutText&) const = default;
};
struct SetPixelFormat {
    PixelFormat format;
    bool operator==(const SetPixelFormat&) const = default;
};
struct SetEncodings {
    QList<qint32> encodings;
    bool operator==(const SetEncodings&) const = default;
};
struct FramebufferUpdateRequest {
    bool incremental = false;
    QRect area;
    bool operator==(const FramebufferUpdateRequest&) const = default;
};
struct KeyEvent {
    bool down = false;
    quint32 keysym = 0;
    bool operator==(const KeyEvent&) const = default;
};
struct PointerEvent {
    quint8 buttonMask = 0;
    QPoint position;
    bool operator==(const PointerEvent&) const = default;
};

using ClientMessage =
    std::variant<ProtocolVersion, SecurityChoice, ClientInit, SetPixelFormat, SetEncodings,
                 FramebufferUpdateRequest, KeyEvent, PointerEvent, OversizedClientCutText>;

}  // namespace platform::rfb
