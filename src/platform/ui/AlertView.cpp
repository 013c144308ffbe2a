/*
 * Builds, places, shows and draws an alert box on top of ButtonBoxView. rebuild stacks the title,
 * the message, an optional text field and the buttons from the top, then sets the bounds height
 * from the total. restingCenter puts the box at screen centre, or above the keyboard when there is
 * a text field. show presents the box in the key window and pops it in, and dismissal fades it
 * out. Each step is passed on to the delegate, and the text field loses focus before will-dismiss.
 * setMessage and setAlertViewStyle rebuild, so the height follows the content.
 */
#include "platform/ui/AlertView.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

constexpr qreal kTextInset = 12;
constexpr qreal kTopMargin = 16;
constexpr qreal kTextGap = 8;
constexpr qreal kButtonInset = 11;
constexpr qreal kButtonGap = 8;
constexpr qreal kCancelSeparation = 4;  // extra room above a stacked cancel button
constexpr qreal kBottomMargin = 15;
constexpr qreal kTitleFontSize = 18;
constexpr qreal kMessageFontSize = 16;
constexpr qreal kCornerRadius = 10;
constexpr qreal kTextFieldHeight = 31;

}  // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                     QObject* parent)
    : ButtonBoxView(QRectF(0, 0, kWidth, 100), title, parent), m_message(message) {
    m_delegate.reset(delegate);
    if (cancelButtonTitle.isEmpty()) {
        setButtonTitles(otherButtonTitles, -1);
    } else {
        // The cancel title takes index 0 when given and the others follow: "Cancel" with "OK"
        // gives Cancel 0 and OK 1. Without a cancel title, "OK" is 0 and the cancel index is -1.
        setButtonTitles(QStringList{cancelButtonTitle} + otherButtonTitles, 0);
    }
    rebuild();
}

void AlertView::setMessage(const QString& message) {
    m_message = message;
    rebuild();
}

void AlertView::setAlertViewStyle(Style style) {
    // An unchanged style returns at once, so the field is neither remade nor laid out again.
    if (style == m_style) {
        return;
    }
    m_style = style;
    if (style == Style::Default) {
        if (m_textField) {
            m_textField->removeFromSuperview();
            // The field is taken out of its superview and deleted, and the rebuild below lays out
            // without it.
            delete m_textField.data();
        }
    } else {
        if (!m_textField) {
            // The field is made only once and is reused between input styles; only its
            // secure-entry flag changes.
            m_textField = new TextField(QRectF(), this);
            m_textField->setBorderStyle(TextBorderStyle::Line);
            m_textField->setBackgroundColor(Qt::white);
            m_textField->setFont(Font::systemFontOfSize(kMessageFontSize));
            addSubview(m_textField);
        }
        // Any non-default style other than SecureTextInput shows plain text.
        m_textField->setSecureTextEntry(style == Style::SecureTextInput);
    }
    rebuild();
}

TextField* AlertView::textFieldAtIndex(int index) const {
    // Only index 0 can hold a field; any other index, or an alert without a field, gives null.
    return index == 0 ? m_textField.data() : nullptr;
}

QPointF AlertView::restingCenter() const {
    const QRectF screen(0, 0, Window::kScreenWidth, Window::kScreenHeight);
    if (!m_textField) {
        return screen.center();
    }
    // Above the keyboard, below the status bar.
    const qreal top = Window::kStatusBarHeight;
    const qreal bottom = Keyboard::shownFrame().top();
    // The box sits midway between the status bar and the keyboard's top, but never so high that
    // its top passes above the status bar. Say the status bar ends at 20, the keyboard starts at
    // 264 and the box is 300 high: max(170, 142) puts the centre at 170.
    const qreal y = std::max(top + bounds().height() / 2, (top + bottom) / 2);
    return QPointF(screen.center().x(), y);
}

