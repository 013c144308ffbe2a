/*
 * A scroll view that runs one stored action after the base class handles a moving touch, and
 * another after it handles an ending touch.
 */
#include "album/browser/ImageScrollView.h"

ImageScrollView::ImageScrollView(const QRectF& frame, QObject* parent) : ScrollView(frame, parent) {
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
}

void ImageScrollView::addTargetActionForControlEvents(QObject* target, std::function<void()> action,
                                                      int controlEvent) {
    if (controlEvent == kMoveEvent) {
        m_moved = {target, std::move(action)};
    } else if (controlEvent == kEndEvent) {
        m_ended = {target, std::move(action)};
    }
}

void ImageScrollView::touchesMoved(const platform::TouchList& touches) {
    // Base scrolling runs first, so the action sees the offset this move produced.
    ScrollView::touchesMoved(touches);
    m_moved.run();
}

void ImageScrollView::touchesEnded(const platform::TouchList& touches) {
    ScrollView::touchesEnded(touches);
    m_ended.run();
}
