// ScrollViewDelegate: what a scroll view tells its owner, standing in for the phone framework's
// scroll-view delegate protocol. Every operation is optional; the defaults do nothing, allow the
// scroll to the top and name no view to zoom (so the scroll view does not zoom).
//
// Order of a drag that flings: WillBeginDragging, DidScroll..., DidEndDraggingWillDecelerate(true),
// WillBeginDecelerating, DidScroll..., DidEndDecelerating. A drag that stops in place ends with
// DidEndDraggingWillDecelerate(false) and nothing more.
#pragma once

namespace platform {

class ScrollView;
class View;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView* scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView) {}
    // After setContentOffsetAnimated / scrollRectToVisibleAnimated / an animated zoom ends.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) {}

    // The subview that pinching scales; nullptr (the default) means no zooming.
    virtual View* viewForZoomingInScrollView(ScrollView* scrollView) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView* scrollView) {}
    virtual void scrollViewDidEndZoomingWithViewAtScale(ScrollView* scrollView, View* view,
                                                        double scale) {}

    virtual bool scrollViewShouldScrollToTop(ScrollView* scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView* scrollView) {}
};

}  // namespace platform
