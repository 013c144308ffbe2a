/*
 * A paging scroll view the size of one page carries a row of ZoomHolder scroll views, each at
 * index times the page width. This view is the delegate of the paging view and of every holder.
 * Each scroll runs tilePages, which keeps holders for the middle page, its neighbours and the
 * pages under the offset, recycles the rest into the reuse pool and asks the data source for the
 * new ones. When a drag, a deceleration or a scroll animation ends, settle makes the page nearest
 * the offset the middle one. Nothing is tiled before the first reloadData.
 */
#include "platform/ui/PageScrollView.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace platform {

// One page's place in the row: a scroll view that zooms the page view and tells its owner about
// taps (a touch that ends where it began, without a drag or a second finger).
class PageScrollView::ZoomHolder : public ScrollView {
public:
    // Zoom runs from 1 to kMaximumZoomScale; at scale 1 the content exactly fills the holder.
    ZoomHolder(PageScrollView* owner, const QRectF& frame) : ScrollView(frame), m_owner(owner) {
        setShowsHorizontalScrollIndicator(false);
        setShowsVerticalScrollIndicator(false);
        setMultipleTouchEnabled(true);
        setMinimumZoomScale(1);
        setMaximumZoomScale(kMaximumZoomScale);
        setContentSize(frame.size());
    }

    QPointer<View> page;

    // m_fingers counts fingers across calls, so a second finger landing during a touch ends the
    // tap candidate. The start point is the first touch's window position.
    void touchesBegan(const TouchList& touches) override {
        m_fingers += static_cast<int>(touches.size());
        m_tapCandidate = m_fingers == 1;
        if (!touches.isEmpty()) {
            m_start = touches.first().windowPoint;
        }
        ScrollView::touchesBegan(touches);
    }
    void touchesMoved(const TouchList& touches) override {
        for (const Touch& touch : touches) {
            const QPointF moved = touch.windowPoint - m_start;
            // A touch whose distance from the start exceeds kDragThreshold, measured by hypot (3,
            // 4 gives 5), is no longer a tap.
            if (std::hypot(moved.x(), moved.y()) > kDragThreshold) {
                m_tapCandidate = false;
            }
        }
        ScrollView::touchesMoved(touches);
    }
    void touchesEnded(const TouchList& touches) override {
        // The tap is decided from the state before the base class handles the end, and the owner
        // is told afterwards. The owner is a QPointer, so a destroyed owner is not called.
        const bool tapped = m_tapCandidate && !isDragging() && !isZooming();
        m_fingers = std::max(0, m_fingers - static_cast<int>(touches.size()));
        m_tapCandidate = false;
        ScrollView::touchesEnded(touches);
        if (tapped && m_owner) {
            m_owner->holderTapped();
        }
    }
    void touchesCancelled(const TouchList& touches) override {
        m_fingers = std::max(0, m_fingers - static_cast<int>(touches.size()));
        m_tapCandidate = false;
        ScrollView::touchesCancelled(touches);
    }

private:
    QPointer<PageScrollView> m_owner;
    int m_fingers = 0;
    bool m_tapCandidate = false;
    QPointF m_start;
};

PageScrollView::PageScrollView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    m_pagingView = new ScrollView(QRectF(QPointF(0, 0), frame.size()));
    m_pagingView->setPagingEnabled(true);
    m_pagingView->setDirectionalLockEnabled(true);
    m_pagingView->setShowsHorizontalScrollIndicator(false);
    m_pagingView->setShowsVerticalScrollIndicator(false);
    m_pagingView->setScrollsToTop(false);
    m_pagingView->setMultipleTouchEnabled(true);
    m_pagingView->setDelegate(this);
    addSubview(m_pagingView);
}

PageScrollView::~PageScrollView() {
    // The holders go with the paging view; no notice may reach this half-destroyed object.
    m_pagingView->setDelegate(nullptr);
    for (ZoomHolder* holder : std::as_const(m_holders)) {
        holder->setDelegate(nullptr);
    }
}

QSizeF PageScrollView::pageSize() const {
    return bounds().size();
}

QRectF PageScrollView::frameForPageAtIndex(int index) {
    (void)index;
    return QRectF(QPointF(0, 0), pageSize());
}

// Before the first reloadData the count is unknown, so the index is only kept non-negative.
// reloadData clamps it later: 7 stored, then 3 pages, gives 2.
void PageScrollView::setCenterPageIndex(int index) {
    if (m_loaded) {
        index = std::clamp(index, 0, std::max(0, m_pageCount - 1));
    }
    m_centerPage = std::max(0, index);
    if (m_loaded) {
        // tilePages is called directly rather than relying on a scroll notice from setting the
        // offset.
        m_pagingView->setContentOffset(QPointF(m_centerPage * pageSize().width(), 0));
        tilePages();
    }
}

void PageScrollView::reloadData() {
    // All held pages go to the pool first, so the data source can dequeue them again for the new
    // count.
    for (int index : m_holders.keys()) {
        recycle(index);
    }
    PageScrollViewDataSource* source = m_dataSource.get();
    m_pageCount = source ? std::max(0, source->numberOfPagesInPageScrollView(this)) : 0;
    m_loaded = true;
    m_centerPage = std::clamp(m_centerPage, 0, std::max(0, m_pageCount - 1));
    const QSizeF page = pageSize();
    m_pagingView->setFrame(QRectF(QPointF(0, 0), page));
    m_pagingView->setContentSize(QSizeF(page.width() * m_pageCount, page.height()));
    m_pagingView->setContentOffset(QPointF(m_centerPage * page.width(), 0));
    tilePages();
}

