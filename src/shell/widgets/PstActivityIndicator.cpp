/*
 * One shared activity display, kept in a function-local QPointer slot that currentIndicator fills
 * under a mutex. A display call either attaches the display, with its cover, to the key window's
 * view, or calls persist() when it is already attached. Completion also starts the hide timer.
 * hide() removes the cover at once and fades the display out; hidden() then detaches it and clears
 * the slot, unless a new show has raised its alpha again. Labels, spinner and cover are held by
 * QPointer and removed through discard, so the next setter builds fresh ones.
 */
#include "shell/widgets/PstActivityIndicator.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using platform::ActivityIndicatorView;
using platform::Animation;
using platform::Label;
using platform::View;
using platform::Window;

namespace {

// Takes the view out of its place and forgets it at once (it is deleted later): a show that
// follows at once must make a new one, never find the one on its way out.
template <class T>
void discard(QPointer<T>& slot) {
    // The slot is cleared before removal, so a show reached during removal finds nothing and
    // builds a new view.
    if (T* view = slot.data()) {
        slot = nullptr;
        view->removeFromSuperview();
        view->deleteLater();
    }
}

// This is black at about half opacity.
const QColor kSquareColor(0, 0, 0, 128);
constexpr qreal kCornerRadius = 10;
constexpr qreal kLabelInset = 12;
constexpr qreal kCenterLabelHeight = 50;
constexpr qreal kSubLabelBottom = 45;
constexpr qreal kSubLabelHeight = 30;
constexpr qreal kCenterFontSize = 40;
constexpr qreal kSubFontSize = 17;
const QColor kShadowColor(Qt::darkGray);

QPointer<PstActivityIndicator>& slot() {
    // A QPointer reads null once the display is deleted, so currentIndicator then builds a new
    // one.
    static QPointer<PstActivityIndicator> current;
    return current;
}

QMutex& creationLock() {
    static QMutex lock;
    return lock;
}

Label* makeLabel(const QRectF& frame, qreal fontSize) {
    auto* label = new Label(frame);
    label->setFont(platform::Font::boldSystemFontOfSize(fontSize));
    label->setTextColor(Qt::white);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(QColor());
    label->setShadowColor(kShadowColor);
    label->setShadowOffset(QPointF(1, 1));
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

}  // namespace

PstActivityIndicator::PstActivityIndicator(const QRectF& frame) : RoundedRectView(frame) {
    setFillColor(kSquareColor);
    setCornerRadius(kCornerRadius);
    setAlpha(0);
    setTag(kTag);
    setUserInteractionEnabled(false);
    setAutoresizesSubviews(true);
    setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                        FlexibleBottomMargin);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &PstActivityIndicator::hide);
}

View* PstActivityIndicator::keyWindowView() {
    Window* window = Window::keyWindow();
    return window ? window->windowView() : nullptr;
}

PstActivityIndicator* PstActivityIndicator::currentIndicator() {
    QMutexLocker locker(&creationLock());
    if (!slot()) {
        View* host = keyWindowView();
        const QRectF bounds =
            host ? host->bounds() : QRectF(0, 0, Window::kScreenWidth, Window::kScreenHeight);
        // This centres the square; for bounds of 320 by 480 and a side of 160 the frame is (80,
        // 160, 160, 160).
        slot() = new PstActivityIndicator(QRectF(std::round(bounds.width() / 2 - kSide / 2),
                                                 std::round(bounds.height() / 2 - kSide / 2), kSide,
                                                 kSide));
    }
    return slot();
}

PstActivityIndicator* PstActivityIndicator::existingIndicator() {
    return slot();
}

bool PstActivityIndicator::isInKeyWindow() const {
    const View* host = keyWindowView();
    return host && superview() == host;
}

void PstActivityIndicator::displayActivity(const QString& message) {
    displayActivityLeavingOpen(message, nullptr);
}

void PstActivityIndicator::displayActivityLeavingOpen(const QString& message, View* wayOut) {
    // The way out is stored first, so a cover made later by addModalView picks it up.
    m_wayOut = wayOut;
    if (m_modalView) {
        m_modalView->setWayOut(wayOut);
    }
    // A null message deletes the label, while an empty one keeps it blank.
    setSubMessage(message);
    showSpinner();
    // A null message removes any check mark left from an earlier completion.
    setCenterMessage(QString());
    // When attached, persist() keeps the display up and adds a cover if there is none; otherwise
    // showModalView adds both the cover and the display.
    if (superview()) {
        persist();
    } else {
        showModalView();
    }
}

void PstActivityIndicator::displayCompleted(const QString& message) {
    // The work is done: nothing is left to give up.
    m_wayOut = nullptr;
    if (m_modalView) {
        m_modalView->setWayOut(nullptr);
    }
    setCenterMessage(kCheckMark);
    setSubMessage(message);
    discard(m_spinner);
    if (superview()) {
        persist();
    } else {
        // A display shown here for the first time gets no cover, so the completion does not block
        // touches.
        show();
    }
    // Started last because show() and persist() both stop the timer.
    hideAfterDelay();
}

