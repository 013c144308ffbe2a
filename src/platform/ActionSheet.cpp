/*
 * Builds and runs a button sheet that slides up from the bottom of a view. The button titles and
 * the cancel and destructive indexes are its model, and rebuild() turns them into a title label
 * and AlertButton children each time one of them changes. showInView() adds a dimming layer and
 * the sheet to the window's root view and slides the sheet up. A tap goes through buttonTapped()
 * to dismissWithClickedButtonIndexAnimated(), which slides the sheet down and ends in
 * finishDismissal(). m_visible and m_dismissing make repeated shows, taps and dismissals during a
 * slide do nothing, and each delegate call is followed by a QPointer check because the delegate
 * may destroy the sheet.
 */
#include "platform/ActionSheet.h"

#include <QLinearGradient>
#include <QPainter>

#include "platform/AlertButton.h"
#include "platform/Animation.h"
#include "platform/Font.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/Window.h"

namespace platform {
namespace {

// This is only the starting width. showInView() gives the sheet the width of the area it covers,
// and buttons stay kButtonWidth wide and centred.
constexpr qreal kDefaultWidth = 320;
constexpr qreal kTopMargin = 16;
constexpr qreal kTitleGap = 12;
constexpr qreal kButtonGap = 8;
constexpr qreal kCancelSeparation = 10;
constexpr qreal kBottomMargin = 16;
constexpr qreal kTitleFontSize = 13;

}  // namespace

// rebuild() at the end replaces the height with the content's height and keeps the bottom edge in
// place.
ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                         const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                         const QStringList& otherButtonTitles, QObject* parent)
    : View(QRectF(0, 0, kDefaultWidth, 100), parent), m_title(title) {
    m_delegate.reset(delegate);
    // Indexes follow append order. A destructive title, others "A" and "B" and a cancel title give
    // indexes 0, 1, 2 and 3.
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = int(m_buttonTitles.size());
        m_buttonTitles.append(destructiveButtonTitle);
    }
    m_buttonTitles.append(otherButtonTitles);
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = int(m_buttonTitles.size());
        m_buttonTitles.append(cancelButtonTitle);
    }
    rebuild();
}

// A sheet destroyed while shown would otherwise leave its dimming layer over the screen.
ActionSheet::~ActionSheet() {
    if (m_dim) {
        m_dim->removeFromSuperview();
        m_dim->deleteLater();
    }
    removeFromSuperview();
}

void ActionSheet::setTitle(const QString& title) {
    m_title = title;
    rebuild();
}

void ActionSheet::setActionSheetStyle(Style style) {
    m_style = style;
    rebuild();
    update();
}

int ActionSheet::addButtonWithTitle(const QString& title) {
    m_buttonTitles.append(title);
    rebuild();
    return int(m_buttonTitles.size()) - 1;
}

// The range is -1 (no cancel button) up to the last index. Any other value is logged and the old
// index is kept. If both indexes name the same button, rebuild() gives it the cancel look.
void ActionSheet::setCancelButtonIndex(int index) {
    if (index < -1 || index >= m_buttonTitles.size()) {
        log(QStringLiteral("ActionSheet: cancel button index %1 is out of range").arg(index));
        return;
    }
    m_cancelIndex = index;
    rebuild();
}

void ActionSheet::setDestructiveButtonIndex(int index) {
    if (index < -1 || index >= m_buttonTitles.size()) {
        log(QStringLiteral("ActionSheet: destructive button index %1 is out of range").arg(index));
        return;
    }
    m_destructiveIndex = index;
    rebuild();
}

// With destructive 0, others 1 and 2 and cancel 3, this gives 1. A sheet with only cancel and
// destructive buttons gives -1.
int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex && i != m_destructiveIndex) {
            return i;
        }
    }
    return -1;
}

bool ActionSheet::isBlack() const {
    return m_style == Style::BlackTranslucent || m_style == Style::BlackOpaque;
}

