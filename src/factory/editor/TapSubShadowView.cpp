/*
 * Draws a dark translucent rectangle with a soft drop shadow, sized to the on-screen part of a
 * picture frame. resetFrame clips the picture frame to the application frame, grows it by the
 * shadow width and requests a redraw. drawRect then fills what remains after that width is taken
 * off the right and bottom.
 */
#include "factory/editor/TapSubShadowView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"

using platform::Window;

namespace {

QRectF applicationFrame() {
    if (const Window* window = Window::keyWindow()) {
        return window->applicationFrame();
    }
    // Without a key window, the screen area below the status bar is used.
    return QRectF(0, Window::kStatusBarHeight, Window::kScreenWidth,
                  Window::kScreenHeight - Window::kStatusBarHeight);
}

}  // namespace

TapSubShadowView::TapSubShadowView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    resetFrame(frame);
}

void TapSubShadowView::resetFrame(const QRectF& rect) {
    m_imageFrame = rect;
    const QRectF visible = rect.intersected(applicationFrame());
    setFrame(QRectF(visible.x() - rect.x(), visible.y() - rect.y(), visible.width() + m_shadowWidth,
                    visible.height() + m_shadowWidth));
    // The shadow width is a tenth of the picture's width, capped at kMaxShadowWidth.
    m_shadowWidth = std::min(kMaxShadowWidth, rect.width() / 10);
    setNeedsDisplay();
}

void TapSubShadowView::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    const qreal w = m_shadowWidth;
    const QRectF fill(0, 0, bounds().width() - w, bounds().height() - w);
    if (fill.width() <= 0 || fill.height() <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow: offset right and down by half the width, blurred over half the width, drawn as
    // rings of falling darkness.
    const qreal blur = w * 0.5;
    const QRectF cast = fill.translated(w * 0.5, w * 0.5);
    // There are about twice as many rings as units of blur; for example, w = 20 gives 20 rings of
    // alpha 5 each. Drawn from largest to smallest, the rings overlap most near the rectangle, so
    // the darkness falls off toward the edge.
    const int rings = std::max(1, static_cast<int>(std::ceil(blur * 2)));
    for (int i = rings; i >= 1; --i) {
        const qreal grow = blur * i / rings;
        QPainterPath ring;
        ring.addRoundedRect(cast.adjusted(-grow, -grow, grow, grow), grow, grow);
        painter.fillPath(ring, QColor(0, 0, 0, static_cast<int>(110.0 / rings)));
    }
    painter.fillRect(fill, QColor(0, 0, 0, static_cast<int>(0.8 * 255)));
    painter.restore();
}
