/*
 * Keeps the page count, the current page and the page the dots show, and paints one dot per page
 * centred in the drawn rect. Every setter clamps the current page to 0..count-1 and repaints. A
 * tap moves at most one page. With deferral on, only the current page moves until
 * updateCurrentPageDisplay copies it to the displayed one.
 */
#include "platform/ui/PageControl.h"

#include <QPainter>

namespace platform {
namespace {

constexpr qreal kDotSize = 7;
constexpr qreal kDotGap = 9;
constexpr qreal kHeight = 36;

}  // namespace

PageControl::PageControl(const QRectF& frame, QObject* parent) : Control(frame, parent) {}

// Re-clamps the current page: on page 4 of 5, setting 3 pages moves to page 2. It also resets the
// displayed page, which ends any deferred display.
void PageControl::setNumberOfPages(int pages) {
    m_numberOfPages = std::max(0, pages);
    setCurrentPage(m_currentPage);
}

void PageControl::setCurrentPage(int page) {
    // With no pages the range is 0..0, so the page becomes 0.
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    m_displayedPage = m_currentPage;
    update();
}

void PageControl::setHidesForSinglePage(bool hides) {
    m_hidesForSinglePage = hides;
    update();
}

void PageControl::updateCurrentPageDisplay() {
    m_displayedPage = m_currentPage;
    update();
}

bool PageControl::showsNothing() const {
    return m_numberOfPages == 0 || (m_hidesForSinglePage && m_numberOfPages == 1);
}

QSizeF PageControl::sizeForNumberOfPages(int pages) const {
    pages = std::max(0, pages);
    // n dots and n-1 gaps: 3 pages give 3*7 + 2*9 = 39 points wide. The height is 36 for any
    // count.
    return QSizeF(pages == 0 ? 0 : pages * kDotSize + (pages - 1) * kDotGap, kHeight);
}

QSizeF PageControl::sizeThatFits(const QSizeF& size) const {
    Q_UNUSED(size);
    return sizeForNumberOfPages(m_numberOfPages);
}

View* PageControl::hitTest(const QPointF& point) {
    return showsNothing() ? nullptr : Control::hitTest(point);
}

void PageControl::endTrackingWithTouch(const Touch& touch) {
    if (!isTouchInside()) {
        return;
    }
    const bool back = touch.locationInView(this).x() < bounds().center().x();
    // At an end the clamp keeps the page: a tap on the back half on page 0 stays on page 0, and
    // the check below then sends nothing.
    const int page =
        std::clamp(m_currentPage + (back ? -1 : 1), 0, std::max(0, m_numberOfPages - 1));
    if (page == m_currentPage) {
        return;
    }
    m_currentPage = page;
    if (!m_defers) {
        m_displayedPage = page;
    }
    update();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void PageControl::drawRect(QPainter& painter, const QRectF& rect) {
    if (showsNothing()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QSizeF size = sizeForNumberOfPages(m_numberOfPages);
    // Dot i sits at left + i*16. Non-current dots are white at alpha 77 of 255.
    const qreal left = rect.center().x() - size.width() / 2;
    const qreal y = rect.center().y() - kDotSize / 2;
    for (int i = 0; i < m_numberOfPages; ++i) {
        painter.setBrush(i == m_displayedPage ? QColor(255, 255, 255) : QColor(255, 255, 255, 77));
        painter.drawEllipse(QRectF(left + i * (kDotSize + kDotGap), y, kDotSize, kDotSize));
    }
    painter.restore();
}

}  // namespace platform
