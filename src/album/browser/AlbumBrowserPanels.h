// AlbumBrowserPanels: how the photo browser's layout and sort panels slide up from under the
// bottom bar and back, and how the search field drops in under the top bar (pushing the photo
// layout down by its height) and leaves again. A panel's button shows it out; the hide button
// behind the panels stays while either panel shows. While out, a panel holds the keys
// (platform::CoveringView): nothing typed reaches the search field behind it, and Escape slides
// it back. Main thread only.
#pragma once

#include <functional>

class AlbumBrowserBars;
namespace platform {
class View;
}  // namespace platform

class AlbumBrowserPanels {
public:
    explicit AlbumBrowserPanels(AlbumBrowserBars& bars);

    void showStylePanel();
    void hideStylePanel();
    void showSortPanel();
    void hideSortPanel();
    // Shows the search field; the photo layout `layout` gives as the animation runs (may be
    // null) moves down to make room.
    void openSearch(const std::function<platform::View*()>& layout);
    // Hides the search field; the photo layout moves back up.
    void closeSearch(const std::function<platform::View*()>& layout);

private:
    AlbumBrowserBars& m_bars;
};
