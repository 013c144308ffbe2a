/*
 * Builds and runs a centred alert box. Its title, message, optional text field and button titles
 * are the model. rebuild() recreates the labels and AlertButton children each time one of them
 * changes, repositions the text field and then sets the box's height. show() places the alert over
 * a dimming layer on the key window's root view and pops it in. A tap runs through buttonTapped()
 * and dismissWithClickedButtonIndexAnimated() to a fade-out that ends in finishDismissal().
 * m_visible and m_dismissing make repeated shows, taps and dismissals while one is under way do
 * nothing, and each delegate call is followed by a QPointer check because the delegate may destroy
 * the alert.
 */
#include "platform/AlertView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/AlertButton.h"
#include "platform/Animation.h"
#include "platform/Font.h"
#include "platform/Keyboard.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/TextField.h"
#include "platform/Window.h"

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

// A given cancel title always takes index 0, and the other titles follow it. rebuild() sets the
// box's height from its content.
AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                     QObject* parent)
    : View(QRectF(0, 0, kWidth, 100), parent), m_title(title), m_message(message) {
    m_delegate.reset(delegate);
    if (!cancelButtonTitle.isEmpty()) {
        m_buttonTitles.append(cancelButtonTitle);
        m_cancelIndex = 0;
    }
    m_buttonTitles.append(otherButtonTitles);
    rebuild();
}

// An alert destroyed while shown takes its dimming layer off the screen with it.
AlertView::~AlertView() {
    if (m_dim) {
        m_dim->removeFromSuperview();
        m_dim->deleteLater();
    }
    removeFromSuperview();
}

void AlertView::setTitle(const QString& title) {
    m_title = title;
    rebuild();
}

void AlertView::setMessage(const QString& message) {
    m_message = message;
    rebuild();
}

int AlertView::addButtonWithTitle(const QString& title) {
    m_buttonTitles.append(title);
    rebuild();
    return int(m_buttonTitles.size()) - 1;
}

// -1 means no cancel button. Values outside -1 to count-1 are logged and ignored.
void AlertView::setCancelButtonIndex(int index) {
    if (index < -1 || index >= m_buttonTitles.size()) {
        log(QStringLiteral("AlertView: cancel button index %1 is out of range").arg(index));
        return;
    }
    m_cancelIndex = index;
    rebuild();
}

// With cancel 0 and three buttons, this gives 1. With only a cancel button, it gives -1.
int AlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex) {
            return i;
        }
    }
    return -1;
}

// Both text styles share one text field, created on first need, and only secure entry changes
// between them. Default deletes the field; the QPointer then reads null, so rebuild() and
// restingCenter() treat the alert as having no field.
void AlertView::setAlertViewStyle(Style style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    if (style == Style::Default) {
        if (m_textField) {
            m_textField->removeFromSuperview();
            delete m_textField.data();
        }
    } else {
        if (!m_textField) {
            // The field is not added to m_parts, so rebuild() moves it but never deletes it, and
            // its text survives relayouts.
            m_textField = new TextField(QRectF(), this);
            m_textField->setBorderStyle(TextBorderStyle::Line);
            m_textField->setBackgroundColor(Qt::white);
            m_textField->setFont(Font::systemFontOfSize(kMessageFontSize));
            addSubview(m_textField);
        }
        m_textField->setSecureTextEntry(style == Style::SecureTextInput);
    }
    rebuild();
}

// Only index 0 exists, and only while a text style is set.
TextField* AlertView::textFieldAtIndex(int index) const {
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
    // The alert is centred in the band between the status bar and the keyboard's top, but pushed
    // down so its top never rises above the status bar. For example, with a status bar of 20, a
    // keyboard top of 264 and a height of 180: y = max(20 + 90, (20 + 264) / 2) = max(110, 142) =
    // 142.
    const qreal y = std::max(top + bounds().height() / 2, (top + bottom) / 2);
    return QPointF(screen.center().x(), y);
}

