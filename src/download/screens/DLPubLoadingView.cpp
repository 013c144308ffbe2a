/*
 * Puts itself on top of the key window's root view over the application frame. It then sizes a
 * wrapped white label to the message, puts a rounded dark box behind it and a spinner to its left.
 * The three children are made on first show and reused, and only their text and frames change
 * later. Dismissing hides the view but keeps it and its children.
 */
#include "download/screens/DLPubLoadingView.h"

#include "platform/core/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/widgets/RoundedRectView.h"

using namespace platform;

namespace {

constexpr qreal kFontSize = 17;
constexpr qreal kWrapWidth = 200;
constexpr qreal kMaxTextHeight = 480;
constexpr qreal kLabelExtraWidth = 20;
constexpr qreal kLabelExtraHeight = 10;
constexpr qreal kLabelShift = 25;
const QColor kShadowColor(0, 0, 0, 77);  // black at 30 %
constexpr QPointF kShadowOffset(1, 1);
constexpr qreal kBoxCornerRadius = 10;
const QColor kBoxColor(0, 0, 0, 128);  // black at 50 %
constexpr qreal kBoxLeft = 50;
constexpr qreal kBoxTop = 10;
constexpr qreal kBoxExtraHeight = 20;
constexpr qreal kSpinnerLeft = 30;
constexpr qreal kSpinnerSize = 20;

}  // namespace

DLPubLoadingView::DLPubLoadingView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(QColor());
    // Starts hidden; only showMessageWithIndicator makes it visible.
    setHidden(true);
}

void DLPubLoadingView::showMessageWithIndicator(const QString& message) {
    Window* window = Window::keyWindow();
    if (!window) {
        log(QStringLiteral("DLPubLoadingView: no key window to show \"%1\" in").arg(message));
        return;
    }
    if (m_host != window) {
        m_host = window;
    }
    View* root = window->windowView();
    // Showing twice must not add the view twice, so an already attached view is only raised above
    // anything added since.
    if (superview() == root) {
        root->bringSubviewToFront(this);
    } else {
        root->addSubview(this);
    }
    setFrame(window->applicationFrame());
    setAlpha(1);

    if (!m_loadingLabel) {
        m_loadingLabel = new Label(QRectF(), this);
        m_loadingLabel->setFont(Font::fontWithNameSize(QStringLiteral("Arial"), kFontSize));
        m_loadingLabel->setBackgroundColor(QColor());
        m_loadingLabel->setNumberOfLines(0);
        m_loadingLabel->setShadowColor(kShadowColor);
        m_loadingLabel->setShadowOffset(kShadowOffset);
        m_loadingLabel->setTextColor(Qt::white);
        addSubview(m_loadingLabel);
    }
    m_loadingLabel->setText(message);
    m_loadingLabel->setTextAlignment(TextAlignment::Left);
    // Text wraps at 200 points and is limited to 480 points of height; the label gets 20 points of
    // extra width and 10 of extra height.
    const QSizeF text = Font::sizeWithFontConstrainedToSizeLineBreakMode(
        message, m_loadingLabel->font(), QSizeF(kWrapWidth, kMaxTextHeight),
        LineBreakMode::WordWrap);
    const qreal w = text.width() + kLabelExtraWidth;
    const qreal h = text.height() + kLabelExtraHeight;
    // The label is centred and then moved 25 points right to leave room for the spinner. With
    // bounds 320×480 and text 100×20, the label is (125, 225, 120, 30).
    const qreal x = (bounds().width() - w) / 2 + kLabelShift;
    const qreal y = (bounds().height() - h) / 2;
    m_loadingLabel->setFrame(QRectF(x, y, w, h));

    if (!m_roundRectView) {
        m_roundRectView = new RoundedRectView(QRectF(), this);
        m_roundRectView->setCornerRadius(kBoxCornerRadius);
        m_roundRectView->setFillColor(kBoxColor);
        addSubview(m_roundRectView);
    }
    // Sent back on every show so the box stays behind the label and spinner. For the example above
    // the box is (75, 215, 170, 50).
    sendSubviewToBack(m_roundRectView);
    m_roundRectView->setFrame(QRectF(x - kBoxLeft, y - kBoxTop, w + kBoxLeft, h + kBoxExtraHeight));

    if (!m_actView) {
        m_actView = new ActivityIndicatorView(ActivityIndicatorViewStyle::White, this);
        // Animation starts only when the spinner is created; later shows rely on it still running.
        m_actView->startAnimating();
    }
    // Added again if it was taken out of this view since the last show. In the example its frame
    // is (95, 230, 20, 20).
    if (m_actView->superview() != this) {
        addSubview(m_actView);
    }
    m_actView->setFrame(
        QRectF(x - kSpinnerLeft, y + h / 2 - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize));
    setHidden(false);
}

void DLPubLoadingView::dismissLoadingViewWithMessage() {
    setHidden(true);
}