void AlertView::rebuild() {
    clearParts();
    const qreal textWidth = kWidth - 2 * kTextInset;
    qreal y = kTopMargin;
    auto addText = [&](const QString& text, const QFont& font) {
        const qreal height = addLabel(text, font, Qt::white, QColor(0, 0, 0, 130),
                                      QPointF(kTextInset, y), textWidth);
        y += height + kTextGap;
    };
    if (!title().isEmpty()) {
        addText(title(), Font::boldSystemFontOfSize(kTitleFontSize));
    }
    if (!m_message.isEmpty()) {
        addText(m_message, Font::systemFontOfSize(kMessageFontSize));
    }
    if (m_textField) {
        m_textField->setFrame(QRectF(kTextInset, y, textWidth, kTextFieldHeight));
        y += kTextFieldHeight + kTextGap;
    }
    // Half a gap more separates the text from the buttons.
    y += kTextGap / 2;

    const int cancel = cancelButtonIndex();
    auto look = [cancel](int index) {
        return index == cancel ? AlertButton::Look::AlertCancel : AlertButton::Look::Alert;
    };
    if (numberOfButtons() == 2) {
        // Side by side, the cancel button on the left.
        const int left = cancel == 1 ? 1 : 0;
        // With a cancel button at index 1, it goes on the left; otherwise index 0 does. Each
        // button takes half of the width left after the two 11-point insets and the one 8-point
        // gap.
        const qreal width = (kWidth - 2 * kButtonInset - kButtonGap) / 2;
        addButton(left, look(left), QRectF(kButtonInset, y, width, kButtonHeight));
        addButton(1 - left, look(1 - left),
                  QRectF(kButtonInset + width + kButtonGap, y, width, kButtonHeight));
        y += kButtonHeight + kButtonGap;
    } else {
        const QList<int> order = stackOrder();
        for (int i = 0; i < order.size(); ++i) {
            // A cancel button that is not first in the stack gets 4 extra above it.
            if (order[i] == cancel && i > 0) {
                y += kCancelSeparation;
            }
            addButton(order[i], look(order[i]),
                      QRectF(kButtonInset, y, kWidth - 2 * kButtonInset, kButtonHeight));
            y += kButtonHeight + kButtonGap;
        }
    }
    // The last trailing gap is swapped for the bottom margin.
    y += kBottomMargin - kButtonGap;
    // The height is at least twice the corner radius, 20, so the rounded shape fits.
    setBounds(QRectF(0, 0, kWidth, std::max(y, 2 * kCornerRadius)));
}

void AlertView::show() {
    if (isVisible()) {
        return;
    }
    // Unlike the action sheet, an alert always goes to the key window.
    Window* window = Window::keyWindow();
    if (!window) {
        log(QStringLiteral("AlertView: no key window to show \"%1\" in").arg(title()));
        return;
    }
    if (!present(window, QColor(0, 0, 0, 110))) {
        return;
    }
    setCenter(restingCenter());
    if (m_textField) {
        m_textField->becomeFirstResponder();
    }
    // It pops in: from slightly larger and transparent to its place.
    setViewTransform(QTransform::fromScale(1.1, 1.1));
    setAlpha(0);
    animateIn({kShowSeconds, Animation::Curve::EaseOut, [this] {
                   setViewTransform(QTransform());
                   setAlpha(1);
               }});
}

ButtonBoxView::Motion AlertView::dismissal() {
    // Only fades; the box stays where it is.
    return {kDismissSeconds, Animation::Curve::EaseInOut, [this] { setAlpha(0); }};
}

void AlertView::willPresent() {
    if (m_delegate) {
        m_delegate->willPresentAlertView(this);
    }
}

void AlertView::didPresent() {
    if (m_delegate) {
        m_delegate->didPresentAlertView(this);
    }
}

void AlertView::clickedButton(int buttonIndex) {
    if (m_delegate) {
        m_delegate->alertViewClickedButtonAtIndex(this, buttonIndex);
    }
}

void AlertView::willDismiss(int buttonIndex) {
    if (m_textField && m_textField->isFirstResponder()) {
        // Focus is given up before the delegate hears will-dismiss.
        m_textField->resignFocus(true);
    }
    if (m_delegate) {
        m_delegate->alertViewWillDismissWithButtonIndex(this, buttonIndex);
    }
}

void AlertView::didDismiss(int buttonIndex) {
    // Undoes the dismissal's fade so the view is not left transparent; show sets alpha 0 again
    // before its pop-in.
    setAlpha(1);
    if (m_delegate) {
        m_delegate->alertViewDidDismissWithButtonIndex(this, buttonIndex);
    }
}

bool AlertView::keyLayerKeyPressed(const QKeyEvent& event) {
    int pressed = -1;
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return presses the first other button, or the cancel button when there is no other;
            // Escape presses only the cancel button.
            pressed = firstOtherButtonIndex() >= 0 ? firstOtherButtonIndex() : cancelButtonIndex();
            break;
        case Qt::Key_Escape:
            pressed = cancelButtonIndex();
            break;
        default:
            return false;
    }
    // When no button matches, the key is still consumed and nothing happens.
    if (pressed >= 0) {
        buttonTapped(pressed);
    }
    return true;
}

void AlertView::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The box is inset by 1.5 so the two-wide outline lies inside rect.
    const QRectF box = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(40, 60, 110, 235));
    fill.setColorAt(1, QColor(6, 20, 60, 235));
    painter.setPen(QPen(QColor(255, 255, 255, 230), 2));
    painter.setBrush(fill);
    painter.drawPath(shape);
    // The glossy arc over the top of the box.
    QPainterPath gloss;
    // The ellipse runs from 60 above the box's top to 40 below it and reaches a quarter width past
    // each side. Clipped to the box, only its lower arc shows, over the top 40 points.
    gloss.addEllipse(
        QRectF(box.left() - box.width() * 0.25, box.top() - 60, box.width() * 1.5, 100));
    painter.setClipPath(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 38));
    painter.drawPath(gloss);
    painter.restore();
}

}  // namespace platform
