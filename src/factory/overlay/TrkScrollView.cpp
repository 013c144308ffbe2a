/*
 * Lays out a horizontal strip of equal cells and recycles them as it scrolls: reloadData builds
 * the live cells left to right, and each didScroll moves a cell that left one end to the other and
 * has the data source refill it through cellFor. m_currentSelectIndex is the data index of the
 * leftmost live cell, and m_cellsArray keeps the live cells in left-to-right order.
 */
#include "factory/overlay/TrkScrollView.h"

#include "factory/overlay/TrkScrollViewCell.h"

// Points the base view's scroll events at this object's private handlers; the strip's own delegate
// is a separate pointer.
TrkScrollView::TrkScrollView(const QRectF& frame, QObject* parent) : ScrollView(frame, parent) {
    ScrollView::setDelegate(this);
}

void TrkScrollView::reloadData() {
    // The offset goes back to the start without recycling anything.
    ScrollView::setDelegate(nullptr);
    setContentOffset(QPointF(0, 0));
    const QList<platform::View*> old = subviews();
    for (platform::View* view : old) {
        view->removeFromSuperview();
        view->deleteLater();
    }
    m_cellsArray.clear();
    m_currentSelectIndex = 0;
    m_targetIndex = -1;
    const qreal width = frame().width();
    const qreal height = frame().height();
    setContentSize(QSizeF(width, height));
    m_currentContentSize = QSizeF(0, height);
    ScrollView::setDelegate(this);
    setShowsHorizontalScrollIndicator(false);
    m_numberOfCells = dataSource() != nullptr ? dataSource()->numberOfscrollView(this) : 0;
    m_cellSize = delegate() != nullptr ? delegate()->sizeForCellOfScrollView(this) : QSizeF();
    m_prevOffset = QPointF(0, 0);
    m_isSelecting = 0;
    // The cells are listed only once all are made, so a data source that dequeues first gets
    // nothing to reuse while the strip fills.
    QList<platform::View*> cells;
    for (int i = 0; i < m_numberOfCells; ++i) {
        platform::View* cell = dataSource()->viewForSrollViewAtIndex(this, i);
        if (cell == nullptr) {
            break;
        }
        cell->setFrame(QRectF(QPointF(m_currentContentSize.width(), 0), m_cellSize));
        cell->setBackgroundColor({});
        if (auto* trkCell = qobject_cast<TrkScrollViewCell*>(cell)) {
            trkCell->setIndex(i);
        }
        addSubview(cell);
        cells.append(cell);
        m_currentContentSize.rwidth() += m_cellSize.width();
        // Filling stops once the live cells span the visible width plus two cells: at width 320
        // with 88-point cells the sixth makes 528 - 176 = 352 > 320, so six cells live.
        if (m_currentContentSize.width() - 2 * m_cellSize.width() > width) {
            break;
        }
        // The content is sized for every data cell plus one, e.g. 11 x 88 = 968 for ten, though
        // only the live cells exist.
        setContentSize(QSizeF((m_numberOfCells + 1) * m_cellSize.width(), height));
    }
    m_cellsArray = cells;
}

platform::View* TrkScrollView::dequeReuseCell() const {
    if (m_cellsArray.isEmpty()) {
        return nullptr;
    }
    return m_isScrollingLeft ? m_cellsArray.first() : m_cellsArray.last();
}

platform::View* TrkScrollView::viewForRowAtIndex(int index) const {
    for (platform::View* cell : m_cellsArray) {
        if (auto* trkCell = qobject_cast<TrkScrollViewCell*>(cell);
            trkCell && trkCell->index() == index) {
            return cell;
        }
    }
    return nullptr;
}

void TrkScrollView::setSelectedIndexWithAnimation(int index, bool animated) {
    m_targetIndex = index;
    m_scrollToIndex = index;
    // With the selecting flag set, the next didScroll recycles several cells in one pass until the
    // leftmost index reaches the target, instead of one per event.
    m_isSelecting = 1;
    setContentOffsetAnimated(QPointF(index * m_cellSize.width(), contentOffset().y()), animated);
}

void TrkScrollView::addSubViewInCell(platform::View* view, platform::View* cell) {
    view->setFrame(cell->bounds());
    cell->addSubview(view);
}

platform::View* TrkScrollView::cellFor(int index) {
    platform::View* cell = dataSource()->viewForSrollViewAtIndex(this, index);
    if (auto* trkCell = qobject_cast<TrkScrollViewCell*>(cell)) {
        trkCell->setIndex(index);
    }
    return cell;
}

void TrkScrollView::scrollViewDidScroll(platform::ScrollView* scrollView) {
    Q_UNUSED(scrollView);
    if (m_cellsArray.isEmpty() || dataSource() == nullptr) {
        return;
    }
    const QPointF offset = contentOffset();
    // A growing x offset means the content moves left; an unchanged one counts as rightward.
    m_isScrollingLeft = m_prevOffset.x() < offset.x();
    if (m_isScrollingLeft) {
        scrollLeftToReuseView();
    } else {
        scrollRightToReuseView();
    }
    m_prevOffset = offset;
}

