/*
 * Draws the loupe: a clipped, non-interactive square that renders the magnified view centred on
 * the touch, outlines it, and slides to the other screen edge when the finger's square falls under
 * it. setTouchRect records the square and moves the loupe; the owner then asks for a redraw.
 */
#include "factory/beauty/MagnifierView.h"

#include <QPainter>

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

using platform::Animation;
using platform::View;
using platform::Window;

MagnifierView::MagnifierView(QObject* parent) : View(kFrame, parent) {
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
}

qreal MagnifierView::screenWidth() const {
    const Window* host = window();
    return host ? host->applicationFrame().width() : Window::kScreenWidth;
}

// Returns no move while the loupe and the touch don't overlap. When the loupe fits on either side
// of the touch, it jumps to whichever edge it isn't at; otherwise it goes to the side away from
// the finger, and stays put when the finger is exactly at the middle.
std::optional<qreal> MagnifierView::xAvoidingTouch(const QRectF& frame, const QRectF& touchRect,
                                                   qreal screenWidth, qreal magnifiedX) {
    if (!frame.intersects(touchRect)) {
        return std::nullopt;
    }
    const qreal rightEdge = screenWidth - frame.width();
    if (touchRect.width() + 2 * frame.width() > screenWidth) {
        // No room on either side: away from the half the finger is in.
        const qreal t = magnifiedX + touchRect.center().x();
        if (t < screenWidth / 2) {
            return rightEdge;
        }
        if (t > screenWidth / 2) {
            return 0.0;
        }
        return std::nullopt;
    }
    return frame.x() == 0 ? rightEdge : 0.0;
}

void MagnifierView::setTouchRect(const QRectF& rect) {
    m_touchRect = rect;
    m_touchCenterPoint = rect.center();
    const qreal magnifiedX = m_viewToMagnify ? m_viewToMagnify->frame().x() : 0;
    const std::optional<qreal> x = xAvoidingTouch(frame(), rect, screenWidth(), magnifiedX);
    if (!x) {
        return;
    }
    QRectF moved = frame();
    moved.moveLeft(*x);
    Animation::animate(kMoveSeconds, [this, moved] { setFrame(moved); });
}

void MagnifierView::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    // m_rendering stops recursion when rendering the tree reaches the loupe itself, which then
    // draws its last contents.
    if (!m_rendering) {
        QImage contents(bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        contents.fill(Qt::black);
        if (m_viewToMagnify) {
            QPainter inner(&contents);
            inner.translate(bounds().width() / 2 - m_touchCenterPoint.x(),
                            bounds().height() / 2 - m_touchCenterPoint.y());
            m_rendering = true;
            m_viewToMagnify->renderTree(inner);
            m_rendering = false;
        }
        m_contents = contents;
    }
    painter.drawImage(QPointF(0, 0), m_contents);
    painter.setPen(QPen(Qt::lightGray, kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal half = kBorderWidth / 2;
    painter.drawRect(bounds().adjusted(half, half, -half, -half));
}
