/*
 * Builds the four-digit pad: a title bar whose Cancel reports to the delegate, four display-only
 * boxes, an invisible text field that holds the real entry, and eleven drawn keys. Each tap on a
 * drawn key becomes a key press sent through the scene to the invisible field, so taps and the
 * desktop keyboard follow one path. The field's delegate filter admits only digits. After each
 * accepted change, entryChanged trims the entry to four, copies one character into each box and
 * reports a complete entry. Focus returns to the invisible field when the pad gains a superview or
 * window, is cleared, or a key is tapped.
 */
#include "shell/lock/PasswordInputView.h"

#include <algorithm>
#include <utility>

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// The pad's layout.
constexpr QRectF kPadFrame(0, 0, 320, 480);
// The bar spans the pad's full width at its top; setBarHidden shifts the code boxes by this same
// height.
constexpr QRectF kBarFrame(0, 0, 320, PasswordInputView::kBarHeight);
// Left edges of the four 54-wide boxes, 70 apart: 28 + 54 leaves a 16-point gap before 98, and the
// last box ends at 292, which keeps a 28-point margin on each side of the 320-wide pad.
constexpr qreal kCodeX[PasswordInputView::kCodeLength] = {28, 98, 168, 238};
constexpr qreal kCodeY = 105;
constexpr QSizeF kCodeSize(54, 50);
constexpr qreal kCodeFontSize = 32;
// Placed under the boxes; it is drawn at alpha 0, so its own text never shows.
constexpr QRectF kHiddenFieldFrame(111, 200, 97, 50);
constexpr qreal kHiddenFieldFontSize = 22;

// The drawn number pad lies where the phone's keyboard would, at the pad's bottom: 4 rows of 3.
constexpr QSizeF kKeypadSize(320, 216);
// Eleven keys fill twelve cells, so the bottom row's left cell stays empty and is drawn as a
// darker blank.
constexpr int kKeypadColumns = 3;
constexpr int kKeypadRows = 4;
constexpr qreal kKeyFontSize = 26;

// The platform's grouped-table background: fine vertical pinstripes.
const QColor kStripeBase(0xc5, 0xcc, 0xd4);
const QColor kStripeLine(0xcb, 0xd2, 0xd8);
constexpr qreal kStripePeriod = 7;
constexpr qreal kStripeWidth = 3;

// Anchored to the bottom of the current bounds, so a shorter pad carries the keypad up with it: at
// height 480 the keypad starts at y 264.
QRectF keypadFrame(const QRectF& bounds) {
    return QRectF(QPointF(0, bounds.height() - kKeypadSize.height()), kKeypadSize);
}

// Cells divide the keypad evenly: at 320 x 216 each key is about 106.7 wide and 54 tall, and row
// 3, column 2 starts at x 213.3, y 162 within the keypad.
QRectF keyRect(const QRectF& keypad, int row, int column) {
    const qreal width = keypad.width() / kKeypadColumns;
    const qreal height = keypad.height() / kKeypadRows;
    return QRectF(keypad.x() + column * width, keypad.y() + row * height, width, height);
}

// Where the key at `index` of keypadButtons() sits: 1 to 9 in three rows, then 0 and delete.
std::pair<int, int> keyPlace(int index) {
    // Indexes 0 to 8 fill rows 0 to 2 left to right (index 4, digit 5, lands at row 1, column 1).
    // Index 9 (digit 0) goes to row 3, column 1 and index 10 (delete) to row 3, column 2, leaving
    // row 3, column 0 empty.
    return index < 9 ? std::pair{index / kKeypadColumns, index % kKeypadColumns}
                     : std::pair{kKeypadRows - 1, index - 8};
}

// A key's pressed look: a translucent blue wash over the drawn face.
QImage pressedKeyImage() {
    // A single pixel of one colour; alpha 170 of 255 keeps the drawn key face partly visible
    // beneath it.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x3b, 0x7d, 0xdd, 170));
    return image;
}

// The delete key's glyph: a left-pointing tag with a cross.
QImage deleteGlyph() {
    const QSize size(32, 22);
    // Twice the logical size at device pixel ratio 2, so the 32 x 22 glyph stays sharp on
    // high-density screens while the painting below uses logical coordinates.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    // The tag's point sits at the left middle (1, 11), its body runs from x 10 to 30 between y 2
    // and 20, and the cross is drawn inside the body.
    tag.moveTo(1, 11);
    tag.lineTo(10, 2);
    tag.lineTo(30, 2);
    tag.lineTo(30, 20);
    tag.lineTo(10, 20);
    tag.closeSubpath();
    painter.setPen(QPen(QColor(0x2b, 0x30, 0x38), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tag);
    painter.drawLine(QPointF(15, 7), QPointF(24, 15));
    painter.drawLine(QPointF(24, 7), QPointF(15, 15));
    return image;
}

}  // namespace

