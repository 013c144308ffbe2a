/*
 * Wraps one BorderButtonView, built from the same frame and arguments, and hides itself when a
 * touch begins or ends outside the outlined rectangle.
 */
#include "album/browser/BorderView.h"

using namespace platform;

BorderView::BorderView(const QRectF& frame, const QRectF& borderViewFrame,
                       const QList<QImage>& buttonImages, BorderButtonViewDelegate* delegate,
                       int tag, QObject* parent)
    : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    m_buttonView = new BorderButtonView(frame, borderViewFrame, buttonImages, delegate);
    m_buttonView->setTag(tag);
    setTag(tag);
    addSubview(m_buttonView);
    // This runs after addSubview because the inner view centres itself within its superview's
    // width, so it needs one first.
    m_buttonView->setBorderViewFrame(borderViewFrame);
}

void BorderView::hideWhenOutside(const TouchList& touches) {
    for (const Touch& touch : touches) {
        // The outline's bounds are converted into this view's coordinates so they can be compared
        // with each touch point.
        const QRectF outline = m_buttonView->borderView()->convertRectToView(
            m_buttonView->borderView()->bounds(), this);
        // The first touch outside hides the view and stops; nothing here shows it again.
        if (!outline.contains(touch.locationInView(this))) {
            setHidden(true);
            return;
        }
    }
}

void BorderView::touchesBegan(const TouchList& touches) {
    hideWhenOutside(touches);
}

void BorderView::touchesEnded(const TouchList& touches) {
    hideWhenOutside(touches);
}
