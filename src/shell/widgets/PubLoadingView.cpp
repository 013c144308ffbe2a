/*
 * Keeps one overlay view that shows a message in a dark box with a spinner, a spinner and progress
 * bar, or an OK button. Every show first calls prepare, which ends any pending OK wait, releases
 * the keys, attaches the overlay to the key window and sets the text. removeParts then drops the
 * other modes' parts, and the label, box and extras are laid out around the measured text.
 * Progress mode polls two user-defaults values on a timer. OK mode blocks its caller in a nested
 * wait, held in m_currentLoop, until doneTapped, a later show, a dismissal or the window's
 * destruction ends it.
 */
#include "shell/widgets/PubLoadingView.h"

#include <QCoreApplication>
#include <mutex>
#include <utility>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NestedWait.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"
#include "shell/widgets/RoundedRectView.h"

using platform::Font;
using platform::UserDefaults;

namespace {

// The message.
constexpr qreal kFontSize = 17;
// Messages wrap at 200 points wide.
constexpr qreal kWrapWidth = 200;
constexpr qreal kUnlimitedHeight = 100000;
constexpr qreal kLabelExtraWidth = 20;
constexpr qreal kLabelExtraHeight = 10;
const QColor kShadowColor(0, 0, 0, 77);  // black at 30 %
constexpr QPointF kShadowOffset(1, 1);

// The box.
constexpr qreal kBoxCornerRadius = 10;
constexpr qreal kBoxBorderWidth = 1;
const QColor kBoxColor(0, 0, 0, 204);  // black at 80 %
constexpr qreal kBoxMargin = 10;

// Spinner and progress modes: the label is shifted right of centre to leave room for the spinner.
constexpr qreal kIndicatorLabelShift = 25;
// The box reaches 50 points left of the label, leaving room for the spinner placed 30 points left
// of it.
constexpr qreal kIndicatorBoxLeft = 50;
constexpr qreal kIndicatorBoxExtraHeight = 20;
// 15 more than the spinner mode, matching the bar's 5-point gap plus its 10-point height below the
// label.
constexpr qreal kProgressBoxExtraHeight = 35;
constexpr qreal kSpinnerLeft = 30;
constexpr qreal kSpinnerSize = 20;
constexpr qreal kBarLeft = 35;
constexpr qreal kBarGap = 5;
constexpr qreal kBarExtraWidth = 20;
constexpr qreal kBarHeight = 10;

// OK mode.
constexpr qreal kDoneRoomBelow = 47;
// The box ends 57 points below the label, while the button ends 5 + 37 = 42 below it.
constexpr qreal kDoneBoxExtraHeight = 67;
constexpr qreal kDoneButtonGap = 5;
constexpr qreal kDoneButtonHeight = 37;
constexpr qreal kDoneButtonBorderWidth = 1.5;
constexpr qreal kDoneButtonCornerRadius = 10;

// The lock is a function-local static, so it exists before the first sharedPubLoadingView call
// uses it.
std::mutex& creationLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The QPointer becomes null if the overlay is deleted, and the next call then makes a new one.
PubLoadingView& PubLoadingView::sharedPubLoadingView() {
    static QPointer<PubLoadingView> instance;
    const std::lock_guard lock(creationLock());
    if (!instance) {
        // Owned by the application object, so a window that goes takes only its views along.
        instance = new PubLoadingView(QCoreApplication::instance());
    }
    return *instance;
}

// The overlay starts hidden with no background of its own. Only the rounded box under the text is
// drawn dark.
PubLoadingView::PubLoadingView(QObject* parent) : platform::View(QRectF(), parent) {
    setBackgroundColor(QColor());
    setHidden(true);
    m_progressTimer.setInterval(kProgressRefreshMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &PubLoadingView::refreshProgress);
}

void PubLoadingView::attachTo(platform::Window* window) {
    // The destroyed connection is rewired only when the window changes. The old host's connections
    // to this are dropped so a window that goes later no longer acts on it.
    if (m_host != window) {
        if (m_host) {
            disconnect(m_host, nullptr, this, nullptr);
        }
        m_host = window;
        // The window takes the overlay's button along when it goes; the caller must not wait on.
        connect(window, &QObject::destroyed, this, [this] {
            endDoneWait();
            setHidden(true);
        });
    }
    platform::View* root = window->windowView();
    // If already on this window, the overlay is brought back above any views added since.
    if (superview() == root) {
        root->bringSubviewToFront(this);
    } else {
        root->addSubview(this);
    }
    setFrame(window->applicationFrame());
}

bool PubLoadingView::prepare(const QString& message) {
    // A caller still waiting in OK mode is released before the overlay is reused. The keys are
    // released too; only OK mode takes them again.
    endDoneWait();
    platform::CoveringView::setHolding(this, false);
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        platform::log(
            QStringLiteral("PubLoadingView: no key window to show \"%1\" in").arg(message));
        return false;
    }
    attachTo(window);
    // Undoes the transparency left by doneTapped.
    setAlpha(1);
    if (!m_loadingLabel) {
        m_loadingLabel = new platform::Label(QRectF(), this);
        m_loadingLabel->setFont(Font::fontWithNameSize(QStringLiteral("Arial"), kFontSize));
        m_loadingLabel->setBackgroundColor(QColor());
        m_loadingLabel->setNumberOfLines(0);
        m_loadingLabel->setTextColor(Qt::white);
        m_loadingLabel->setShadowColor(kShadowColor);
        m_loadingLabel->setShadowOffset(kShadowOffset);
        addSubview(m_loadingLabel);
    }
    m_loadingLabel->setText(message);
    if (!m_roundRectView) {
        m_roundRectView = new RoundedRectView(QRectF(), this);
        m_roundRectView->setCornerRadius(kBoxCornerRadius);
        m_roundRectView->setBorderWidth(kBoxBorderWidth);
        m_roundRectView->setBorderColor(kBoxColor);
        m_roundRectView->setFillColor(kBoxColor);
        addSubview(m_roundRectView);
    }
    // Sent back every time, so the box stays behind the label and whatever parts the mode adds.
    sendSubviewToBack(m_roundRectView);
    return true;
}