void PstActivityIndicator::hide() {
    m_hideTimer.stop();
    m_wayOut = nullptr;
    // The cover goes at once, so touches reach the screens during the fade.
    discard(m_modalView);
    const QPointer<PstActivityIndicator> self(this);
    Animation::animate(
        kHideSeconds, [self] { self->setAlpha(0); },
        [self](bool) {
            if (self) {
                self->hidden();
            }
        });
}

void PstActivityIndicator::show() {
    View* host = keyWindowView();
    // The display is added only when it is not already in the key window's view, so calling show
    // again just fades it in.
    if (host && superview() != host) {
        host->addSubview(this);
        setProperRotation(false);
    }
    // Stops any pending hide; fading to 1 makes a running fade-out's hidden() return early.
    m_hideTimer.stop();
    fadeTo(1, kShowSeconds);
}

void PstActivityIndicator::showModalView() {
    View* host = keyWindowView();
    if (host && superview() != host) {
        // The cover is added before the display, so the display stays above it.
        addModalView(host);
        host->addSubview(this);  // above the blocking view
        setProperRotation(false);
    }
    m_hideTimer.stop();
    fadeTo(1, kShowSeconds);
}

void PstActivityIndicator::persist() {
    m_hideTimer.stop();
    View* host = superview();
    // Skipped when a cover exists, so there is never a second one.
    if (!m_modalView && host) {
        addModalView(host);
    }
    fadeTo(1, kPersistSeconds);
}

void PstActivityIndicator::addModalView(View* host) {
    // The whole window, whatever its size, and it follows the window's size.
    m_modalView = new PstActivityCover(host->bounds());
    m_modalView->setWayOut(m_wayOut);
    host->addSubview(m_modalView);
}

void PstActivityIndicator::fadeTo(qreal alpha, double seconds) {
    const QPointer<PstActivityIndicator> self(this);
    Animation::animate(seconds, [self, alpha] { self->setAlpha(alpha); });
}

void PstActivityIndicator::hideAfterDelay() {
    m_hideTimer.start();
}

void PstActivityIndicator::hidden() {
    PstActivityIndicator* shared = slot();
    // An alpha above 0 means a show ran after hide(), so the display stays.
    if (shared && shared->alpha() > 0) {
        return;  // a new show began during the fade
    }
    removeFromSuperview();
    // The slot is cleared only if it still points here, so a newer display is never forgotten.
    if (slot() == this) {
        slot() = nullptr;
    }
    deleteLater();
}

void PstActivityIndicator::setCenterMessage(const QString& message) {
    // A null message removes the label, while an empty string keeps it with blank text.
    if (message.isNull()) {
        discard(m_centerMessageLabel);
        return;
    }
    if (!m_centerMessageLabel) {
        const QRectF b = bounds();
        // For the 160 side, this frame is (12, 55, 136, 50).
        m_centerMessageLabel =
            makeLabel(QRectF(kLabelInset, std::round(b.height() / 2 - kCenterLabelHeight / 2),
                             b.width() - 2 * kLabelInset, kCenterLabelHeight),
                      kCenterFontSize);
        addSubview(m_centerMessageLabel);
    }
    m_centerMessageLabel->setText(message);
}

void PstActivityIndicator::setSubMessage(const QString& message) {
    if (message.isNull()) {
        discard(m_subMessageLabel);
        return;
    }
    if (!m_subMessageLabel) {
        const QRectF b = bounds();
        // For the 160 side, this frame is (12, 115, 136, 30), 45 up from the bottom.
        m_subMessageLabel = makeLabel(QRectF(kLabelInset, b.height() - kSubLabelBottom,
                                             b.width() - 2 * kLabelInset, kSubLabelHeight),
                                      kSubFontSize);
        addSubview(m_subMessageLabel);
    }
    m_subMessageLabel->setText(message);
}

void PstActivityIndicator::showSpinner() {
    if (!m_spinner) {
        m_spinner = new ActivityIndicatorView(platform::ActivityIndicatorViewStyle::WhiteLarge);
        const QSizeF size = m_spinner->bounds().size();
        const QRectF b = bounds();
        // The spinner is centred by its own size, rounded to whole points.
        m_spinner->setFrame(QRectF(std::round(b.width() / 2 - size.width() / 2),
                                   std::round(b.height() / 2 - size.height() / 2), size.width(),
                                   size.height()));
    }
    // This re-adds a spinner that exists but is not a subview here.
    if (m_spinner->superview() != this) {
        addSubview(m_spinner);
    }
    m_spinner->startAnimating();
}

void PstActivityIndicator::setProperRotation(bool animated) {
    const QPointer<PstActivityIndicator> self(this);
    // The identity transform is the only orientation used.
    const auto upright = [self] { self->setViewTransform(QTransform()); };
    if (animated) {
        Animation::animate(kShowSeconds, upright);
    } else {
        upright();
    }
}
