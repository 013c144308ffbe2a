/*
 * Implements the one-line field: TextFieldEditModel holds the text, cursor and selection, while
 * this class maps them to pixels, asks the delegate before changes and sends control events after
 * them. Keys arrive as TextEditKey through handleKey and taps through touchesEnded; both end in
 * replaceRange or moveCursor, which update the model, rescroll and repaint. textRectForBounds
 * carves the text area out of the bounds and is shared by scrolling, hit testing and drawing. Each
 * delegate call and each sending of actions is followed by a QPointer check, so a field destroyed
 * during the call touches none of its members afterwards.
 */
#include "platform/ui/TextField.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include "platform/ui/BaselineLayout.h"
#include "platform/ui/TextEditKey.h"

namespace platform {
namespace {

// Side of the square clear button, in points; clearButtonRectForBounds centres it vertically.
constexpr qreal kClearButtonSize = 19;
const QColor kPlaceholderColor(179, 179, 179);
const QColor kCursorColor(66, 107, 242);
const QColor kSelectionColor(190, 212, 240);
// Drawn once per character in place of secure text.
constexpr char16_t kBullet = 0x2022;

// Padding between the bounds and the text for each border style. None leaves the text flush with
// the bounds.
QMarginsF borderInsets(TextBorderStyle style) {
    switch (style) {
        case TextBorderStyle::None:
            return {};
        case TextBorderStyle::Line:
            return {6, 2, 6, 2};
        case TextBorderStyle::Bezel:
            return {6, 3, 6, 3};
        case TextBorderStyle::RoundedRect:
            return {8, 4, 8, 4};
    }
    return {};
}

}  // namespace

TextField::TextField(const QRectF& frame, QObject* parent)
    : Control(frame, parent), m_font(Font::systemFontOfSize(12)) {
    // Like the phone's field, text sits at the top unless the owner centres it.
    setContentVerticalAlignment(ContentVerticalAlignment::Top);
    // A QGraphicsItem without this flag does not get key events, so keyPressEvent would never run.
    setFlag(QGraphicsItem::ItemIsFocusable);
}

TextField::~TextField() {
    // Removes this field from the shared Keyboard as it is destroyed.
    Keyboard::shared().forget(this);
}

// Goes straight to the model, so unlike replaceRange it neither asks the delegate nor sends
// EditingChanged.
void TextField::setText(const QString& text) {
    m_edit.setText(text);
    scrollCursorIntoView();
    refreshSideViews();
    update();
}

void TextField::setPlaceholder(const QString& placeholder) {
    m_placeholder = placeholder;
    update();
}

void TextField::setFont(const QFont& font) {
    m_font = font;
    scrollCursorIntoView();
    update();
}

void TextField::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    update();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    m_borderStyle = style;
    update();
}

void TextField::setBackground(const StretchableImage& image) {
    m_background = image;
    update();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    m_clearButtonMode = mode;
    update();
}

// Bullets and real text differ in width, so the scroll offset must be worked out again.
void TextField::setSecureTextEntry(bool secure) {
    m_secure = secure;
    scrollCursorIntoView();
    update();
}

void TextField::setLeftView(View* view) {
    replaceKeptSubview(m_leftView, view);
    if (view) {
        addSubview(view);
    }
    // Placement keeps the view's own size and only moves it to the edge.
    refreshSideViews();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    m_leftViewMode = mode;
    refreshSideViews();
}

void TextField::setRightView(View* view) {
    replaceKeptSubview(m_rightView, view);
    if (view) {
        addSubview(view);
    }
    refreshSideViews();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    m_rightViewMode = mode;
    refreshSideViews();
}

// Applies a view mode to the current editing state. didBeginEditing and didEndEditing call
// refreshSideViews, so WhileEditing and UnlessEditing views follow each change.
bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

bool TextField::clearButtonShown() const {
    // Even in Always mode the button appears only when there is text to clear.
    return shows(m_clearButtonMode) && !m_edit.text().isEmpty();
}

