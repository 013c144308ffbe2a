// TextFieldDelegate: what a text field asks and tells its owner, standing in for the phone
// framework's text-field delegate protocol. Every operation is optional; the defaults allow
// everything.
#pragma once

#include <QString>

#include "platform/ui/TextRange.h"

namespace platform {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField* textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField* textField) {}
    virtual bool textFieldShouldEndEditing(TextField* textField) { return true; }
    virtual void textFieldDidEndEditing(TextField* textField) {}
    // Asked before typing, deleting, pasting or cutting replaces `range` of the text.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField* textField,
                                                                         TextRange range,
                                                                         const QString& string) {
        return true;
    }
    // Asked before the clear button empties the field.
    virtual bool textFieldShouldClear(TextField* textField) { return true; }
    // Return was pressed; false keeps the field from sending EditingDidEndOnExit.
    virtual bool textFieldShouldReturn(TextField* textField) { return true; }
};

}  // namespace platform
