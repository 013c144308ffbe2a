#include "platform/remote/RfbKeyMap.h"

#include <QChar>

namespace platform::rfb {
namespace {

struct NamedKey {
    quint32 keysym;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
};

constexpr NamedKey kNamedKeys[] = {
    {0xff08, Qt::Key_Backspace, Qt::NoModifier},
    {0xff09, Qt::Key_Tab, Qt::NoModifier},
    {0xff0d, Qt::Key_Return, Qt::NoModifier},
    {0xff1b, Qt::Key_Escape, Qt::NoModifier},
    {0xff50, Qt::Key_Home, Qt::NoModifier},
    {0xff51, Qt::Key_Left, Qt::NoModifier},
    {0xff52, Qt::Key_Up, Qt::NoModifier},
    {0xff53, Qt::Key_Right, Qt::NoModifier},
    {0xff54, Qt::Key_Down, Qt::NoModifier},
    {0xff57, Qt::Key_End, Qt::NoModifier},
    {0xff8d, Qt::Key_Enter, Qt::NoModifier},  // keypad Enter
    {0xffff, Qt::Key_Delete, Qt::NoModifier},
    {0xffe1, Qt::Key_Shift, Qt::ShiftModifier},  // left and right
    {0xffe2, Qt::Key_Shift, Qt::ShiftModifier},
    {0xffe3, Qt::Key_Control, Qt::ControlModifier},
    {0xffe4, Qt::Key_Control, Qt::ControlModifier},
    {0xffe9, Qt::Key_Alt, Qt::AltModifier},
    {0xffea, Qt::Key_Alt, Qt::AltModifier},
};

}  // namespace

std::optional<MappedKey> keyFromKeysym(quint32 keysym) {
    // Latin-1 keysyms are the characters' own code points.
    const bool printable = (keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff);
    if (printable) {
        const QChar character{char16_t(keysym)};
        // Qt names a letter key by its capital; Latin-1 capitals sit 0x20 below the small letters
        // except for the division sign, and ÿ and ß have no capital there.
        const bool small = (keysym >= 'a' && keysym <= 'z') ||
                           (keysym >= 0xe0 && keysym <= 0xfe && keysym != 0xf7);
        return MappedKey{Qt::Key(small ? keysym - 0x20 : keysym), QString(character),
                         Qt::NoModifier};
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.keysym == keysym) {
            return MappedKey{named.key, QString(), named.modifier};
        }
    }
    return std::nullopt;
}

}  // namespace platform::rfb
