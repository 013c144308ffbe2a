/*
 * Takes the page size from the frame instead of the bounds. Each page view is centred in its
 * holder at the size the data source gives; a missing, zero or negative size fills the holder.
 */
#include "platform/ui/PgvScrollView.h"

namespace platform {

PgvScrollView::PgvScrollView(const QRectF& frame, QObject* parent)
    : PageScrollView(frame, parent) {}

QSizeF PgvScrollView::pageSize() const {
    return frame().size();
}

QRectF PgvScrollView::frameForPageAtIndex(int index) {
    const QSizeF page = pageSize();
    const std::optional<QSizeF> size =
        dataSource() ? dataSource()->pageScrollViewSizeForPageAtIndex(this, index) : std::nullopt;
    if (!size || size->width() <= 0 || size->height() <= 0) {
        return QRectF(QPointF(0, 0), page);
    }
    // A 320x480 page with a 200x300 size puts the origin at (60, 90).
    return QRectF(QPointF((page.width() - size->width()) / 2, (page.height() - size->height()) / 2),
                  *size);
}

}  // namespace platform
