// Made-up downloaded frames for the fake resource server: the ZIP pack of one frame as the frame
// tool reads it. A normal or texture frame holds "frame.png" (a picture with a clear middle) and
// "icon.png"; an album frame its eight pieces "a.png" to "h.png" (corners 24 x 24, edge tiles
// 24 x 24 on top and bottom, 24 x 16 on the sides) and "icon.png". Needs a QGuiApplication.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace rpkfixtures {

// The pack of a frame of `type` ("NORMALFRAME", "TEXTUREFRAME" or "ALBUMFRAME"); empty for any
// other type.
[[nodiscard]] QByteArray frameZip(const QString& type, const QString& caption,
                                  const QColor& colour);

}  // namespace rpkfixtures
