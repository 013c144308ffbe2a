#include "shell/widgets/PstActivityCover.h"

using platform::View;

PstActivityCover::PstActivityCover(const QRectF& frame) : View(frame) {
    setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setUserInteractionEnabled(true);
}

bool PstActivityCover::pointInside(const QPointF& point) const {
    if (!View::pointInside(point)) {
        return false;
    }
    const View* out = m_wayOut;
    // A way out that is hidden or has left the window opens nothing.
    if (out == nullptr || out->isHidden() || window() == nullptr || out->window() != window()) {
        return true;
    }
    return !out->convertRectToView(out->bounds(), this).contains(point);
}
