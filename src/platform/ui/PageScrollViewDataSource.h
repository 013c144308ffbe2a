// What a PageScrollView asks its owner and tells it. The page count and the page views are
// required; a page's size and every notice are optional (no size: the page fills its place).
#pragma once

#include <QSizeF>
#include <optional>

namespace platform {

class PageScrollView;
class View;

class PageScrollViewDataSource {
public:
    virtual ~PageScrollViewDataSource() = default;

    virtual int numberOfPagesInPageScrollView(PageScrollView* pageView) = 0;
    // A page view for the index: one from dequeueReusablePage when there is one, else a new one.
    // The page view takes it into its QObject tree when it has no parent.
    virtual View* pageScrollViewViewForPageAtIndex(PageScrollView* pageView, int index) = 0;
    virtual std::optional<QSizeF> pageScrollViewSizeForPageAtIndex(PageScrollView* pageView,
                                                                   int index) {
        return std::nullopt;
    }
};

class PageScrollViewDelegate {
public:
    virtual ~PageScrollViewDelegate() = default;

    // The page in the middle changed, by a swipe that came to rest.
    virtual void pageScrollViewDidChangeToPage(PageScrollView* pageView, int index) {}
    virtual void pageScrollViewWillBeginDragging(PageScrollView* pageView) {}
    // A touch ended on a page without dragging or pinching (a tap).
    virtual void pageScrollViewTouchEnded(PageScrollView* pageView) {}
};

}  // namespace platform