PasswordInputView::PasswordInputView(QObject* parent) : View(kPadFrame, parent) {
    setBackgroundColor(kStripeBase);
    // A screen shorter than the pad (under the status bar) keeps the number pad in sight.
    setAutoresizingMask(FlexibleHeight);

    m_navigationBar = new NavigationBar(kBarFrame);
    m_navigationItem = new NavigationItem(localizedString(QStringLiteral("Enter Password")), this);
    auto* cancel = new BarButtonItem(localizedString(QStringLiteral("Cancel")),
                                     BarButtonItem::Style::Bordered, m_navigationItem);
    // The delegate is looked up at tap time, so one set after construction is the one told; with
    // none, Cancel does nothing.
    cancel->setTargetAction(this, [this] {
        if (auto* delegate = m_delegate.get()) {
            delegate->canceledInput();
        }
    });
    m_navigationItem->setLeftBarButtonItem(cancel);
    // Pushed without animation, so the bar shows its title and Cancel from the first frame.
    m_navigationBar->pushNavigationItemAnimated(m_navigationItem, false);
    addSubview(m_navigationBar);

    // Boxes and the invisible field are added before the keys, which therefore come later in the
    // subview order.
    buildCodeBoxes();
    buildKeypad();
}

void PasswordInputView::initWithTitle(const QString& title) {
    m_navigationItem->setTitle(title);
}

QString PasswordInputView::title() const {
    return m_navigationItem->title();
}

void PasswordInputView::buildCodeBoxes() {
    for (int i = 0; i < kCodeLength; ++i) {
        auto* box = new TextField(QRectF(QPointF(kCodeX[i], kCodeY), kCodeSize));
        box->setBorderStyle(TextBorderStyle::Bezel);
        box->setTextAlignment(TextAlignment::Center);
        box->setFont(Font::boldSystemFontOfSize(kCodeFontSize));
        // Secure entry shows each copied digit as a dot.
        box->setSecureTextEntry(true);
        box->setBackgroundColor(Qt::white);
        // Display only: touches never focus a box, so the invisible field keeps the keys.
        box->setUserInteractionEnabled(false);
        addSubview(box);
        m_codes[i] = box;
    }

    m_hiddenTextfield = new TextField(kHiddenFieldFrame);
    m_hiddenTextfield->setTextAlignment(TextAlignment::Center);
    m_hiddenTextfield->setFont(Font::boldSystemFontOfSize(kHiddenFieldFontSize));
    m_hiddenTextfield->setKeyboardType(KeyboardType::NumberPad);
    // As the field's delegate, this view filters every edit; EditingChanged then runs entryChanged
    // after each accepted change.
    m_hiddenTextfield->setDelegate(this);
    m_hiddenTextfield->addTarget(
        this, [this] { entryChanged(); }, ControlEvent::EditingChanged);
    // Out of sight rather than hidden: a hidden item cannot hold the scene's key focus, and the
    // desktop keys must still reach this field.
    m_hiddenTextfield->setAlpha(0);
    // Touches are ignored as well, so the field gets focus only through focusEntry.
    m_hiddenTextfield->setUserInteractionEnabled(false);
    addSubview(m_hiddenTextfield);
}

void PasswordInputView::buildKeypad() {
    // One pressed image is shared by all eleven keys.
    const QImage pressed = pressedKeyImage();
    for (int index = 0; index < 11; ++index) {
        auto* key = new Button();
        key->setBackgroundImageForState(pressed, ControlState::Highlighted);
        key->setAdjustsImageWhenHighlighted(false);
        if (index == 10) {
            key->setImageForState(deleteGlyph(), ControlState::Normal);
            key->addTarget(
                this, [this] { sendKey(Qt::Key_Backspace, QString()); },
                ControlEvent::TouchUpInside);
        } else {
            // Index 9 wraps to digit 0: (9 + 1) % 10.
            const int digit = (index + 1) % 10;
            const QString title = QString::number(digit);
            key->setTitleForState(title, ControlState::Normal);
            key->setTitleColorForState(QColor(0x1c, 0x1f, 0x24), ControlState::Normal);
            key->setTitleColorForState(Qt::white, ControlState::Highlighted);
            key->titleLabel()->setFont(Font::boldSystemFontOfSize(kKeyFontSize));
            // Qt::Key_0 + digit is the matching digit key code, and the title goes along as the
            // event's text.
            key->addTarget(
                this, [this, digit, title] { sendKey(Qt::Key_0 + digit, title); },
                ControlEvent::TouchUpInside);
        }
        addSubview(key);
        m_keys.append(key);
    }
    // Places the keys once now, before any later layout pass.
    layoutSubviews();
}

void PasswordInputView::layoutSubviews() {
    // Keys follow the keypad frame taken from the current bounds, so a resized pad places them
    // again at its bottom.
    const QRectF keypad = keypadFrame(bounds());
    for (int index = 0; index < m_keys.size(); ++index) {
        const auto [row, column] = keyPlace(index);
        m_keys[index]->setFrame(keyRect(keypad, row, column));
    }
}