// Indicator drops the bar and the button. Progress drops only the button. Done drops the bar and
// the spinner. Parts are only removed from view and kept for reuse.
void PubLoadingView::removeParts(Mode mode) {
    if (mode != Mode::Progress && m_playProgressView) {
        m_playProgressView->removeFromSuperview();
        // Nothing shows the bar any more.
        m_progressTimer.stop();
    }
    if (mode != Mode::Done && m_doneButton) {
        m_doneButton->removeFromSuperview();
    }
    if (mode == Mode::Done && m_actView) {
        m_actView->removeFromSuperview();
    }
}

// Example: text measuring 150 by 40 gives a label of 170 by 50.
QSizeF PubLoadingView::labelSize(const QString& message) const {
    const QSizeF text = Font::sizeWithFontConstrainedToSizeLineBreakMode(
        message, m_loadingLabel->font(), QSizeF(kWrapWidth, kUnlimitedHeight),
        platform::LineBreakMode::WordWrap);
    return QSizeF(text.width() + kLabelExtraWidth, text.height() + kLabelExtraHeight);
}

// Made once and animating from creation. It is added back if OK mode took it off.
void PubLoadingView::ensureSpinner() {
    if (!m_actView) {
        m_actView =
            new platform::ActivityIndicatorView(platform::ActivityIndicatorViewStyle::White, this);
        m_actView->startAnimating();
    }
    if (m_actView->superview() != this) {
        addSubview(m_actView);
    }
}

void PubLoadingView::layoutIndicator(const QRectF& label, qreal boxExtraHeight) {
    m_loadingLabel->setTextAlignment(platform::TextAlignment::Left);
    m_loadingLabel->setFrame(label);
    m_roundRectView->setFrame(QRectF(label.x() - kIndicatorBoxLeft, label.y() - kBoxMargin,
                                     label.width() + kIndicatorBoxLeft,
                                     label.height() + boxExtraHeight));
    ensureSpinner();
    m_actView->setFrame(QRectF(label.x() - kSpinnerLeft,
                               label.y() + label.height() / 2 - kSpinnerSize / 2, kSpinnerSize,
                               kSpinnerSize));
}

void PubLoadingView::showMessageWithIndicator(const QString& message) {
    if (!prepare(message)) {
        return;
    }
    removeParts(Mode::Indicator);
    const QSizeF size = labelSize(message);
    const QSizeF area = bounds().size();
    // Centred, then moved 25 right. In a 320-wide area a 170-wide label starts at 75 + 25 = 100.
    const QRectF label(QPointF((area.width() - size.width()) / 2 + kIndicatorLabelShift,
                               (area.height() - size.height()) / 2),
                       size);
    layoutIndicator(label, kIndicatorBoxExtraHeight);
    setHidden(false);
}