// Bullets stand for whole characters, so a surrogate pair shows as one.
QString TextField::shownText() const {
    if (!m_secure) {
        return m_edit.text();
    }
    // For "ab" followed by one emoji, 4 UTF-16 units give 3 bullets.
    return QString(m_edit.text().toUcs4().size(), QChar(kBullet));
}

QString TextField::displayedText() const {
    return m_edit.text().isEmpty() ? m_placeholder : shownText();
}

// Pins each side view to its edge and centres it vertically at its current size. For example, a 20
// by 20 right view in bounds (0, 0, 100, 30) lands at (80, 5).
void TextField::refreshSideViews() {
    const QRectF box = bounds();
    auto place = [&box](View* view, bool shown, bool left) {
        if (!view) {
            return;
        }
        // Hidden views are still placed, so they are already in position when shown.
        view->setHidden(!shown);
        const QSizeF size = view->frame().size();
        const qreal x = left ? box.left() : box.right() - size.width();
        view->setFrame(
            QRectF(x, box.top() + (box.height() - size.height()) / 2, size.width(), size.height()));
    };
    place(m_leftView, shows(m_leftViewMode), true);
    place(m_rightView, shows(m_rightViewMode), false);
    update();
}

void TextField::layoutSubviews() {
    refreshSideViews();
}

QRectF TextField::clearButtonRectForBounds(const QRectF& box) const {
    // With a border the button keeps 5 points from the right edge. A shown right view moves it to
    // that view's left side instead.
    qreal right = box.right() - (m_borderStyle == TextBorderStyle::None ? 0 : 5);
    if (m_rightView && shows(m_rightViewMode)) {
        right = m_rightView->frame().left();
    }
    return QRectF(right - kClearButtonSize, box.top() + (box.height() - kClearButtonSize) / 2,
                  kClearButtonSize, kClearButtonSize);
}

QRectF TextField::textRectForBounds(const QRectF& box) const {
    // The area shrinks in order: first the border insets, then the left view, then the clear
    // button or the right view on the right. The clear button takes precedence and keeps a 2-point
    // gap.
    QRectF area = box.marginsRemoved(borderInsets(m_borderStyle));
    if (m_leftView && shows(m_leftViewMode)) {
        area.setLeft(std::max(area.left(), m_leftView->frame().right()));
    }
    if (clearButtonShown()) {
        area.setRight(std::min(area.right(), clearButtonRectForBounds(box).left() - 2));
    } else if (m_rightView && shows(m_rightViewMode)) {
        area.setRight(std::min(area.right(), m_rightView->frame().left()));
    }
    // When the side views crowd the field, the right edge can pass the left one; the width is
    // pinned to 0 and never goes negative.
    if (area.width() < 0) {
        area.setWidth(0);
    }
    return area;
}

// Text wider than the area ignores the alignment. It starts at the left edge, shifted by m_scroll
// only while editing, so an idle field shows its beginning. For example, left 8 and m_scroll 51
// give an origin of -43.
qreal TextField::textOriginX(const QRectF& area) const {
    const qreal width = QFontMetricsF(m_font).horizontalAdvance(shownText());
    if (width > area.width()) {
        return area.left() - (isEditing() ? m_scroll : 0);
    }
    switch (m_alignment) {
        case TextAlignment::Left:
            return area.left();
        case TextAlignment::Center:
            return area.center().x() - width / 2;
        case TextAlignment::Right:
            return area.right() - width;
    }
    return area.left();
}