// Pool entries are QPointers: a page destroyed while pooled reads as null and is dropped here.
View* PageScrollView::dequeueReusablePage() {
    while (!m_reusable.isEmpty()) {
        if (View* page = m_reusable.takeLast()) {
            return page;
        }
    }
    return nullptr;
}

View* PageScrollView::pageViewAtIndex(int index) const {
    const ZoomHolder* holder = m_holders.value(index);
    return holder ? holder->page.data() : nullptr;
}

ScrollView* PageScrollView::zoomViewAtIndex(int index) const {
    return m_holders.value(index);
}

void PageScrollView::layoutSubviews() {
    if (!m_loaded) {
        return;
    }
    const QSizeF page = pageSize();
    if (m_pagingView->frame().size() != page) {
        // A new page size moves every page: build them again at the new places.
        reloadData();
    }
}

void PageScrollView::tilePages() {
    if (!m_loaded) {
        return;
    }
    const qreal width = pageSize().width();
    QSet<int> wanted;
    if (m_pageCount > 0 && width > 0) {
        const qreal x = m_pagingView->contentOffset().x();
        // First and last pages under the offset. With width 320 and offset 480, pages 1 and 2 are
        // both partly shown; at offset 640 both values are 2. The set removes duplicates, and
        // indices outside 0..count-1 are dropped.
        const int firstShown = static_cast<int>(std::floor(x / width));
        const int lastShown = static_cast<int>(std::floor((x + width - 1) / width));
        for (int index :
             {m_centerPage - 1, m_centerPage, m_centerPage + 1, firstShown, lastShown}) {
            if (index >= 0 && index < m_pageCount) {
                wanted.insert(index);
            }
        }
    }
    // keys() is a copy, so recycle may remove entries during the loop.
    for (int index : m_holders.keys()) {
        if (!wanted.contains(index)) {
            recycle(index);
        }
    }
    for (int index : std::as_const(wanted)) {
        if (!m_holders.contains(index)) {
            place(index);
        }
    }
}

void PageScrollView::recycle(int index) {
    ZoomHolder* holder = m_holders.take(index);
    if (!holder) {
        return;
    }
    if (View* page = holder->page) {
        page->removeFromSuperview();
        // The page is re-parented to this view, so deleting the holder does not delete it. The
        // reset transform undoes any zoom before reuse.
        page->setParent(this);  // outlives its holder
        page->setViewTransform(QTransform());
        m_reusable.append(page);
    }
    // The delegate is cleared before deleteLater, so the holder's late notices never reach this
    // view.
    holder->setDelegate(nullptr);
    holder->removeFromSuperview();
    holder->deleteLater();
}

void PageScrollView::place(int index) {
    const QSizeF size = pageSize();
    // The holder is registered even when no page view comes back, so tilePages does not ask again
    // for this index while it stays wanted.
    auto* holder = new ZoomHolder(this, QRectF(QPointF(index * size.width(), 0), size));
    holder->setDelegate(this);
    m_holders.insert(index, holder);
    m_pagingView->addSubview(holder);
    View* page =
        m_dataSource ? m_dataSource->pageScrollViewViewForPageAtIndex(this, index) : nullptr;
    if (!page) {
        return;
    }
    // A dequeued page leaves the pool. A parent is set only on an orphan, so a caller's ownership
    // is kept.
    m_reusable.removeAll(page);
    if (!page->parent()) {
        page->setParent(this);
    }
    page->setHidden(false);
    page->setFrame(frameForPageAtIndex(index));
    holder->addSubview(page);
    holder->page = page;
}

void PageScrollView::settle() {
    const qreal width = pageSize().width();
    if (m_pageCount == 0 || width <= 0) {
        return;
    }
    // The nearest page wins: offset 500 with width 320 gives 1.56, rounded to 2.
    const int index =
        std::clamp(static_cast<int>(std::lround(m_pagingView->contentOffset().x() / width)), 0,
                   m_pageCount - 1);
    if (index == m_centerPage) {
        return;
    }
    // The page leaving the middle is zoomed back to 1 before the switch.
    if (ZoomHolder* former = m_holders.value(m_centerPage)) {
        former->setZoomScale(1);
    }
    m_centerPage = index;
    tilePages();
    if (m_delegate) {
        m_delegate->pageScrollViewDidChangeToPage(this, index);
    }
}

void PageScrollView::holderTapped() {
    if (m_delegate) {
        m_delegate->pageScrollViewTouchEnded(this);
    }
}

void PageScrollView::scrollViewDidScroll(ScrollView* scrollView) {
    if (scrollView == m_pagingView) {
        tilePages();
    }
}

// Forwarded for any scroll view, including a holder panning a zoomed page.
void PageScrollView::scrollViewWillBeginDragging(ScrollView* scrollView) {
    if (m_delegate) {
        m_delegate->pageScrollViewWillBeginDragging(this);
    }
}

void PageScrollView::scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView,
                                                            bool decelerate) {
    // A drag that ends without deceleration is already at rest; otherwise
    // scrollViewDidEndDecelerating settles.
    if (scrollView == m_pagingView && !decelerate) {
        settle();
    }
}

void PageScrollView::scrollViewDidEndDecelerating(ScrollView* scrollView) {
    if (scrollView == m_pagingView) {
        settle();
    }
}

void PageScrollView::scrollViewDidEndScrollingAnimation(ScrollView* scrollView) {
    if (scrollView == m_pagingView) {
        settle();
    }
}

View* PageScrollView::viewForZoomingInScrollView(ScrollView* scrollView) {
    // Only holders appear in the map, so the paging view gets nullptr and does not zoom.
    for (ZoomHolder* holder : std::as_const(m_holders)) {
        if (holder == scrollView) {
            return holder->page;
        }
    }
    return nullptr;
}

}  // namespace platform
