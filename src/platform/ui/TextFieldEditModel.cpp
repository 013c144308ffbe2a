/*
 * Implements the edit model as plain UTF-16 index arithmetic: m_cursor and m_anchor index into
 * m_text, and the selection is worked out from them on each call rather than stored. Mutators
 * clamp what they are given so both indices stay within [0, size]. cursorAfter and rangeToDelete
 * only compute a position or range from the current state; the field applies the result afterwards
 * through moveCursor or replace, once its delegate agreed.
 */
#include "platform/ui/TextFieldEditModel.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

// Works in either direction: cursor 2 and anchor 5, or cursor 5 and anchor 2, both give {2, 3}.
TextRange TextFieldEditModel::selectedRange() const {
    const int start = std::min(m_cursor, m_anchor);
    return TextRange{start, std::abs(m_cursor - m_anchor)};
}

void TextFieldEditModel::setText(const QString& text) {
    m_text = text;
    m_cursor = m_anchor = int(m_text.size());
}

void TextFieldEditModel::replace(int start, int length, const QString& replacement) {
    const int size = int(m_text.size());
    // Start is clamped first so length can be limited to what remains: with size 4, start 6 and
    // length 3 become 4 and 0, which appends the replacement.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    m_text.replace(start, length, replacement);
    m_cursor = m_anchor = start + int(replacement.size());
}

void TextFieldEditModel::moveCursor(int to, bool extend) {
    m_cursor = std::clamp(to, 0, int(m_text.size()));
    if (!extend) {
        m_anchor = m_cursor;
    }
}

void TextFieldEditModel::selectAll() {
    m_anchor = 0;
    m_cursor = int(m_text.size());
}

int TextFieldEditModel::cursorAfter(TextEditKey::Action move, bool extend) const {
    using Action = TextEditKey::Action;
    const TextRange selection = selectedRange();
    // Only an existing selection without Shift collapses; otherwise Left and Right step one
    // character from the cursor.
    const bool collapse = selection.length > 0 && !extend;
    switch (move) {
        case Action::Left:
            return collapse ? selection.location : previousPosition(m_text, m_cursor);
        case Action::Right:
            return collapse ? selection.end() : nextPosition(m_text, m_cursor);
        case Action::Up:
        case Action::LineStart:
            return 0;
        case Action::Down:
        case Action::LineEnd:
            return int(m_text.size());
        default:
            return m_cursor;
    }
}

TextRange TextFieldEditModel::rangeToDelete(TextEditKey::Action deletion) const {
    const TextRange selection = selectedRange();
    if (selection.length > 0) {
        return selection;
    }
    if (deletion == TextEditKey::Action::Backspace) {
        const int from = previousPosition(m_text, m_cursor);
        // For "a" followed by a surrogate pair, cursor 3 gives {1, 2}; at position 0 it gives {0,
        // 0}.
        return TextRange{from, m_cursor - from};
    }
    return TextRange{m_cursor, nextPosition(m_text, m_cursor) - m_cursor};
}

// A pair is recognised only when both halves are present; a lone surrogate is stepped over as one
// unit.
int TextFieldEditModel::previousPosition(const QString& text, int position) {
    if (position >= 2 && text[position - 1].isLowSurrogate() &&
        text[position - 2].isHighSurrogate()) {
        return position - 2;
    }
    return std::max(0, position - 1);
}

int TextFieldEditModel::nextPosition(const QString& text, int position) {
    const int size = int(text.size());
    if (position + 2 <= size && text[position].isHighSurrogate() &&
        text[position + 1].isLowSurrogate()) {
        return position + 2;
    }
    return std::min(size, position + 1);
}

QString TextFieldEditModel::oneLine(QString text) {
    // CR LF is replaced before the per-character pass, so it becomes one space instead of two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return text;
}

}  // namespace platform