void ActionSheet::rebuild() {
    // Parts are held by QPointer, so parts already deleted are skipped. Deletion is deferred so
    // that a button whose tap led here is not destroyed while its handler is still running.
    for (const QPointer<View>& part : std::as_const(m_parts)) {
        if (part) {
            part->removeFromSuperview();
            part->deleteLater();
        }
    }
    m_parts.clear();

    // This centres the buttons. At the default width of 320, x = (320 - 280) / 2 = 20.
    const qreal width = bounds().width();
    const qreal x = (width - kButtonWidth) / 2;
    qreal y = kTopMargin;
    if (!m_title.isEmpty()) {
        auto* label = new Label(QRectF(), this);
        label->setBackgroundColor(QColor());
        label->setFont(Font::systemFontOfSize(kTitleFontSize));
        label->setTextColor(QColor(225, 225, 225));
        label->setShadowColor(QColor(0, 0, 0, 150));
        label->setShadowOffset(QPointF(0, -1));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setText(m_title);
        const qreal height = label->sizeThatFits(QSizeF(kButtonWidth, 0)).height();
        label->setFrame(QRectF(x, y, kButtonWidth, height));
        addSubview(label);
        m_parts.append(label);
        y += height + kTitleGap;
    }

    // Buttons go in index order with the cancel button moved to the end. Cancel 0 with buttons 0
    // to 2 gives the order 1, 2, 0.
    QList<int> order;
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex) {
            order.append(i);
        }
    }
    if (m_cancelIndex >= 0) {
        order.append(m_cancelIndex);
    }
    for (int i = 0; i < order.size(); ++i) {
        const int index = order[i];
        AlertButton::Look look = AlertButton::Look::Sheet;
        if (index == m_cancelIndex) {
            look = AlertButton::Look::SheetCancel;
            // The extra separation is added only when other buttons sit above the cancel button.
            if (i > 0) {
                y += kCancelSeparation;
            }
        } else if (index == m_destructiveIndex) {
            look = AlertButton::Look::SheetDestructive;
        }
        auto* button = new AlertButton(m_buttonTitles[index], index, look, this);
        button->setFrame(QRectF(x, y, kButtonWidth, kButtonHeight));
        // The lambda captures the title's index, not its position in order, so the delegate
        // receives the index the caller knows.
        button->addTarget(
            this, [this, index] { buttonTapped(index); }, ControlEvent::TouchUpInside);
        addSubview(button);
        m_parts.append(button);
        y += kButtonHeight + kButtonGap;
    }
    // The last button's trailing gap is swapped for the bottom margin. With no title and two
    // buttons, none of them cancel: 16 + 2 × (44 + 8) = 120, then 120 + 16 - 8 = 128.
    y += kBottomMargin - (order.isEmpty() ? 0 : kButtonGap);
    const QRectF f = frame();
    // The sheet grows upwards: its bottom edge stays where it was.
    setFrame(QRectF(f.left(), f.bottom() - y, width, y));
}

void ActionSheet::showInView(View* view) {
    if (m_visible) {
        return;
    }
    // The given view's window is used when it has one. Otherwise the key window is used.
    Window* window = view && view->window() ? view->window() : Window::keyWindow();
    if (!window) {
        log(QStringLiteral("ActionSheet: no window to show \"%1\" in").arg(m_title));
        return;
    }
    // willPresent may destroy the sheet, so self is checked before anything else is touched.
    QPointer<ActionSheet> self(this);
    if (m_delegate) {
        m_delegate->willPresentActionSheet(this);
        if (!self) {
            return;
        }
    }
    View* root = window->windowView();
    // The sheet lines up with the given view when that view is in this window. Otherwise it lines
    // up with the whole screen.
    const QRectF area = view && view->window() == window
                            ? view->convertRectToView(view->bounds(), nullptr)
                            : window->screenBounds();
    auto* dim = new View(window->screenBounds());
    dim->setBackgroundColor(QColor(0, 0, 0, 90));
    root->addSubview(dim);
    m_dim = dim;
    // A parentless sheet becomes a child of its dimming layer, so finishDismissal's deleteLater of
    // that layer deletes the sheet too. The flag stays set, so a later show moves the sheet to its
    // new layer.
    if (!QObject::parent()) {
        m_releaseWhenDismissed = true;
    }
    if (m_releaseWhenDismissed) {
        setParent(dim);
    }
    root->addSubview(this);
    m_visible = true;
    m_dismissing = false;

    // Clamping keeps the sheet's bottom on screen even when the view reaches below the screen.
    const qreal bottom = std::min(area.bottom(), window->screenBounds().bottom());
    setFrame(QRectF(area.left(), bottom - bounds().height(), area.width(), bounds().height()));
    // Runs after the frame has taken the new width, so the buttons are laid out and the height is
    // recomputed for that width, with the bottom edge kept.
    rebuild();  // for the width of the view
    // end is the resting centre. The sheet starts one full height lower and slides back up while
    // the dimming fades in.
    const QPointF end = center();
    setCenter(end + QPointF(0, bounds().height()));
    dim->setAlpha(0);
    QPointer<View> dimGuard(dim);
    Animation::animate(
        kSlideSeconds,
        [this, dimGuard, end] {
            setCenter(end);
            if (dimGuard) {
                dimGuard->setAlpha(1);
            }
        },
        [self](bool) {
            // didPresent is skipped when a dismissal began or finished before the slide ended.
            if (self && self->m_visible && !self->m_dismissing && self->m_delegate) {
                self->m_delegate->didPresentActionSheet(self.data());
            }
        },
        Animation::Curve::EaseOut);
}

