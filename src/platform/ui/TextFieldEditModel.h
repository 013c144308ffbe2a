// TextFieldEditModel: the text a one-line field edits, with its cursor and selection, and what
// each editing key asks of them: where a movement key puts the cursor, what Backspace or Delete
// removes, how pasted lines become one. Positions are UTF-16 units; a surrogate pair is stepped
// over and deleted whole.
//
// The model answers keys with positions and ranges and changes only when told, because the field
// asks its delegate before every replacement. A value held by its TextField; main thread only.
#pragma once

#include <QString>

#include "platform/ui/TextEditKey.h"
#include "platform/ui/TextRange.h"

namespace platform {

class TextFieldEditModel {
public:
    const QString& text() const { return m_text; }
    // The selection's moving end.
    int cursor() const { return m_cursor; }
    TextRange selectedRange() const;

    // Replaces the whole text; the cursor goes to the end.
    void setText(const QString& text);
    // Replaces [start, start + length), clamped to the text; the cursor goes after the new part.
    void replace(int start, int length, const QString& replacement);
    // Moves the cursor (clamped to the text); `extend` keeps the selection's other end in place.
    void moveCursor(int to, bool extend);
    void selectAll();
    // Drops the selection, leaving the cursor where it is.
    void collapseSelection() { m_anchor = m_cursor; }

    // Where Left, Right, Up, Down, LineStart or LineEnd puts the cursor. Left and Right without
    // extending stop at the selection's ends first.
    int cursorAfter(TextEditKey::Action move, bool extend) const;
    // What Backspace (or DeleteForward) removes: the selection, else the character before (or
    // after) the cursor; an empty range when there is none.
    TextRange rangeToDelete(TextEditKey::Action deletion) const;

    // The character boundary before or after `position`, keeping a surrogate pair whole.
    static int previousPosition(const QString& text, int position);
    static int nextPosition(const QString& text, int position);
    // Pasted text on one line: each line break (CR LF counting as one) becomes a space.
    static QString oneLine(QString text);

private:
    QString m_text;
    int m_cursor = 0;
    int m_anchor = 0;  // the selection's other end (== m_cursor when nothing is selected)
};

}  // namespace platform
