// What the remote framebuffer server writes: its greeting after the handshake (ServerInit) and
// screen updates as Raw rectangles, in any 32-bit true-colour pixel format a client asks for.
// Frames are QImage::Format_RGB32; nothing here knows sockets or widgets.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include "platform/remote/RfbProtocol.h"

namespace platform::rfb {

// Changes are found and sent in squares of this many pixels.
inline constexpr int kTileSize = 32;

// True for the formats updates can be written in: 32 bits per pixel, true colour, every channel
// at least one bit wide and inside the 32 bits.
bool canEncode(const PixelFormat& format);

// The server's greeting: framebuffer size, the native pixel format and the desktop name.
QByteArray serverInit(QSize size, const QString& name);

// The parts of `area` where `current` differs from `previous` (same size, Format_RGB32): changed
// tiles, joined into one rectangle per run of neighbours along a row of tiles.
QList<QRect> changedRects(const QImage& previous, const QImage& current, const QRect& area);

// A FramebufferUpdate message with one Raw rectangle per entry of `rects` (each inside the frame,
// at most 65535 of them), its pixels taken from `frame` (Format_RGB32) and written in `format`,
// which must pass canEncode.
QByteArray framebufferUpdate(const QImage& frame, const QList<QRect>& rects,
                             const PixelFormat& format);

}  // namespace platform::rfb