void ActionSheet::buttonTapped(int index) {
    if (!m_visible || m_dismissing) {
        return;
    }
    QPointer<ActionSheet> self(this);
    if (m_delegate) {
        m_delegate->actionSheetClickedButtonAtIndex(this, index);
        if (!self) {
            return;
        }
    }
    dismissWithClickedButtonIndexAnimated(index, true);
}

void ActionSheet::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated) {
    if (!m_visible || m_dismissing) {
        return;
    }
    // This is set before the delegate call, so a tap or a second dismiss during willDismiss is
    // ignored.
    m_dismissing = true;
    QPointer<ActionSheet> self(this);
    if (m_delegate) {
        m_delegate->actionSheetWillDismissWithButtonIndex(this, buttonIndex);
        if (!self) {
            return;
        }
    }
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    QPointer<View> dim = m_dim;
    // Moving the centre down by the full height slides the sheet out past its bottom edge.
    const QPointF end = center() + QPointF(0, bounds().height());
    Animation::animate(
        kSlideSeconds,
        [this, dim, end] {
            setCenter(end);
            if (dim) {
                dim->setAlpha(0);
            }
        },
        [self, buttonIndex](bool) {
            if (self) {
                self->finishDismissal(buttonIndex);
            }
        },
        Animation::Curve::EaseIn);
}

void ActionSheet::finishDismissal(int buttonIndex) {
    // m_dim is cleared and the flags are reset before didDismiss, so the delegate may show the
    // sheet again with a new dimming layer.
    removeFromSuperview();
    View* dim = m_dim.data();
    m_dim = nullptr;
    if (dim) {
        dim->removeFromSuperview();
    }
    m_visible = false;
    m_dismissing = false;
    if (m_delegate) {
        m_delegate->actionSheetDidDismissWithButtonIndex(this, buttonIndex);
    }
    // Deleting the layer later takes a parentless sheet along (unless it was shown again).
    if (dim) {
        dim->deleteLater();
    }
}

void ActionSheet::drawRect(QPainter& painter, const QRectF& rect) {
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    // Automatic and Default share the blue-grey fill. Only the two black styles differ.
    switch (m_style) {
        case Style::BlackOpaque:
            fill.setColorAt(0, QColor(60, 60, 60));
            fill.setColorAt(0.1, QColor(25, 25, 25));
            fill.setColorAt(1, QColor(0, 0, 0));
            break;
        case Style::BlackTranslucent:
            fill.setColorAt(0, QColor(40, 40, 40, 205));
            fill.setColorAt(1, QColor(0, 0, 0, 205));
            break;
        case Style::Automatic:
        case Style::Default:
            fill.setColorAt(0, QColor(105, 118, 140, 235));
            fill.setColorAt(1, QColor(45, 55, 75, 235));
            break;
    }
    painter.fillRect(rect, fill);
    // A one-pixel highlight runs along the top edge, darker grey for the black styles.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1),
                     isBlack() ? QColor(120, 120, 120) : QColor(190, 200, 215));
}

}  // namespace platform