// Moves m_scroll just enough to keep the caret inside the area with a 1-point margin. Text that
// fits resets the scroll to 0.
void TextField::scrollCursorIntoView() {
    const QRectF area = textRectForBounds(bounds());
    const QFontMetricsF metrics(m_font);
    const QString shown = shownText();
    const qreal width = metrics.horizontalAdvance(shown);
    if (width <= area.width()) {
        m_scroll = 0;
        return;
    }
    const QString& text = m_edit.text();
    const int cursor = m_edit.cursor();
    // The caret is measured on the shown string, so in secure mode the prefix becomes one bullet
    // per code point.
    const QString before =
        m_secure ? QString(QStringView(text).left(cursor).toUcs4().size(), QChar(kBullet))
                 : text.left(cursor);
    const qreal caret = metrics.horizontalAdvance(before);
    // For example, with area width 100, the caret at 130 and m_scroll 0: 130 - 0 is more than 99,
    // so m_scroll becomes 31 and the caret shows at 99.
    if (caret - m_scroll > area.width() - 1) {
        m_scroll = caret - area.width() + 1;
    } else if (caret - m_scroll < 0) {
        m_scroll = caret;
    }
    // Keeps the scroll between the text's start and the point where its end, plus one point, meets
    // the right edge.
    m_scroll = std::clamp<qreal>(m_scroll, 0, width - area.width() + 1);
}

