// TextViewDelegate: what a text view asks and tells its owner, standing in for the phone
// framework's text-view delegate protocol (also the text view's scroll-view delegate). Every
// operation is optional; the defaults allow everything.
#pragma once

#include <QString>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextRange.h"

namespace platform {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView* textView) { return true; }
    virtual void textViewDidBeginEditing(TextView* textView) {}
    virtual bool textViewShouldEndEditing(TextView* textView) { return true; }
    virtual void textViewDidEndEditing(TextView* textView) {}
    // Asked before typing, Return, deleting, pasting or cutting replaces `range` of the text.
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView* textView, TextRange range,
                                                                const QString& text) {
        return true;
    }
    // After the user changed the text.
    virtual void textViewDidChange(TextView* textView) {}
    // After the user moved the cursor or changed the selection without editing.
    virtual void textViewDidChangeSelection(TextView* textView) {}
};

}  // namespace platform
