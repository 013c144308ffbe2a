// TextView: a scrolling, multi-line text area that can be edited, standing in for the phone
// framework's text view. The text is laid out by a QTextDocument inside an 8-point margin; the
// content size follows it, and the view scrolls to keep the cursor in sight while typing.
//
// A tap on an editable view makes it the first responder (see Keyboard) with the cursor where
// the finger was; a drag scrolls. Keys: typing, Return (a line break), Backspace, Delete, the
// arrows (Shift widens the selection), Home/End of the line, select-all, and cut, copy and paste
// through the clipboard. Each change by the user first asks the delegate.
//
// Not reproduced: data detectors, editing the formatting of rich text, the magnifier, a blinking
// cursor.
#pragma once

#include <QFont>
#include <QTextCursor>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInputResponder.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/TextViewDelegate.h"

class QTextDocument;

namespace platform {

class TextView : public ScrollView, public TextInputResponder {
    Q_OBJECT
public:
    static constexpr qreal kTextInset = 8;

    explicit TextView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~TextView() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    TextViewDelegate* delegate() const { return m_textDelegate.get(); }
    void setDelegate(TextViewDelegate* delegate);

    QString text() const;
    // Replaces the text without asking the delegate; the cursor goes to the end.
    void setText(const QString& text);
    // Replaces the text with formatted text from HTML (paragraphs, emphasis, lists, links drawn
    // as text), as setText does; text() is then the text a reader sees. Pictures the HTML names
    // are never fetched, from a file or anywhere else. `toHtml` gives the text back as HTML.
    void setHtml(const QString& html);
    QString toHtml() const;
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    void scrollRangeToVisible(TextRange range);
    // Where the cursor is drawn at `position`, in content coordinates.
    QRectF caretRectForPosition(int position) const;

    QString displayedText() const override { return text(); }
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;

    // Keyboard::Responder
    View* responderView() override { return this; }

protected:
    void boundsDidChange() override;
    void keyPressEvent(QKeyEvent* event) override { handleKeyPress(event); }

private:
    // TextInputResponder
    bool canBeginEditing() const override { return m_editable; }
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    void didBeginEditing() override;
    void didEndEditing() override;
    void handleKey(const TextEditKey& key) override;

    void relayout();
    int positionAt(const QPointF& contentPoint) const;
    bool replace(int start, int end, const QString& replacement);
    void moveCursor(QTextCursor::MoveOperation operation, bool extend);
    void selectionChangedByUser();
    void showCursor();

    DelegatePointer<TextViewDelegate> m_textDelegate;
    QTextDocument* m_document = nullptr;
    QTextCursor m_cursor;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_tapStoppedScrolling = false;
    qreal m_laidOutWidth = -1;
};

}  // namespace platform