void PasswordInputView::clear() {
    // The field is emptied first and the boxes after, leaving both in step; focusEntry then
    // returns focus if the pad is on screen.
    m_hiddenTextfield->setText(QString());
    showEntry(QString());
    focusEntry();
}

BarStyle PasswordInputView::barStyle() const {
    return m_navigationBar->barStyle();
}

void PasswordInputView::setBarStyle(BarStyle style) {
    m_navigationBar->setBarStyle(style);
}

bool PasswordInputView::barHidden() const {
    return m_barHidden;
}

void PasswordInputView::setBarHidden(bool hidden) {
    // Setting the same value again returns here; otherwise the boxes would shift twice.
    if (hidden == m_barHidden) {
        return;
    }
    m_barHidden = hidden;
    m_navigationBar->setHidden(hidden);
    // Only the code boxes move, by 44 points; the invisible field and the keys stay where they
    // are.
    const qreal shift = hidden ? -kBarHeight : kBarHeight;
    for (TextField* box : m_codes) {
        box->setCenter(box->center() + QPointF(0, shift));
    }
}

void PasswordInputView::didMoveToSuperview() {
    // Focus needs both a superview and a window, and either may arrive last, so both hooks try.
    focusEntry();
}

void PasswordInputView::didMoveToWindow() {
    focusEntry();
}

void PasswordInputView::focusEntry() {
    // Skipped while the pad is detached or the field already has focus, so repeated calls make no
    // second becomeFirstResponder.
    if (superview() && window() && !m_hiddenTextfield->isFirstResponder()) {
        m_hiddenTextfield->becomeFirstResponder();
    }
}

bool PasswordInputView::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField* textField, TextRange range, const QString& string) {
    Q_UNUSED(textField);
    // all_of over an empty replacement is true, which is how deletions pass; a paste of "12a"
    // fails on 'a' and is refused as a whole.
    Q_UNUSED(range);
    // Deleting is always allowed; anything typed or pasted must be digits only.
    return std::all_of(string.cbegin(), string.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void PasswordInputView::entryChanged() {
    const QString text = m_hiddenTextfield->text();
    // Example: a fifth digit typed after "1234" gives "12345", which is cut back to "1234", and
    // the boxes keep showing the first four.
    if (text.size() > kCodeLength) {
        // The fifth digit never counts: cut back to four without reporting again.
        const QString kept = text.left(kCodeLength);
        m_hiddenTextfield->setText(kept);
        showEntry(kept);
        return;
    }
    showEntry(text);
    // Reported each time the entry reaches exactly four, so deleting one digit and typing another
    // reports again.
    if (text.size() == kCodeLength) {
        if (auto* delegate = m_delegate.get()) {
            delegate->passwordInputed(text);
        }
    }
}

void PasswordInputView::showEntry(const QString& text) {
    for (int i = 0; i < kCodeLength; ++i) {
        // Boxes past the entry's length are emptied: "12" fills the first two and blanks the last
        // two.
        m_codes[i]->setText(i < text.size() ? QString(text.at(i)) : QString());
    }
}

void PasswordInputView::sendKey(int key, const QString& text) {
    // Focusing first lets a tap work even after focus has moved away; the press is dropped when
    // the field is still not editing or has no scene.
    focusEntry();
    if (!m_hiddenTextfield->isEditing() || !m_hiddenTextfield->scene()) {
        return;
    }
    // Only a press is sent, with no release; Backspace carries empty text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    m_hiddenTextfield->scene()->sendEvent(m_hiddenTextfield, &press);
}

void PasswordInputView::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    painter.save();
    // Pinstripes above the keypad.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kStripeLine);
    const QRectF keypad = keypadFrame(bounds());
    // Stripes 3 points wide, every 7 points from x 0 across the width, stop at the keypad's top.
    for (qreal x = 0; x < bounds().width(); x += kStripePeriod) {
        painter.drawRect(QRectF(x, 0, kStripeWidth, keypad.top()));
    }

    // The number pad's face: light keys with a soft top-down shade, hairline gaps between them.
    painter.fillRect(keypad, QColor(0x6d, 0x74, 0x7e));
    for (int row = 0; row < kKeypadRows; ++row) {
        for (int column = 0; column < kKeypadColumns; ++column) {
            // Keys outside column 0 are inset half a point on the left; every key is inset half a
            // point on the right and one point at the top.
            const QRectF key = keyRect(keypad, row, column).adjusted(column ? 0.5 : 0, 1, -0.5, 0);
            // The bottom row's outer cells, the empty one and the one holding delete, get the
            // darker shade.
            const bool blank = row == kKeypadRows - 1 && column != 1;
            QLinearGradient shade(key.topLeft(), key.bottomLeft());
            shade.setColorAt(0, blank ? QColor(0xb4, 0xba, 0xc3) : QColor(0xfd, 0xfd, 0xfe));
            shade.setColorAt(1, blank ? QColor(0x98, 0x9f, 0xaa) : QColor(0xdb, 0xde, 0xe3));
            painter.fillRect(key, shade);
        }
    }
    painter.restore();
}
