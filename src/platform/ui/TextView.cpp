/*
 * Implements the multi-line editor over a QTextDocument, with m_cursor as the live caret and
 * selection. Every edit by the user goes through replace, which asks the delegate, changes the
 * document with a separate cursor, moves m_cursor after the new text, lays out again, scrolls to
 * the caret and then tells the delegate. Movement keys go through moveCursor and
 * selectionChangedByUser instead. The document is drawn shifted by kTextInset, so positionAt
 * subtracts that inset from content points and caretRectForPosition adds it back. relayout sizes
 * the document from the bounds' width and the scroll content from the document's height.
 */
#include "platform/ui/TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QVariant>

#include "platform/ui/TextEditKey.h"

namespace platform {
namespace {

// The caret and selection colours that drawRect uses.
const QColor kCursorColor(66, 107, 242);
const QColor kSelectionColor(190, 212, 240);

Qt::Alignment qtAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left:
            return Qt::AlignLeft;
        case TextAlignment::Center:
            return Qt::AlignHCenter;
        case TextAlignment::Right:
            return Qt::AlignRight;
    }
    // Reached only for a value outside the enum's cases.
    return Qt::AlignLeft;
}

}  // namespace

TextView::TextView(const QRectF& frame, QObject* parent)
    : ScrollView(frame, parent), m_font(Font::systemFontOfSize(12)) {
    // The view is the document's parent, so the document is deleted with it; the margin is zero
    // because the view supplies the inset itself.
    m_document = new QTextDocument(this);
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(m_font);
    m_document->setUndoRedoEnabled(false);
    // Formatted text may name pictures: none is read, from a file or anywhere else.
    m_document->setResourceProvider([](const QUrl&) { return QVariant::fromValue(QImage()); });
    // m_cursor edits this document; setText and setHtml rebuild it after replacing the content.
    m_cursor = QTextCursor(m_document);
    setBackgroundColor(Qt::white);
    // Without this flag the view cannot take focus, so keyPressEvent would not receive keys.
    setFlag(QGraphicsItem::ItemIsFocusable);
    relayout();
}

TextView::~TextView() {
    Keyboard::shared().forget(this);
}

void TextView::setDelegate(TextViewDelegate* delegate) {
    // The one object serves both as the text delegate and as the ScrollView's delegate.
    m_textDelegate.reset(delegate);
    ScrollView::setDelegate(delegate);
}

QString TextView::text() const {
    return m_document->toPlainText();
}

void TextView::setText(const QString& text) {
    m_document->setPlainText(text);
    // The new cursor sits at the end with no selection, whatever was selected before.
    m_cursor = QTextCursor(m_document);
    m_cursor.movePosition(QTextCursor::End);
    relayout();
}

void TextView::setHtml(const QString& html) {
    m_document->setHtml(html);
    m_cursor = QTextCursor(m_document);
    m_cursor.movePosition(QTextCursor::End);
    relayout();
}

QString TextView::toHtml() const {
    return m_document->toHtml();
}

void TextView::setFont(const QFont& font) {
    m_font = font;
    m_document->setDefaultFont(font);
    relayout();
}

void TextView::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    QTextOption option = m_document->defaultTextOption();
    option.setAlignment(qtAlignment(alignment));
    m_document->setDefaultTextOption(option);
    // The option applies to new blocks; set it on the existing ones too.
    QTextCursor all(m_document);
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(alignment));
    all.mergeBlockFormat(format);
    relayout();
}

void TextView::setEditable(bool editable) {
    m_editable = editable;
    // Making the view read-only while editing ends editing with force, so shouldEndEditing is not
    // asked.
    if (!editable && isEditing()) {
        resignFocus(true);
    }
}

void TextView::relayout() {
    // The text is laid out narrower than the view by both insets: a width of 100 gives 84, and
    // never less than 1. The content height adds both insets to the document's height.
    const qreal width = std::max<qreal>(1, bounds().width() - 2 * kTextInset);
    // Recording the bounds' width lets boundsDidChange skip relayout when only the height changes.
    m_laidOutWidth = bounds().width();
    m_document->setTextWidth(width);
    const qreal height = m_document->size().height() + 2 * kTextInset;
    setContentSize(QSizeF(bounds().width(), height));
    update();
}

void TextView::boundsDidChange() {
    // Only a change in width affects line breaking, so a change in height alone does not relayout.
    if (bounds().width() != m_laidOutWidth) {
        relayout();
    }
}

TextRange TextView::selectedRange() const {
    return TextRange{m_cursor.selectionStart(),
                     m_cursor.selectionEnd() - m_cursor.selectionStart()};
}

