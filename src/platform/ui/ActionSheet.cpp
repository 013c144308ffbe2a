/*
 * Lays out, shows and draws an action sheet on top of ButtonBoxView, which holds the button
 * titles, the cancel index and the present and dismiss steps. The constructor numbers the buttons.
 * rebuild places the title label and the buttons and sizes the frame upward from its bottom edge.
 * showInView pins that bottom edge to the view or the screen, rebuilds for the new width and
 * slides the sheet up. Each present and dismiss step that ButtonBoxView calls is passed on to the
 * delegate when one is set.
 */
#include "platform/ui/ActionSheet.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

constexpr qreal kDefaultWidth = 320;
constexpr qreal kTopMargin = 16;
constexpr qreal kTitleGap = 12;
constexpr qreal kButtonGap = 8;
constexpr qreal kCancelSeparation = 10;
constexpr qreal kBottomMargin = 16;
constexpr qreal kTitleFontSize = 13;

}  // namespace

ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                         const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                         const QStringList& otherButtonTitles, QObject* parent)
    : ButtonBoxView(QRectF(0, 0, kDefaultWidth, 100), title, parent) {
    m_delegate.reset(delegate);
    QStringList titles;
    // The destructive title takes index 0 when given: with "Delete", the others "A" and "B", and
    // "Cancel", the indexes are Delete 0, A 1, B 2, Cancel 3.
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = int(titles.size());
        titles.append(destructiveButtonTitle);
    }
    titles.append(otherButtonTitles);
    int cancelIndex = -1;
    if (!cancelButtonTitle.isEmpty()) {
        cancelIndex = int(titles.size());
        titles.append(cancelButtonTitle);
    }
    // The cancel index stays -1 when there is no cancel title, so no button gets the cancel look.
    setButtonTitles(titles, cancelIndex);
    rebuild();
}

void ActionSheet::setActionSheetStyle(Style style) {
    m_style = style;
    rebuild();
    // Repaints as well, since drawRect picks its gradient from the style.
    update();
}

void ActionSheet::setDestructiveButtonIndex(int index) {
    // An index the base class rejects leaves the current destructive index as it was.
    if (!acceptsButtonIndex(index, "destructive")) {
        return;
    }
    m_destructiveIndex = index;
    // Rebuilds so the buttons are made again with their new looks.
    rebuild();
}

bool ActionSheet::isBlack() const {
    return m_style == Style::BlackTranslucent || m_style == Style::BlackOpaque;
}

void ActionSheet::rebuild() {
    clearParts();
    const qreal width = bounds().width();
    // Buttons are 280 wide and centred, so at the default width of 320 they start at x 20.
    const qreal x = (width - kButtonWidth) / 2;
    qreal y = kTopMargin;
    if (!title().isEmpty()) {
        const qreal height =
            addLabel(title(), Font::systemFontOfSize(kTitleFontSize), QColor(225, 225, 225),
                     QColor(0, 0, 0, 150), QPointF(x, y), kButtonWidth);
        y += height + kTitleGap;
    }

    const QList<int> order = stackOrder();
    for (int i = 0; i < order.size(); ++i) {
        const int index = order[i];
        AlertButton::Look look = AlertButton::Look::Sheet;
        if (index == cancelButtonIndex()) {
            look = AlertButton::Look::SheetCancel;
            // The cancel button gets 10 extra above it, unless it is first in the stack.
            if (i > 0) {
                y += kCancelSeparation;
            }
        } else if (index == m_destructiveIndex) {
            look = AlertButton::Look::SheetDestructive;
        }
        addButton(index, look, QRectF(x, y, kButtonWidth, kButtonHeight));
        y += kButtonHeight + kButtonGap;
    }
    // Each button left a trailing gap, and the last one is swapped for the bottom margin. With no
    // title, one button and a cancel button: 16, plus 52 gives 68, plus 10 gives 78, plus 52 gives
    // 130, plus 8 gives 138 tall. With no buttons, no gap is taken back.
    y += kBottomMargin - (order.isEmpty() ? 0 : kButtonGap);
    const QRectF f = frame();
    // The sheet grows upwards: its bottom edge stays where it was.
    setFrame(QRectF(f.left(), f.bottom() - y, width, y));
}

