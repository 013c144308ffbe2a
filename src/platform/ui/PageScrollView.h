// PageScrollView: a horizontally paged view of pages that each zoom under a pinch, standing in
// for the phone platform's page view with a data source and a delegate.
//
// Only the page in the middle and its two neighbours hold page views; a page view that leaves
// goes into a pool that dequeueReusablePage hands out again (its subviews are the owner's to
// clear). Each page sits in a zooming holder of one page's size (pageSize, the view's size by
// default) at its place in the row; frameForPageAtIndex places the page view inside it (the
// whole holder by default). Subclasses change those two geometry rules.
//
// A swipe that comes to rest on another page makes it the middle page and tells the delegate;
// setCenterPageIndex moves there at once without telling. A page leaving the middle zooms back
// to its full size. Main thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/PageScrollViewDataSource.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform {

class PageScrollView : public View, private ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kMaximumZoomScale = 3;

    explicit PageScrollView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~PageScrollView() override;

    // Neither is retained; QObjects are forgotten when they are destroyed.
    PageScrollViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(PageScrollViewDataSource* dataSource) { m_dataSource.reset(dataSource); }
    PageScrollViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PageScrollViewDelegate* delegate) { m_delegate.reset(delegate); }

    int centerPageIndex() const { return m_centerPage; }
    // Kept within the pages once they are known.
    void setCenterPageIndex(int index);
    int numberOfPages() const { return m_pageCount; }

    // Asks the data source again for the count and every shown page.
    void reloadData();
    // A page view that left the screen, or nullptr.
    View* dequeueReusablePage();
    // The page view of that index while it is held (the middle page and its neighbours).
    View* pageViewAtIndex(int index) const;
    // The paging scroll view, and the zooming holder of a held page.
    ScrollView* pagingScrollView() const { return m_pagingView; }
    ScrollView* zoomViewAtIndex(int index) const;

    // Geometry rules: one page's size, and the page view's frame inside its holder.
    virtual QSizeF pageSize() const;
    virtual QRectF frameForPageAtIndex(int index);

    void layoutSubviews() override;

private:
    class ZoomHolder;
    friend class ZoomHolder;

    void tilePages();
    void recycle(int index);
    void place(int index);
    void settle();
    void holderTapped();

    // ScrollViewDelegate (of the paging view and of every holder).
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) override;
    View* viewForZoomingInScrollView(ScrollView* scrollView) override;

    DelegatePointer<PageScrollViewDataSource> m_dataSource;
    DelegatePointer<PageScrollViewDelegate> m_delegate;
    ScrollView* m_pagingView = nullptr;
    int m_pageCount = 0;
    int m_centerPage = 0;
    bool m_loaded = false;
    QMap<int, ZoomHolder*> m_holders;
    QList<QPointer<View>> m_reusable;
};

}  // namespace platform