void TextView::setSelectedRange(TextRange range) {
    // For "abc", characterCount is 4, so the last position is 3. A range {2, 10} then becomes 2 to
    // 3, and a negative length selects nothing.
    const int size = m_document->characterCount() - 1;  // the document's final separator
    const int start = std::clamp(range.location, 0, size);
    const int end = std::clamp(range.location + std::max(0, range.length), start, size);
    m_cursor.setPosition(start);
    m_cursor.setPosition(end, QTextCursor::KeepAnchor);
    update();
}

QRectF TextView::caretRectForPosition(int position) const {
    const QTextBlock block = m_document->findBlock(position);
    const QTextLayout* layout = block.layout();
    const QFontMetricsF metrics(m_font);
    // Before the block has a layout, the caret sits at the top-left corner inside the inset, one
    // font line tall.
    if (!block.isValid() || !layout || layout->lineCount() == 0) {
        return QRectF(kTextInset, kTextInset, 2, metrics.height());
    }
    const int inBlock = position - block.position();
    QTextLine line = layout->lineForTextPosition(inBlock);
    // A position past the block's last line falls back to that last line.
    if (!line.isValid()) {
        line = layout->lineAt(layout->lineCount() - 1);
    }
    const QRectF blockRect = m_document->documentLayout()->blockBoundingRect(block);
    const qreal x = line.cursorToX(inBlock);
    // The caret is 2 points wide and centred on the character boundary.
    return QRectF(kTextInset + blockRect.left() + x - 1, kTextInset + blockRect.top() + line.y(), 2,
                  line.height());
}

void TextView::scrollRangeToVisible(TextRange range) {
    const QRectF first = caretRectForPosition(range.location);
    const QRectF last = caretRectForPosition(range.end());
    // The rectangle grows by the inset above and below so that the margin comes into view with the
    // text.
    scrollRectToVisibleAnimated(first.united(last).adjusted(0, -kTextInset, 0, kTextInset), false);
}

void TextView::showCursor() {
    scrollRectToVisibleAnimated(
        caretRectForPosition(m_cursor.position()).adjusted(0, -kTextInset, 0, kTextInset), false);
}

int TextView::positionAt(const QPointF& contentPoint) const {
    const int hit = m_document->documentLayout()->hitTest(
        contentPoint - QPointF(kTextInset, kTextInset), Qt::FuzzyHit);
    // A miss (negative hit) is taken as the end of the text.
    return hit < 0 ? m_document->characterCount() - 1 : hit;
}

// Editing ----------------------------------------------------------------------------------------

bool TextView::shouldBeginEditing() {
    // Without a delegate, editing is always allowed; the same holds for shouldEndEditing.
    return !delegate() || delegate()->textViewShouldBeginEditing(this);
}

bool TextView::shouldEndEditing() {
    return !delegate() || delegate()->textViewShouldEndEditing(this);
}

void TextView::didBeginEditing() {
    update();
    if (delegate()) {
        delegate()->textViewDidBeginEditing(this);
    }
}

void TextView::didEndEditing() {
    // The selection is drawn only while editing, so ending editing drops it and the next edit
    // starts with a plain cursor.
    m_cursor.clearSelection();
    update();
    if (delegate()) {
        delegate()->textViewDidEndEditing(this);
    }
}

bool TextView::replace(int start, int end, const QString& replacement) {
    // Both ends are clamped to the text, with end never before start, before the delegate sees the
    // range.
    const int size = m_document->characterCount() - 1;
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    // The delegate may delete the view while it is asked; self tells whether it still exists
    // afterwards.
    QPointer<TextView> self(this);
    if (delegate() && !delegate()->textViewShouldChangeTextInRangeReplacementText(
                          this, TextRange{start, end - start}, replacement)) {
        return false;
    }
    if (!self) {
        return false;
    }
    QTextCursor edit(m_document);
    // The limits are read again from the document as it stands after the delegate answered.
    edit.setPosition(std::min(start, m_document->characterCount() - 1));
    edit.setPosition(std::min(end, m_document->characterCount() - 1), QTextCursor::KeepAnchor);
    edit.insertText(replacement);
    // The cursor lands just after the inserted text: replacing 2 to 5 with "xy" leaves it at 4.
    m_cursor.setPosition(edit.position());
    // Layout comes before showCursor, so the caret rectangle reflects the new text; the delegate
    // is told last.
    relayout();
    showCursor();
    if (delegate()) {
        delegate()->textViewDidChange(this);
    }
    return true;
}

