// TrkScrollView: a one-row horizontal strip of equal cells. Only as many cell views live as cover
// the visible width plus two spares; as the user scrolls, the cell that leaves one end moves to
// the other and the data source refills it for its new index, so the data source is asked only
// when a cell crosses. On release the strip snaps to whole cells and tells its delegate the index
// at the left edge. It is its own scroll-view delegate; delegate() here is the strip's.
// Main thread only.
#pragma once

#include "factory/overlay/TrkScrollViewDataSource.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

class TrkScrollView : public platform::ScrollView, private platform::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit TrkScrollView(const QRectF& frame = {}, QObject* parent = nullptr);

    // Not retained.
    TrkScrollViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(TrkScrollViewDataSource* source) { m_dataSource.reset(source); }
    TrkScrollViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TrkScrollViewDelegate* delegate) { m_delegate.reset(delegate); }

    void reloadData();
    // The cell to refill: nothing before any is loaded, the leftmost while the content moves
    // left, else the rightmost.
    platform::View* dequeReuseCell() const;
    platform::View* viewForRowAtIndex(int index) const;
    void setSelectedIndexWithAnimation(int index, bool animated);
    static void addSubViewInCell(platform::View* view, platform::View* cell);

    const QList<platform::View*>& cellsArray() const { return m_cellsArray; }
    int currentSelectIndex() const { return m_currentSelectIndex; }

private:
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ScrollView* scrollView,
                                                bool decelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView* scrollView) override;
    void scrollLeftToReuseView();
    void scrollRightToReuseView();
    int snappedIndex() const;
    platform::View* cellFor(int index);

    platform::DelegatePointer<TrkScrollViewDataSource> m_dataSource;
    platform::DelegatePointer<TrkScrollViewDelegate> m_delegate;
    QSizeF m_currentContentSize;
    int m_numberOfCells = 0;
    int m_currentSelectIndex = 0;
    int m_targetIndex = -1;
    int m_isSelecting = 0;
    int m_scrollToIndex = 0;
    QList<platform::View*> m_cellsArray;
    QSizeF m_cellSize;
    QPointF m_prevOffset;
    bool m_isScrollingLeft = false;
};