void PubLoadingView::showMessageWithProgressBar(const QString& message) {
    if (!prepare(message)) {
        return;
    }
    removeParts(Mode::Progress);
    const QSizeF size = labelSize(message);
    const QSizeF area = bounds().size();
    const QRectF label(QPointF((area.width() - size.width()) / 2 + kIndicatorLabelShift,
                               (area.height() - size.height()) / 2),
                       size);
    layoutIndicator(label, kProgressBoxExtraHeight);
    if (!m_playProgressView) {
        m_playProgressView = new platform::ProgressView(platform::ProgressViewStyle::Bar, this);
    }
    if (m_playProgressView->superview() != this) {
        addSubview(m_playProgressView);
    }
    // The bar starts 35 left of the label, just under it.
    m_playProgressView->setFrame(QRectF(label.x() - kBarLeft, label.bottom() + kBarGap,
                                        label.width() + kBarExtraWidth, kBarHeight));
    setHidden(false);

    UserDefaults& defaults = UserDefaults::standard();
    // Both values are reset so an earlier run's progress is not shown. The immediate refresh sets
    // the bar to 0 before the first timer tick.
    defaults.setFloatForKey(1.0F, kProgressMaxValueKey);
    defaults.setFloatForKey(0.0F, kProgressCurValueKey);
    refreshProgress();
    m_progressTimer.start();
}

void PubLoadingView::refreshProgress() {
    if (!m_playProgressView) {
        return;
    }
    const UserDefaults& defaults = UserDefaults::standard();
    const float maximum = defaults.floatForKey(kProgressMaxValueKey);
    const float current = defaults.floatForKey(kProgressCurValueKey);
    // Example: maximum 4 and current 1 give 0.25. A maximum of 0 shows 0 instead of dividing.
    m_playProgressView->setProgress(maximum == 0.0F ? 0.0F : current / maximum);
}

void PubLoadingView::showMessageWithDoneButton(const QString& message) {
    if (!prepare(message)) {
        return;
    }
    removeParts(Mode::Done);
    const QSizeF size = labelSize(message);
    const QSizeF area = bounds().size();
    // Example: area height 400 and label height 50 give y = (400 - 50 - 47) / 2 = 151.5.
    const QRectF label(QPointF((area.width() - size.width()) / 2,
                               (area.height() - size.height() - kDoneRoomBelow) / 2),
                       size);
    m_loadingLabel->setTextAlignment(platform::TextAlignment::Center);
    m_loadingLabel->setFrame(label);
    m_roundRectView->setFrame(QRectF(label.x() - kBoxMargin, label.y() - kBoxMargin,
                                     label.width() + 2 * kBoxMargin,
                                     label.height() + kDoneBoxExtraHeight));
    // The button and its outline are built once. The outline's flexible size makes it follow every
    // new button frame.
    if (!m_doneButton) {
        m_doneButton = new platform::Button(platform::ButtonType::Custom, QRectF(), this);
        m_doneButton->setShowsTouchWhenHighlighted(true);
        m_doneButton->setTitleForState(
            platform::localizedString(QStringLiteral("MODAL_ALERT_OK_BTN")),
            platform::ControlState::Normal);
        // The outline lies over the button as a layer's border would, and follows its size.
        auto* outline = new RoundedRectView(QRectF(), m_doneButton);
        outline->setBorderColor(Qt::white);
        outline->setBorderWidth(kDoneButtonBorderWidth);
        outline->setCornerRadius(kDoneButtonCornerRadius);
        outline->setUserInteractionEnabled(false);
        outline->setAutoresizingMask(platform::View::FlexibleWidth |
                                     platform::View::FlexibleHeight);
        m_doneButton->addSubview(outline);
        m_doneButton->addTarget(
            this, [this] { doneTapped(); }, platform::ControlEvent::TouchUpInside);
    }
    if (m_doneButton->superview() != this) {
        addSubview(m_doneButton);
    }
    m_doneButton->setFrame(
        QRectF(label.x(), label.bottom() + kDoneButtonGap, label.width(), kDoneButtonHeight));
    setHidden(false);
    // The message with its button holds the keys as an alert does: Return and Escape are OK.
    platform::CoveringView::hold(
        this, [this] { doneTapped(); }, [this] { doneTapped(); });

    // The member is set before waiting so doneTapped or endDoneWait can end it. The local shared
    // pointer keeps the wait alive in this frame after the member is cleared.
    const auto wait = std::make_shared<platform::NestedWait>();
    m_currentLoop = wait;
    wait->wait();
}

// Ends the wait and releases the keys before turning the overlay transparent.
void PubLoadingView::doneTapped() {
    endDoneWait();
    platform::CoveringView::setHolding(this, false);
    // Transparent, not hidden: invisible and no longer in the way of touches.
    setAlpha(0);
}

void PubLoadingView::endDoneWait() {
    // Clearing the member before finish means a re-entrant call finds nothing, so a wait is
    // finished at most once.
    if (const std::shared_ptr<platform::NestedWait> wait = std::exchange(m_currentLoop, nullptr)) {
        wait->finish();
    }
}

// Also stops the progress timer, which removeParts does only when another mode is shown.
void PubLoadingView::dismissLoadingViewWithMessage() {
    endDoneWait();
    platform::CoveringView::setHolding(this, false);
    m_progressTimer.stop();
    setHidden(true);
}
