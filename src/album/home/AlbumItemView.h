// AlbumItemView: a paged container of tiles. Its view holds a paging scroll view with one page view
// per page and a page control below. It knows nothing of what the tiles show: it asks its data
// source for the number of items and to fill a tile for an item number. Tiles are made once per
// page and reused; only pages within two page numbers of the loaded page are filled, the other
// tiles are hidden and emptied. Subclasses set the tiles per page, the page count, the page class
// and any extra set-up of a new page.
//
// Refills itself on "NOTIFICATION_RELOAD_ALBUM" (posted after the album list changed in place).
// Main thread only.
#pragma once

#include <QList>
#include <QRectF>

#include "album/home/AlbumItemViewDataSource.h"
#include "album/home/AlbumItemViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform {
class PageControl;
class ScrollView;
}  // namespace platform

class AlbumItemPage;

class AlbumItemView : public platform::ViewController, public platform::ScrollViewDelegate {
    Q_OBJECT
public:
    // The width of one page; pages lie side by side at multiples of it.
    static constexpr qreal kPageWidth = 320;

    explicit AlbumItemView(QObject* parent = nullptr);

    // Both not retained. Set the data source before the view loads to get pages at once.
    AlbumItemViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(AlbumItemViewDataSource* dataSource) { m_dataSource.reset(dataSource); }
    AlbumItemViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumItemViewDelegate* delegate) { m_delegate.reset(delegate); }

    platform::ScrollView* scrollView();
    platform::PageControl* pageControl();
    int lastPage() const { return m_lastPage; }
    // The page views in order.
    const QList<AlbumItemPage*>& visiableItemPool() const { return m_visiableItemPool; }

    virtual int itemsPerPage() { return 0; }
    virtual int pages() { return 0; }

    // Recounts and refills, adding or removing page views when the page count changed.
    void reloadData();
    // Fills the tiles of pages within two page numbers of page `page` (1-based for the first
    // load); does nothing for a page below 1 or above the page count.
    void loadPage(int page);
    // The page control's action: scrolls to its current page.
    void changePage();

    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    // Builds the interface: the paging scroll view and the page control.
    void loadView() override;
    void viewDidLoad() override;
    // Runs after each new page view was added (the newest is visiableItemPool().last()).
    virtual void extraPageUISetting() {}
    // Makes a page of this view's page class with the given frame.
    virtual AlbumItemPage* pageClass(const QRectF& frame);

private:
    void addPageView(int index);
    QRectF pageFrame(int index) const;
    void setContentSizeForPages(int pages);

    platform::DelegatePointer<AlbumItemViewDataSource> m_dataSource;
    platform::DelegatePointer<AlbumItemViewDelegate> m_delegate;
    platform::ScrollView* m_scrollView = nullptr;
    platform::PageControl* m_pageControl = nullptr;
    int m_lastPage = 0;
    QList<AlbumItemPage*> m_visiableItemPool;
};
