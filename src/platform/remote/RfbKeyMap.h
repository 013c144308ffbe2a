// Keys a remote framebuffer client sends (X11 keysyms) as the Qt keys the shown widget expects:
// printable Latin-1 characters, the editing and cursor keys, and Shift, Control and Alt.
// Other keysyms have no key here and are dropped by the caller.
#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace platform::rfb {

struct MappedKey {
    Qt::Key key = Qt::Key_unknown;
    QString text;  // what the key types; empty for keys that type nothing
    Qt::KeyboardModifier modifier = Qt::NoModifier;  // set for Shift, Control and Alt
};

std::optional<MappedKey> keyFromKeysym(quint32 keysym);

}  // namespace platform::rfb
