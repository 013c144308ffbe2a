// TextRange: a stretch of text as the phone framework's text inputs report it (location and
// length in UTF-16 code units, QString's units).
#pragma once

#include <QDebug>

namespace platform {

struct TextRange {
    int location = 0;
    int length = 0;

    int end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

inline QDebug operator<<(QDebug debug, const TextRange& range) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "TextRange(" << range.location << ", " << range.length << ")";
    return debug;
}

}  // namespace platform