void AlertView::rebuild() {
    for (const QPointer<View>& part : std::as_const(m_parts)) {
        if (part) {
            part->removeFromSuperview();
            part->deleteLater();
        }
    }
    m_parts.clear();

    // Labels and the text field span the box less the inset on each side. Each label's height
    // comes from sizeThatFits at that width, and y then moves past it plus kTextGap.
    const qreal textWidth = kWidth - 2 * kTextInset;
    qreal y = kTopMargin;
    auto addLabel = [&](const QString& text, const QFont& font) {
        auto* label = new Label(QRectF(), this);
        label->setBackgroundColor(QColor());
        label->setFont(font);
        label->setTextColor(Qt::white);
        label->setShadowColor(QColor(0, 0, 0, 130));
        label->setShadowOffset(QPointF(0, -1));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setText(text);
        const qreal height = label->sizeThatFits(QSizeF(textWidth, 0)).height();
        label->setFrame(QRectF(kTextInset, y, textWidth, height));
        addSubview(label);
        m_parts.append(label);
        y += height + kTextGap;
    };
    if (!m_title.isEmpty()) {
        addLabel(m_title, Font::boldSystemFontOfSize(kTitleFontSize));
    }
    if (!m_message.isEmpty()) {
        addLabel(m_message, Font::systemFontOfSize(kMessageFontSize));
    }
    if (m_textField) {
        m_textField->setFrame(QRectF(kTextInset, y, textWidth, kTextFieldHeight));
        y += kTextFieldHeight + kTextGap;
    }
    // Half a gap more separates the text from the buttons.
    y += kTextGap / 2;

    auto addButton = [&](int index, const QRectF& frame) {
        const auto look =
            index == m_cancelIndex ? AlertButton::Look::AlertCancel : AlertButton::Look::Alert;
        auto* button = new AlertButton(m_buttonTitles[index], index, look, this);
        button->setFrame(frame);
        button->addTarget(
            this, [this, index] { buttonTapped(index); }, ControlEvent::TouchUpInside);
        addSubview(button);
        m_parts.append(button);
    };
    const int count = int(m_buttonTitles.size());
    // Exactly two buttons sit side by side. The cancel button goes left when it is index 1.
    // Otherwise index 0 goes left, which covers both a cancel at 0 and no cancel at all.
    if (count == 2) {
        // Side by side, the cancel button on the left.
        const int left = m_cancelIndex == 1 ? 1 : 0;
        const qreal width = (kWidth - 2 * kButtonInset - kButtonGap) / 2;
        addButton(left, QRectF(kButtonInset, y, width, kButtonHeight));
        addButton(1 - left, QRectF(kButtonInset + width + kButtonGap, y, width, kButtonHeight));
        y += kButtonHeight + kButtonGap;
    } else {
        // Any other count stacks full-width buttons with the cancel button moved last. With no
        // buttons, nothing is added.
        QList<int> order;
        for (int i = 0; i < count; ++i) {
            if (i != m_cancelIndex) {
                order.append(i);
            }
        }
        if (m_cancelIndex >= 0) {
            order.append(m_cancelIndex);
        }
        for (int i = 0; i < order.size(); ++i) {
            if (order[i] == m_cancelIndex && i > 0) {
                y += kCancelSeparation;
            }
            addButton(order[i], QRectF(kButtonInset, y, kWidth - 2 * kButtonInset, kButtonHeight));
            y += kButtonHeight + kButtonGap;
        }
    }
    // The last button's trailing gap becomes the bottom margin, and the gap is taken off even with
    // no buttons. The height never falls below two corner radii, so the rounded outline always
    // fits.
    y += kBottomMargin - kButtonGap;
    setBounds(QRectF(0, 0, kWidth, std::max(y, 2 * kCornerRadius)));
}

