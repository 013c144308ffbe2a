/*
 * Runs a paged tile view. loadView builds the scroll view and the page control, and viewDidLoad
 * makes one page view per page and fills the tiles around the first page. reloadData later grows
 * or shrinks the set of page views to a new page count and refills them. Scrolling leads to
 * loadPage, which numbers each reused tile with its item and either asks the data source to fill
 * it or hides and empties it.
 */
#include "album/home/AlbumItemView.h"

#include <cmath>
#include <cstdlib>

#include "album/AlbumNames.h"
#include "album/home/AlbumItemButton.h"
#include "album/home/AlbumItemPage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

using namespace platform;

namespace {

// The interface: the tile area, the paging scroll view and the page control beneath it.
const QRectF kViewFrame(0, 0, 320, 304);
const QRectF kScrollFrame(0, 0, 320, 284);
const QRectF kPageControlFrame(0, 284, 320, 20);
// Pages further than this from the loaded page keep their tiles hidden and empty.
constexpr int kFilledPageDistance = 2;

}  // namespace

AlbumItemView::AlbumItemView(QObject* parent) : ViewController(parent) {}

// Calls view() so that the interface, and with it the scroll view, is built before the pointer is
// returned; pageControl does the same.
ScrollView* AlbumItemView::scrollView() {
    view();
    return m_scrollView;
}

PageControl* AlbumItemView::pageControl() {
    view();
    return m_pageControl;
}

void AlbumItemView::loadView() {
    auto* root = new View(kViewFrame);
    m_scrollView = new ScrollView(kScrollFrame);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setAlwaysBounceHorizontal(true);
    m_scrollView->setScrollsToTop(false);
    m_scrollView->setClipsToBounds(true);
    m_scrollView->setDelegate(this);
    root->addSubview(m_scrollView);

    m_pageControl = new PageControl(kPageControlFrame);
    m_pageControl->setHidesForSinglePage(true);
    m_pageControl->setHidden(true);
    m_pageControl->addTarget(
        this, [this] { changePage(); }, ControlEvent::ValueChanged);
    root->addSubview(m_pageControl);
    setView(root);
}

void AlbumItemView::viewDidLoad() {
    // With no data source yet, no page views are made here; a later reloadData adds them, because
    // its loop grows the pool from zero.
    if (dataSource()) {
        const int count = pages();
        m_pageControl->setNumberOfPages(count);
        setContentSizeForPages(count);
        for (int index = 0; index < count; ++index) {
            addPageView(index);
        }
        loadPage(1);
    }
    NotificationCenter::defaultCenter().addObserver(this, albumnames::NOTIFICATION_RELOAD_ALBUM,
                                                    [this](const Notification&) { reloadData(); });
}

AlbumItemPage* AlbumItemView::pageClass(const QRectF& frame) {
    return new AlbumItemPage(frame);
}

// Page `index` starts at x = 320 × index, so the third page starts at x = 640, and it takes the
// scroll view's size.
QRectF AlbumItemView::pageFrame(int index) const {
    return QRectF(kPageWidth * index, 0, m_scrollView->bounds().width(),
                  m_scrollView->bounds().height());
}

void AlbumItemView::setContentSizeForPages(int pages) {
    const QSizeF size = m_scrollView->bounds().size();
    m_scrollView->setContentSize(QSizeF(pages * size.width(), size.height()));
}

void AlbumItemView::addPageView(int index) {
    AlbumItemPage* page = pageClass(pageFrame(index));
    page->setTag(index + 1);
    m_scrollView->addSubview(page);
    // The page is appended before extraPageUISetting runs, so the subclass finds the new page as
    // the pool's last.
    m_visiableItemPool.append(page);
    extraPageUISetting();
}

// Keeps the page control's current page where it can. Example at six a page: 14 items give 3
// pages. After a reload down to 8 items there are 2 pages, the third page view is removed, and a
// current page of 2 moves to 1 with the offset at 320.
void AlbumItemView::reloadData() {
    view();
    int page = m_pageControl->currentPage();
    const int count = pages();
    m_pageControl->setNumberOfPages(count);
    setContentSizeForPages(count);
    while (m_visiableItemPool.size() < count) {
        addPageView(int(m_visiableItemPool.size()));
    }
    while (m_visiableItemPool.size() > count) {
        AlbumItemPage* surplus = m_visiableItemPool.takeLast();
        surplus->removeFromSuperview();
        // A tile of this page may be running its tap handler right now.
        surplus->deleteLater();
    }
    // The page shown may have been removed: go to the last page left rather than show nothing.
    if (count > 0 && page >= count) {
        page = count - 1;
        m_scrollView->setContentOffset(QPointF(page * m_scrollView->bounds().width(), 0));
    }
    loadPage(page + 1);
}

void AlbumItemView::loadPage(int page) {
    const int count = pages();
    if (page < 1 || page > count) {
        return;
    }
    const int items = dataSource() ? dataSource()->numberOfItems() : 0;
    const int perPage = itemsPerPage();
    // The tile at position p of page view i shows item i × perPage + p, so page view 1, position 2
    // is item 8. Tiles whose item is past the count, or that sit on a page view more than two from
    // `page` (compared with its 0-based index), are hidden and emptied; the others are shown and
    // filled.
    for (int index = 0; index < m_visiableItemPool.size() && index < count; ++index) {
        AlbumItemPage* pageView = m_visiableItemPool.at(index);
        pageView->setTag(index + 1);
        pageView->setFrame(pageFrame(index));
        const QList<AlbumItemButton*> tiles = pageView->itemPool();
        for (int position = 0; position < tiles.size(); ++position) {
            AlbumItemButton* tile = tiles.at(position);
            const int item = index * perPage + position;
            tile->setItemIndex(item);
            if (std::abs(page - index) > kFilledPageDistance || item >= items) {
                tile->view()->setHidden(true);
                tile->setAllToNIL();
            } else {
                tile->view()->setHidden(false);
                dataSource()->itemAtIndex(tile, item);
            }
        }
    }
}

void AlbumItemView::changePage() {
    const QSizeF size = scrollView()->bounds().size();
    m_scrollView->scrollRectToVisibleAnimated(
        QRectF(m_pageControl->currentPage() * size.width(), 0, size.width(), size.height()), true);
}

void AlbumItemView::scrollViewDidScroll(ScrollView* scrollView) {
    const qreal width = scrollView->bounds().width();
    if (width <= 0) {
        return;
    }
    // Rounds the offset to the nearest page number, counting from 0. At width 320 an offset of 470
    // gives floor(310 / 320) + 1 = 1, and an offset of 150 gives floor(-10 / 320) + 1 = 0.
    const int page = int(std::floor((scrollView->contentOffset().x() - width / 2) / width)) + 1;
    m_pageControl->setCurrentPage(page);
    // Refills only when the rounded page changes, not on every scroll step.
    if (page != m_lastPage) {
        loadPage(page);
    }
    m_lastPage = page;
}