void TextView::moveCursor(QTextCursor::MoveOperation operation, bool extend) {
    if (m_cursor.hasSelection() && !extend &&
        (operation == QTextCursor::Left || operation == QTextCursor::Right)) {
        // An arrow first collapses the selection to its side.
        m_cursor.setPosition(operation == QTextCursor::Left ? m_cursor.selectionStart()
                                                            : m_cursor.selectionEnd());
    } else {
        m_cursor.movePosition(operation,
                              extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    }
    // Every path, whether it collapsed or moved the cursor, repaints, scrolls to the caret and
    // tells the delegate.
    selectionChangedByUser();
}

void TextView::selectionChangedByUser() {
    update();
    showCursor();
    if (delegate()) {
        delegate()->textViewDidChangeSelection(this);
    }
}

void TextView::handleKey(const TextEditKey& key) {
    using Action = TextEditKey::Action;
    // The range is read once before the switch, so every action works on the selection as it was
    // when the key came.
    const int start = m_cursor.selectionStart();
    const int end = m_cursor.selectionEnd();
    const bool selected = start != end;
    switch (key.action) {
        case Action::None:
            break;
        case Action::Insert:
            replace(start, end, key.text);
            break;
        case Action::Return:
            replace(start, end, QStringLiteral("\n"));
            break;
        case Action::Backspace:
        case Action::DeleteForward: {
            if (selected) {
                replace(start, end, {});
                break;
            }
            // A copy is stepped, leaving m_cursor unchanged until replace accepts the deletion.
            QTextCursor step = m_cursor;
            step.movePosition(key.action == Action::Backspace ? QTextCursor::PreviousCharacter
                                                              : QTextCursor::NextCharacter,
                              QTextCursor::KeepAnchor);
            // Backspace at the start of the text, or Delete at its end, selects nothing and
            // changes nothing.
            if (step.hasSelection()) {
                replace(step.selectionStart(), step.selectionEnd(), {});
            }
            break;
        }
        case Action::Left:
            moveCursor(QTextCursor::Left, key.extendSelection);
            break;
        case Action::Right:
            moveCursor(QTextCursor::Right, key.extendSelection);
            break;
        case Action::Up:
            moveCursor(QTextCursor::Up, key.extendSelection);
            break;
        case Action::Down:
            moveCursor(QTextCursor::Down, key.extendSelection);
            break;
        case Action::LineStart:
            moveCursor(QTextCursor::StartOfLine, key.extendSelection);
            break;
        case Action::LineEnd:
            moveCursor(QTextCursor::EndOfLine, key.extendSelection);
            break;
        case Action::SelectAll:
            m_cursor.select(QTextCursor::Document);
            selectionChangedByUser();
            break;
        case Action::Copy:
            if (selected) {
                QGuiApplication::clipboard()->setText(text().mid(start, end - start));
            }
            break;
        case Action::Cut:
            if (selected) {
                const QString cut = text().mid(start, end - start);
                // The clipboard is written only if the delegate allowed the deletion, so a refused
                // cut copies nothing.
                if (replace(start, end, {})) {
                    QGuiApplication::clipboard()->setText(cut);
                }
            }
            break;
        case Action::Paste: {
            QString pasted = QGuiApplication::clipboard()->text();
            // CR LF is changed first, then any lone CR, so "a\r\nb\rc" becomes "a\nb\nc". An empty
            // paste does nothing and leaves the selection in place.
            pasted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            pasted.replace(u'\r', u'\n');
            if (!pasted.isEmpty()) {
                replace(start, end, pasted);
            }
            break;
        }
    }
}

// Touches and drawing ----------------------------------------------------------------------------

void TextView::touchesBegan(const TouchList& touches) {
    // A touch that stops a fling is no tap.
    m_tapStoppedScrolling = isDecelerating();
    ScrollView::touchesBegan(touches);
}

void TextView::touchesEnded(const TouchList& touches) {
    // Read before the base class handles the end of the touch; a drag, a stopped fling or a zoom
    // is never treated as a tap.
    const bool dragged = isDragging() || m_tapStoppedScrolling || isZooming();
    QPointer<TextView> self(this);
    ScrollView::touchesEnded(touches);
    if (!self || dragged || touches.size() != 1 || !m_editable) {
        return;
    }
    const QPointF at = touches.first().locationInView(this);
    // A touch that ends outside the view places no cursor.
    if (!bounds().contains(at)) {
        return;
    }
    // A view already editing just moves its cursor; otherwise becoming first responder may be
    // refused by the delegate.
    if (!isEditing() && !becomeFirstResponder()) {
        return;
    }
    // becomeFirstResponder runs delegate code, so the view's existence and editing state are
    // checked again.
    if (self && isEditing()) {
        m_cursor.setPosition(positionAt(at));
        selectionChangedByUser();
    }
}

void TextView::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    // This shift matches the inset that positionAt subtracts, so hits and drawing agree.
    painter.translate(kTextInset, kTextInset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, m_textColor);
    context.clip = rect.translated(-kTextInset, -kTextInset);
    // A selection is highlighted only while editing.
    if (isEditing() && m_cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(kSelectionColor);
        selection.format.setForeground(m_textColor);
        context.selections.append(selection);
    }
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
    // The caret is painted after restore because caretRectForPosition already includes the inset.
    if (isEditing()) {
        painter.fillRect(caretRectForPosition(m_cursor.position()), kCursorColor);
    }
}

}  // namespace platform