void ActionSheet::showInView(View* view) {
    if (isVisible()) {
        return;
    }
    // A null view, or one in no window, falls back to the key window.
    Window* window = view && view->window() ? view->window() : Window::keyWindow();
    if (!window) {
        log(QStringLiteral("ActionSheet: no window to show \"%1\" in").arg(title()));
        return;
    }
    // When present returns false, the sheet is neither placed nor animated.
    if (!present(window, QColor(0, 0, 0, 90))) {
        return;
    }
    // Only a view in the chosen window lends its rect; otherwise the sheet spans the whole screen
    // bounds.
    const QRectF area = view && view->window() == window
                            ? view->convertRectToView(view->bounds(), nullptr)
                            : window->screenBounds();
    // The bottom edge is kept no lower than the screen's bottom, so a view reaching past the
    // screen still shows the whole sheet.
    const qreal bottom = std::min(area.bottom(), window->screenBounds().bottom());
    setFrame(QRectF(area.left(), bottom - bounds().height(), area.width(), bounds().height()));
    rebuild();  // for the width of the view
    // The sheet starts one full sheet height below its resting place and is animated back up to
    // end.
    const QPointF end = center();
    setCenter(end + QPointF(0, bounds().height()));
    animateIn({kSlideSeconds, Animation::Curve::EaseOut, [this, end] { setCenter(end); }});
}

ButtonBoxView::Motion ActionSheet::dismissal() {
    // Slides down by its own height from wherever it sits, the reverse of showInView.
    const QPointF end = center() + QPointF(0, bounds().height());
    return {kSlideSeconds, Animation::Curve::EaseIn, [this, end] { setCenter(end); }};
}

void ActionSheet::willPresent() {
    if (m_delegate) {
        m_delegate->willPresentActionSheet(this);
    }
}

void ActionSheet::didPresent() {
    if (m_delegate) {
        m_delegate->didPresentActionSheet(this);
    }
}

void ActionSheet::clickedButton(int buttonIndex) {
    if (m_delegate) {
        m_delegate->actionSheetClickedButtonAtIndex(this, buttonIndex);
    }
}

void ActionSheet::willDismiss(int buttonIndex) {
    if (m_delegate) {
        m_delegate->actionSheetWillDismissWithButtonIndex(this, buttonIndex);
    }
}

void ActionSheet::didDismiss(int buttonIndex) {
    if (m_delegate) {
        m_delegate->actionSheetDidDismissWithButtonIndex(this, buttonIndex);
    }
}

void ActionSheet::drawRect(QPainter& painter, const QRectF& rect) {
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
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
        // Automatic draws the same as Default.
        case Style::Automatic:
        case Style::Default:
            fill.setColorAt(0, QColor(105, 118, 140, 235));
            fill.setColorAt(1, QColor(45, 55, 75, 235));
            break;
    }
    painter.fillRect(rect, fill);
    // A one-pixel lighter line along the top edge: grey on the black styles, pale blue otherwise.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1),
                     isBlack() ? QColor(120, 120, 120) : QColor(190, 200, 215));
}

bool ActionSheet::keyLayerKeyPressed(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape) {
        return false;
    }
    // With a cancel button, Escape goes through buttonTapped, just as a tap does; without one, the
    // sheet dismisses animated with index -1.
    if (cancelButtonIndex() >= 0) {
        buttonTapped(cancelButtonIndex());
    } else {
        dismissWithClickedButtonIndexAnimated(-1, true);
    }
    // Escape is consumed either way; every other key returns false to the caller.
    return true;
}

}  // namespace platform
