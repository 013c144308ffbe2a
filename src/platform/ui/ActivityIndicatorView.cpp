/*
 * Draws a wheel of 12 spokes and turns it with a timer: each timeout moves the bright spoke on by
 * one and repaints. updateTimer starts or stops that timer from three conditions: animating,
 * visible and in a scene. It is called from startAnimating and stopAnimating, and queued from
 * itemChange when visibility or the scene changes.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <QPainter>
#include <cmath>

namespace platform {
namespace {

// kTickMs is 1000 / 12, which is 83 ms in integer division, so a full turn takes about 996 ms.
constexpr int kSpokes = 12;
// One turn a second.
constexpr int kTickMs = 1000 / kSpokes;

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style, QObject* parent)
    : View(QRectF(0, 0, sizeForStyle(style), sizeForStyle(style)), parent), m_style(style) {
    setUserInteractionEnabled(false);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    // With the default hidesWhenStopped, a new indicator is stopped and therefore starts hidden.
    setHidden(m_hidesWhenStopped);
}

qreal ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    m_style = style;
    // Only repaints: the frame keeps its old size, while sizeThatFits reports the new style's
    // size.
    update();
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    if (m_hidesWhenStopped) {
        setHidden(false);
    }
    updateTimer();
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped) {
        setHidden(true);
    }
    updateTimer();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // While animating, the view stays shown; the setting hides or shows it only when stopped.
    if (!m_animating) {
        setHidden(hides);
    }
}

void ActivityIndicatorView::updateTimer() {
    const bool run = m_animating && isVisible() && scene() != nullptr;
    // A timer that is already active is not restarted, so the step keeps its phase.
    if (run && !m_timer.isActive()) {
        m_timer.start();
    } else if (!run) {
        m_timer.stop();
    }
    update();
}

QVariant ActivityIndicatorView::itemChange(GraphicsItemChange change, const QVariant& value) {
    const QVariant result = View::itemChange(change, value);
    // The timer's context is this view, so a queued call does not run once the view is destroyed.
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged) {
        // Queued: during these changes the item is between states.
        QTimer::singleShot(0, this, [this] { updateTimer(); });
    }
    return result;
}

QSizeF ActivityIndicatorView::sizeThatFits(const QSizeF& size) const {
    Q_UNUSED(size);
    return QSizeF(sizeForStyle(m_style), sizeForStyle(m_style));
}

void ActivityIndicatorView::drawRect(QPainter& painter, const QRectF& rect) {
    // Stopped and hiding draws nothing; stopped but shown draws every spoke at half alpha.
    if (!m_animating && m_hidesWhenStopped) {
        return;
    }
    const qreal side = std::min(rect.width(), rect.height());
    const QColor color =
        m_style == ActivityIndicatorViewStyle::Gray ? QColor(100, 100, 100) : QColor(Qt::white);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    const qreal inner = side * 0.24;
    // For a 20-point side: inner 4.8, outer 9.4, pen 1.8. Each line runs from 5.7 to 8.5, so the
    // round caps end at the inner and outer radii.
    const qreal outer = side * 0.47;
    const qreal width = side * 0.09;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the brightest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor spoke = color;
        // Age 0 (the current step) gets alpha 1 and age 11 gets 0.25, falling evenly in between.
        spoke.setAlphaF(float(m_animating ? 1.0 - 0.75 * age / (kSpokes - 1) : 0.5));
        painter.setPen(QPen(spoke, width, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points straight up. Since Qt's y grows downward, higher i go clockwise, so the
        // bright spoke moves clockwise as the step rises.
        const qreal angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * (inner + width / 2), direction * (outer - width / 2));
    }
    painter.restore();
}

}  // namespace platform