void TrkScrollView::scrollLeftToReuseView() {
    for (;;) {
        platform::View* first = m_cellsArray.first();
        // The leftmost cell is recycled only once it lies more than a full cell past the left
        // edge, so one spare stays there.
        if (first->frame().x() - contentOffset().x() >= -first->frame().width()) {
            return;
        }
        const int loaded = int(m_cellsArray.size());
        // Stops at the end of the data: with six live cells, leftmost index 4 and ten cells, the
        // next index 10 is past the last.
        if (m_currentSelectIndex + loaded > m_numberOfCells - 1) {
            return;
        }
        const int next = m_currentSelectIndex + loaded;
        ++m_currentSelectIndex;
        const QRectF last = m_cellsArray.last()->frame();
        // The data source should refill dequeReuseCell(), here the leftmost cell, which then moves
        // just right of the last.
        platform::View* cell = cellFor(next);
        if (cell == nullptr) {
            return;
        }
        cell->setFrame(QRectF(last.right(), 0, cell->frame().width(), cell->frame().height()));
        if (cell->superview() != this) {
            addSubview(cell);
        }
        // A recycled live cell leaves its old place; a freshly made view leaves the list full, so
        // the old leftmost entry is dropped instead.
        m_cellsArray.removeOne(cell);
        if (m_cellsArray.size() >= loaded) {
            m_cellsArray.removeFirst();
        }
        m_cellsArray.append(cell);
        if (m_isSelecting == 0) {
            return;
        }
        if (m_currentSelectIndex >= m_targetIndex) {
            m_isSelecting = 0;
            return;
        }
    }
}

void TrkScrollView::scrollRightToReuseView() {
    for (;;) {
        platform::View* first = m_cellsArray.first();
        // Rightward, a cell is recycled as soon as the leftmost cell's left edge comes into view,
        // filling the gap with the previous index.
        if (first->frame().x() - contentOffset().x() <= 0) {
            return;
        }
        --m_currentSelectIndex;
        // At index 0 nothing precedes the leftmost cell, so no cell moves.
        if (m_currentSelectIndex < 0) {
            m_currentSelectIndex = 0;
            return;
        }
        const QRectF firstFrame = first->frame();
        const int loaded = int(m_cellsArray.size());
        platform::View* cell = cellFor(m_currentSelectIndex);
        if (cell == nullptr) {
            return;
        }
        cell->setFrame(QRectF(firstFrame.x() - cell->frame().width(), 0, cell->frame().width(),
                              cell->frame().height()));
        if (cell->superview() != this) {
            addSubview(cell);
        }
        m_cellsArray.removeOne(cell);
        if (m_cellsArray.size() >= loaded) {
            m_cellsArray.removeLast();
        }
        m_cellsArray.prepend(cell);
        if (m_isSelecting == 0) {
            return;
        }
        if (m_currentSelectIndex < m_targetIndex) {
            m_isSelecting = 0;
            return;
        }
    }
}

int TrkScrollView::snappedIndex() const {
    const int cell = int(m_cellSize.width());
    if (cell <= 0) {
        return 0;
    }
    const int x = int(contentOffset().x());
    int index = x / cell;
    // Rounds to the nearest cell, ties down: with 88-point cells an offset of 130 gives 1
    // (remainder 42) and 140 gives 2 (remainder 52).
    if (x % cell > cell / 2.0) {
        ++index;
    }
    return index;
}

void TrkScrollView::scrollViewDidEndDraggingWillDecelerate(platform::ScrollView* scrollView,
                                                           bool decelerate) {
    Q_UNUSED(scrollView);
    if (decelerate) {
        return;
    }
    const int index = snappedIndex();
    m_scrollToIndex = index;
    // Already on a boundary there is nothing to animate, so the delegate is told at once;
    // otherwise the snap animation's end reports the index.
    if (index * m_cellSize.width() == contentOffset().x()) {
        if (delegate() != nullptr) {
            delegate()->scrollViewDidSelectCellAtIndex(this, index);
        }
        return;
    }
    setContentOffsetAnimated(QPointF(index * m_cellSize.width(), contentOffset().y()), true);
}

void TrkScrollView::scrollViewDidEndDecelerating(platform::ScrollView* scrollView) {
    Q_UNUSED(scrollView);
    const int index = snappedIndex();
    m_scrollToIndex = index;
    // Alignment is checked before the snap; with paging on or when already aligned the delegate
    // hears the index here rather than waiting for the animation's end.
    const bool atCell = index * m_cellSize.width() == contentOffset().x();
    setContentOffsetAnimated(QPointF(index * m_cellSize.width(), contentOffset().y()), true);
    if (delegate() != nullptr && (isPagingEnabled() || atCell)) {
        delegate()->scrollViewDidSelectCellAtIndex(this, m_scrollToIndex);
    }
}

void TrkScrollView::scrollViewDidEndScrollingAnimation(platform::ScrollView* scrollView) {
    Q_UNUSED(scrollView);
    if (delegate() != nullptr) {
        delegate()->scrollViewDidSelectCellAtIndex(this, m_scrollToIndex);
    }
}
