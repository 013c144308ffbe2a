// What the key router's tests record: a field delegate that notes what it is asked, and the
// calls an alert's or sheet's delegate gets when a button is answered.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/TextField.h"

namespace testsupport {

// A field that records what its delegate is asked.
class RecordingDelegate : public platform::TextFieldDelegate {
public:
    QStringList calls;
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::TextField*,
                                                                 platform::TextRange,
                                                                 const QString& string) override {
        calls << QStringLiteral("change '%1'").arg(string);
        return true;
    }
    bool textFieldShouldReturn(platform::TextField*) override {
        calls << QStringLiteral("return");
        return true;
    }
    bool textFieldShouldEndEditing(platform::TextField*) override {
        calls << QStringLiteral("end");
        return true;
    }
};

// What lies over the screen: shown by `cover`, taken away by `uncover` as a user would.

// The text a key types (what a key event carries), empty for keys that type nothing.
inline QString keyText(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        case Qt::Key_Space:
            return QStringLiteral(" ");
        default:
            return {};
    }
}

inline QStringList answered(int index) {
    return {QStringLiteral("clicked %1").arg(index), QStringLiteral("will dismiss %1").arg(index),
            QStringLiteral("did dismiss %1").arg(index)};
}

// A screen with one field that edits, under whatever a test shows over it.

}  // namespace testsupport