void AlertView::show() {
    if (m_visible) {
        return;
    }
    // Alerts always use the key window. Without one, the call is logged and nothing changes.
    Window* window = Window::keyWindow();
    if (!window) {
        log(QStringLiteral("AlertView: no key window to show \"%1\" in").arg(m_title));
        return;
    }
    // willPresent may destroy the alert, so self is checked before anything else is touched.
    QPointer<AlertView> self(this);
    if (m_delegate) {
        m_delegate->willPresentAlertView(this);
        if (!self) {
            return;
        }
    }
    View* root = window->windowView();
    auto* dim = new View(window->screenBounds());
    dim->setBackgroundColor(QColor(0, 0, 0, 110));
    root->addSubview(dim);
    m_dim = dim;
    // A parentless alert lives with its dimming layer and goes with it.
    if (!QObject::parent()) {
        m_releaseWhenDismissed = true;
    }
    if (m_releaseWhenDismissed) {
        setParent(dim);
    }
    root->addSubview(this);
    m_visible = true;
    m_dismissing = false;
    // When a text field exists, restingCenter() places the alert above the keyboard's shown frame,
    // before the field takes focus.
    setCenter(restingCenter());
    if (m_textField) {
        m_textField->becomeFirstResponder();
    }

    // It pops in: from slightly larger and transparent to its place.
    setViewTransform(QTransform::fromScale(1.1, 1.1));
    setAlpha(0);
    dim->setAlpha(0);
    QPointer<View> dimGuard(dim);
    Animation::animate(
        kShowSeconds,
        [this, dimGuard] {
            setViewTransform(QTransform());
            setAlpha(1);
            if (dimGuard) {
                dimGuard->setAlpha(1);
            }
        },
        [self](bool) {
            // didPresent is skipped when a dismissal began or finished during the pop-in.
            if (self && self->m_visible && !self->m_dismissing && self->m_delegate) {
                self->m_delegate->didPresentAlertView(self.data());
            }
        },
        Animation::Curve::EaseOut);
}

void AlertView::buttonTapped(int index) {
    if (!m_visible || m_dismissing) {
        return;
    }
    QPointer<AlertView> self(this);
    if (m_delegate) {
        m_delegate->alertViewClickedButtonAtIndex(this, index);
        if (!self) {
            return;
        }
    }
    dismissWithClickedButtonIndexAnimated(index, true);
}

void AlertView::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated) {
    if (!m_visible || m_dismissing) {
        return;
    }
    // This is set before the delegate call, so a tap or a second dismiss during willDismiss does
    // nothing.
    m_dismissing = true;
    QPointer<AlertView> self(this);
    if (m_textField && m_textField->isFirstResponder()) {
        m_textField->resignFocus(true);
    }
    if (m_delegate) {
        m_delegate->alertViewWillDismissWithButtonIndex(this, buttonIndex);
        if (!self) {
            return;
        }
    }
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    // Only opacity animates, for the alert and its layer, and no curve is passed.
    QPointer<View> dim = m_dim;
    Animation::animate(
        kDismissSeconds,
        [this, dim] {
            setAlpha(0);
            if (dim) {
                dim->setAlpha(0);
            }
        },
        [self, buttonIndex](bool) {
            if (self) {
                self->finishDismissal(buttonIndex);
            }
        });
}

void AlertView::finishDismissal(int buttonIndex) {
    removeFromSuperview();
    // m_dim is cleared and the state is reset before didDismiss, so the delegate may show the
    // alert again with a new dimming layer.
    View* dim = m_dim.data();
    m_dim = nullptr;
    if (dim) {
        dim->removeFromSuperview();
    }
    m_visible = false;
    m_dismissing = false;
    // Restores the opacity that the fade-out removed.
    setAlpha(1);
    if (m_delegate) {
        m_delegate->alertViewDidDismissWithButtonIndex(this, buttonIndex);
    }
    // Deleting the layer later takes a parentless alert along (unless it was shown again).
    if (dim) {
        dim->deleteLater();
    }
}

void AlertView::drawRect(QPainter& painter, const QRectF& rect) {
    // save and restore keep the antialiasing, pen, brush and clip from reaching later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 inset keeps the 2-pixel outline, which straddles the path, inside rect.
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
    // The ellipse is 1.5 box widths wide and centred on the box. It starts 60 above the box and
    // reaches 40 below its top, so once clipped to the box only its lower arc shows.
    gloss.addEllipse(
        QRectF(box.left() - box.width() * 0.25, box.top() - 60, box.width() * 1.5, 100));
    painter.setClipPath(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 38));
    painter.drawPath(gloss);
    painter.restore();
}

}  // namespace platform
