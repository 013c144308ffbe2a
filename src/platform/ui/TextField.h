// TextField: a one-line editable text input, standing in for the phone framework's text field.
//
// Tapping it makes it the first responder (see Keyboard) with the cursor at the end, or moves
// the cursor while it already edits. Keys come from the desktop keyboard: typing, Backspace,
// Delete, the arrows (Shift widens the selection), Home/End, select-all, and cut, copy and paste
// through the clipboard. Every change of the text by the user first asks the delegate, then
// sends EditingChanged; Return asks textFieldShouldReturn and then sends EditingDidEndOnExit,
// which also ends editing when someone listens for it. Line breaks pasted in become spaces.
//
// displayedText() is what the user reads: the text, bullets instead of it for secure entry, or
// the placeholder while it is empty; text() always answers the real text.
//
// Not reproduced: the magnifier and selection handles, autocorrection and capitalisation,
// font shrinking, clearsOnBeginEditing, a blinking cursor.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextFieldEditModel.h"
#include "platform/ui/TextInputResponder.h"

namespace platform {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInputResponder {
    Q_OBJECT
public:
    explicit TextField(const QRectF& frame = {}, QObject* parent = nullptr);
    ~TextField() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    TextFieldDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate.reset(delegate); }

    QString text() const { return m_edit.text(); }
    // Replaces the text without asking the delegate; the cursor goes to the end.
    void setText(const QString& text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    // Drawn instead of the border when set.
    StretchableImage background() const { return m_background; }
    void setBackground(const StretchableImage& image);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    View* leftView() const { return m_leftView; }
    void setLeftView(View* view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    View* rightView() const { return m_rightView; }
    void setRightView(View* view);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);

    // The cursor (the selection's moving end) and the selection, in UTF-16 units.
    int cursorPosition() const { return m_edit.cursor(); }
    TextRange selectedRange() const { return m_edit.selectedRange(); }

    // Where the text and the clear button go, in bounds coordinates.
    QRectF textRectForBounds(const QRectF& bounds) const;
    QRectF clearButtonRectForBounds(const QRectF& bounds) const;

    QString displayedText() const override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesEnded(const TouchList& touches) override;

    // Keyboard::Responder
    View* responderView() override { return this; }

protected:
    void keyPressEvent(QKeyEvent* event) override { handleKeyPress(event); }

private:
    // TextInputResponder
    bool canBeginEditing() const override { return isEnabled(); }
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    void didBeginEditing() override;
    void didEndEditing() override;
    void handleKey(const TextEditKey& key) override;

    bool shows(TextFieldViewMode mode) const;
    bool clearButtonShown() const;
    QString shownText() const;
    // Replaces [start, start + length) after asking the delegate; false when it refused.
    bool replaceRange(int start, int length, QString replacement);
    void moveCursor(int to, bool extend);
    int positionAt(qreal x) const;
    qreal textOriginX(const QRectF& area) const;
    void scrollCursorIntoView();
    void clearPressed();
    void refreshSideViews();

    DelegatePointer<TextFieldDelegate> m_delegate;
    TextFieldEditModel m_edit;
    QString m_placeholder;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    StretchableImage m_background;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    bool m_secure = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    QPointer<View> m_leftView;
    QPointer<View> m_rightView;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    TextFieldViewMode m_rightViewMode = TextFieldViewMode::Never;

    qreal m_scroll = 0;  // how far long text is shifted left to keep the cursor in sight
};

}  // namespace platform
