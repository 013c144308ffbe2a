/*
 * Shows a translucent progress strip in a window of its own, with one strip at a time held in a
 * file-level QPointer. showProgressOnStatusBar and showProgressInRect replace any current strip,
 * and killCurrentView resigns and releases it. The strip draws a bar whose width is the fraction
 * m_currentProgress / m_total of its inner width, and a centered label whose text depends on the
 * description style. setCurrentProgress animates the bar and refreshes the label; layoutSubviews
 * sets the same width without animation.
 */
#include "share/container/SimpleProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// The strip now shown, if any; the QPointer reads null once the strip is deleted.
QPointer<SimpleProgressView> g_current;

// A strip is never narrower than it is high.
QRectF widened(QRectF frame) {
    // Example: a 10 x 20 frame becomes 20 x 20, which keeps the label's width of w - h from going
    // negative.
    if (frame.width() < frame.height()) {
        frame.setWidth(frame.height());
    }
    return frame;
}

}  // namespace

SimpleProgressView* SimpleProgressView::currentProgressView() {
    return g_current;
}

void SimpleProgressView::showProgressOnStatusBar() {
    // The longer value becomes the width and the shorter the height, less 4 points; x is always 0.
    const qreal longer = std::max(Window::kScreenWidth, Window::kStatusBarHeight);
    const qreal shorter = std::min(Window::kScreenWidth, Window::kStatusBarHeight);
    showProgressInRect(QRectF(std::floor(longer * 0), 0, longer, shorter - 4));
}

void SimpleProgressView::showProgressInRect(const QRectF& rect) {
    // The previous strip is killed first, so at most one strip is ever current.
    killCurrentView();
    g_current = new SimpleProgressView(rect);
    g_current->show();
}

void SimpleProgressView::killCurrentView() {
    if (SimpleProgressView* current = g_current) {
        // Cleared before teardown, so currentProgressView returns null while the old strip is
        // being removed.
        g_current.clear();
        current->kill();
        // The strip belongs to its window once shown; releasing the window releases both.
        if (XWindow* window = current->window()) {
            window->deleteLater();
        } else {
            current->deleteLater();
        }
    }
}

SimpleProgressView::SimpleProgressView(const QRectF& frame, QObject* parent)
    : View(widened(frame), parent), m_absoluteFrame(widened(frame)) {
    const qreal w = m_absoluteFrame.width();
    const qreal h = m_absoluteFrame.height();
    setClipsToBounds(true);
    setBackgroundColor(Qt::black);
    setAlpha(0.5);
    setUserInteractionEnabled(false);
    // The bar starts with zero width and a 4-point inset on every side.
    auto* bar = new View(QRectF(4, 4, 0, h - 8), this);
    bar->setBackgroundColor(m_finishedColor);
    m_progressBar = bar;
    // The label is w - h wide.
    auto* label = new Label(QRectF(0, 0, w - h, h), this);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(Font::boldSystemFontOfSize(12));
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    m_progressLabel = label;
}

void SimpleProgressView::show() {
    // A second show only unhides the existing window.
    if (m_window) {
        m_window->setHidden(false);
        return;
    }
    // The window takes the strip's screen frame, and the strip moves to the window's origin.
    m_window = new XWindow(frame());
    QRectF local = frame();
    local.moveTopLeft(QPointF(0, 0));
    setFrame(local);
    m_window->addSubview(this);
    m_window->makeKeyWindow();
}

void SimpleProgressView::hide() {
    if (m_window) {
        m_window->setHidden(true);
    }
}

void SimpleProgressView::kill() {
    if (m_window) {
        m_window->resignKeyWindow();
    }
}

void SimpleProgressView::setTotal(unsigned total) {
    // 0 becomes 1 so the bar width and the percentage never divide by zero.
    m_total = total == 0 ? 1 : total;
}

void SimpleProgressView::setCurrentProgress(unsigned progress) {
    m_currentProgress = progress;
    updateProgress();
    // Example: bounds 328 wide, total 3, progress 1 gives (328 - 8) * 1 / 3 ≈ 106.7 points.
    const qreal width = (bounds().width() - 8) * m_currentProgress / m_total;
    View* bar = m_progressBar;
    Animation::animate(
        0.3,
        [bar, width] {
            // The bar may already be gone when the animation block runs.
            if (bar) {
                QRectF f = bar->frame();
                f.setWidth(width);
                bar->setFrame(f);
            }
        },
        {}, Animation::Curve::EaseOut);
}

void SimpleProgressView::setDescriptionStyle(int style) {
    m_descriptionStyle = style;
    updateProgress();
}

void SimpleProgressView::setFinishedColor(const QColor& color) {
    m_finishedColor = color;
    if (m_progressBar) {
        m_progressBar->setBackgroundColor(color);
    }
}

void SimpleProgressView::updateProgress() {
    // Does nothing while label updates are off or the label is gone.
    if (!m_needsUpdateLabel || !m_progressLabel) {
        return;
    }
    m_currentProgress = std::min(m_currentProgress, m_total);
    switch (m_descriptionStyle) {
        case 0:
            m_progressLabel->setHidden(false);
            // Integer percentage; for example, 2 of 3 gives 66%.
            m_progressLabel->setText(QStringLiteral("%1%").arg(m_currentProgress * 100 / m_total));
            break;
        case 1:
            m_progressLabel->setHidden(false);
            m_progressLabel->setText(QStringLiteral("%1 / %2").arg(m_currentProgress).arg(m_total));
            break;
        case 2:
            m_progressLabel->setHidden(true);
            break;
        // Any other style leaves the label as it is.
        default:
            break;
    }
}

void SimpleProgressView::layoutSubviews() {
    if (m_progressBar) {
        const QRectF b = bounds();
        // Uses the same formula as setCurrentProgress, without animation.
        m_progressBar->setFrame(
            QRectF(4, 4, (b.width() - 8) * m_currentProgress / m_total, b.height() - 8));
    }
}