// Steps through every cursor boundary with nextPosition and keeps the one whose pixel offset lies
// nearest to x. Only a strictly smaller distance replaces the best, so a tie keeps the earlier
// boundary.
int TextField::positionAt(qreal x) const {
    const QRectF area = textRectForBounds(bounds());
    const QFontMetricsF metrics(m_font);
    const qreal origin = textOriginX(area);
    // The boundary nearest to x.
    int best = 0;
    qreal bestDistance = std::abs(x - origin);
    const QString& text = m_edit.text();
    int count = 0;
    for (int position = 0; position < text.size();) {
        position = TextFieldEditModel::nextPosition(text, position);
        ++count;
        // In secure mode, count is the number of steps taken so far, and each step adds one bullet
        // width.
        const QString before = m_secure ? QString(count, QChar(kBullet)) : text.left(position);
        const qreal distance = std::abs(x - origin - metrics.horizontalAdvance(before));
        if (distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}

// Editing ----------------------------------------------------------------------------------------

bool TextField::shouldBeginEditing() {
    // With no delegate the answer is yes; shouldEndEditing has the same default.
    return !delegate() || delegate()->textFieldShouldBeginEditing(this);
}

bool TextField::shouldEndEditing() {
    return !delegate() || delegate()->textFieldShouldEndEditing(this);
}

void TextField::didBeginEditing() {
    // The cursor collapses to the end before the scroll is set, so overflowing text shows its tail
    // while editing.
    m_edit.moveCursor(int(m_edit.text().size()), false);
    scrollCursorIntoView();
    refreshSideViews();
    // The delegate may destroy the field. self then turns null and EditingDidBegin is not sent.
    QPointer<TextField> self(this);
    if (delegate()) {
        delegate()->textFieldDidBeginEditing(this);
    }
    if (self) {
        sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    }
}

void TextField::didEndEditing() {
    // Dropping the selection and the scroll makes the idle field show its start, as textOriginX
    // expects when not editing.
    m_edit.collapseSelection();
    m_scroll = 0;
    refreshSideViews();
    QPointer<TextField> self(this);
    if (delegate()) {
        delegate()->textFieldDidEndEditing(this);
    }
    if (self) {
        sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    }
}

bool TextField::replaceRange(int start, int length, QString replacement) {
    const int size = int(m_edit.text().size());
    // Requests are clamped before the delegate sees them. For example, start 8 and length 5 on 6
    // units become start 6 and length 0.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    QPointer<TextField> self(this);
    if (delegate() && !delegate()->textFieldShouldChangeCharactersInRangeReplacementString(
                          this, TextRange{start, length}, replacement)) {
        return false;
    }
    if (!self) {
        return false;
    }
    // The delegate may have changed the text while it was asked; the model clamps again.
    m_edit.replace(start, length, replacement);
    scrollCursorIntoView();
    update();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

void TextField::moveCursor(int to, bool extend) {
    m_edit.moveCursor(to, extend);
    scrollCursorIntoView();
    update();
}

// A refusal from textFieldShouldClear leaves everything as it was. EditingChanged is sent only if
// there was text, and a field that was not editing then becomes first responder.
void TextField::clearPressed() {
    QPointer<TextField> self(this);
    if (delegate() && !delegate()->textFieldShouldClear(this)) {
        return;
    }
    if (!self) {
        return;
    }
    const bool changed = !m_edit.text().isEmpty();
    m_edit.setText({});
    m_scroll = 0;
    update();
    if (changed) {
        sendActionsForControlEvents(ControlEvent::EditingChanged);
    }
    // self is checked again because the actions sent above may have destroyed the field.
    if (self && !isEditing()) {
        becomeFirstResponder();
    }
}

void TextField::touchesEnded(const TouchList& touches) {
    // Tracking is read before the base call, so it still describes the touch that is ending.
    const bool tracked = isTracking();
    const QPointF at = touches.isEmpty() ? QPointF() : touches.first().locationInView(this);
    QPointer<TextField> self(this);
    Control::touchesEnded(touches);
    if (!self || !tracked || !isEnabled() || !bounds().contains(at)) {
        return;
    }
    // The clear button is tested first, so a tap on it never moves the cursor or begins editing
    // through the other branches.
    if (clearButtonShown() && clearButtonRectForBounds(bounds()).contains(at)) {
        clearPressed();
    } else if (!isEditing()) {
        becomeFirstResponder();
    } else {
        moveCursor(positionAt(at.x()), false);
    }
}

void TextField::handleKey(const TextEditKey& key) {
    using Action = TextEditKey::Action;
    // This snapshot of the selection is taken before any change; Insert, Copy, Cut and Paste all
    // use it.
    const TextRange selection = selectedRange();
    const bool selected = selection.length > 0;
    switch (key.action) {
        case Action::None:
            break;
        case Action::Insert:
            replaceRange(selection.location, selection.length, key.text);
            break;
        case Action::Backspace:
        case Action::DeleteForward:
            // An empty range from rangeToDelete changes nothing, and the delegate is not asked.
            if (const TextRange gone = m_edit.rangeToDelete(key.action); gone.length > 0) {
                replaceRange(gone.location, gone.length, {});
            }
            break;
        case Action::Left:
        case Action::Right:
        case Action::Up:
        case Action::Down:
        case Action::LineStart:
        case Action::LineEnd:
            moveCursor(m_edit.cursorAfter(key.action, key.extendSelection), key.extendSelection);
            break;
        case Action::SelectAll:
            m_edit.selectAll();
            scrollCursorIntoView();
            update();
            break;
        case Action::Copy:
            // A secure field never hands its text out.
            if (selected && !m_secure) {
                QGuiApplication::clipboard()->setText(
                    m_edit.text().mid(selection.location, selection.length));
            }
            break;
        case Action::Cut:
            if (selected && !m_secure) {
                const QString cut = m_edit.text().mid(selection.location, selection.length);
                // The clipboard gets the text only once the delegate has allowed the removal, so a
                // refused Cut leaves both untouched.
                if (replaceRange(selection.location, selection.length, {})) {
                    QGuiApplication::clipboard()->setText(cut);
                }
            }
            break;
        case Action::Paste: {
            const QString pasted =
                TextFieldEditModel::oneLine(QGuiApplication::clipboard()->text());
            if (!pasted.isEmpty()) {
                replaceRange(selection.location, selection.length, pasted);
            }
            break;
        }
        case Action::Return: {
            QPointer<TextField> self(this);
            const bool proceed = !delegate() || delegate()->textFieldShouldReturn(this);
            if (!self || !proceed) {
                break;
            }
            // Listeners are counted before sending. With none, Return sends the event but leaves
            // editing on.
            const bool listened = actionCount(ControlEvent::EditingDidEndOnExit) > 0;
            sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
            if (self && listened) {
                resignFirstResponder();
            }
            break;
        }
    }
}

// Drawing ----------------------------------------------------------------------------------------

void TextField::drawRect(QPainter& painter, const QRectF&) {
    // Paints in order: the background or border, then the clipped text area with the placeholder
    // or selection, the text and the caret, and last the clear button on top.
    const QRectF box = bounds();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A background image replaces the border style entirely.
    if (!m_background.isNull()) {
        drawStretchable(painter, box, m_background);
    } else {
        switch (m_borderStyle) {
            case TextBorderStyle::None:
                break;
            case TextBorderStyle::Line:
                painter.setPen(QPen(QColor(60, 60, 60), 1));
                // The half-point inset puts a 1-point line on whole pixels, so it is drawn sharp.
                painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
                break;
            case TextBorderStyle::Bezel:
                painter.fillRect(box, Qt::white);
                painter.setPen(QPen(QColor(110, 110, 110), 1));
                painter.drawLine(box.topLeft() + QPointF(0, 0.5), box.topRight() + QPointF(0, 0.5));
                painter.setPen(QPen(QColor(170, 170, 170), 1));
                painter.drawRect(box.adjusted(0.5, 1.5, -0.5, -0.5));
                break;
            case TextBorderStyle::RoundedRect:
                painter.setPen(QPen(QColor(150, 150, 150), 1));
                painter.setBrush(Qt::white);
                painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
                break;
        }
    }

    const QRectF area = textRectForBounds(box);
    const QFontMetricsF metrics(m_font);
    const qreal lineHeight = metrics.height();
    // The constructor sets Top alignment, so by default the line starts at the area's top.
    const qreal y = BaselineLayout::lineTop(area, lineHeight, contentVerticalAlignment());
    painter.save();
    // The clip reaches one point past the area so a 2-point caret at either edge is not cut off.
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    painter.setFont(m_font);
    const qreal origin = textOriginX(area);
    const QString& text = m_edit.text();
    auto advanceTo = [&](int position) {
        const QString before =
            m_secure ? QString(QStringView(text).left(position).toUcs4().size(), QChar(kBullet))
                     : text.left(position);
        return metrics.horizontalAdvance(before);
    };
    // The placeholder is laid out by alignment within the area and ignores the origin and the
    // scroll.
    if (text.isEmpty()) {
        if (!m_placeholder.isEmpty()) {
            painter.setPen(kPlaceholderColor);
            const Qt::Alignment horizontal = m_alignment == TextAlignment::Center ? Qt::AlignHCenter
                                             : m_alignment == TextAlignment::Right ? Qt::AlignRight
                                                                                   : Qt::AlignLeft;
            painter.drawText(QRectF(area.left(), y, area.width(), lineHeight),
                             horizontal | Qt::AlignTop | Qt::TextSingleLine, m_placeholder);
        }
    } else {
        const TextRange selection = selectedRange();
        // The selection is painted only while editing and sits behind the text.
        if (isEditing() && selection.length > 0) {
            const qreal from = origin + advanceTo(selection.location);
            const qreal to = origin + advanceTo(selection.end());
            painter.fillRect(QRectF(from, y, to - from, lineHeight), kSelectionColor);
        }
        painter.setPen(m_textColor);
        // drawText takes a baseline, so the line top is moved down by the ascent.
        painter.drawText(QPointF(origin, y + metrics.ascent()), shownText());
    }
    if (isEditing()) {
        // With empty text, textOriginX sees zero width, so the caret sits at the aligned point,
        // for example the area's centre for Center.
        const qreal x = origin + (text.isEmpty() ? 0 : advanceTo(m_edit.cursor()));
        painter.fillRect(QRectF(x - 1, y, 2, lineHeight), kCursorColor);
    }
    painter.restore();

    // This is drawn after the text clip is restored, because the button lies outside the text
    // area.
    if (clearButtonShown()) {
        const QRectF button = clearButtonRectForBounds(box);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(178, 178, 178));
        // The 2-point inset gives the 19-point button a 15-point grey circle.
        painter.drawEllipse(button.adjusted(2, 2, -2, -2));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = button.center();
        painter.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
        painter.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
    }
    painter.restore();
}

}  // namespace platform
