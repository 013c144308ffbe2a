/*
 * Tests the paging behaviour shared by album item views, using the home grid as the concrete view.
 * CountingSource supplies a chosen number of items, names each tile after its item, and records
 * which items were requested. That record shows which pages were filled on first load, on
 * scrolling, on reload and on the reload notification. Checks cover page views and their frames,
 * scroll content size, the page control, and tiles hidden and emptied past the item count or far
 * from the current page.
 */
#include "album/home/AlbumItemView.h"

#include <QMap>
#include <QPointer>

#include <gtest/gtest.h>

#include "album/home/AlbumHomeGridStyleView.h"
#include "album/home/AlbumItemButton.h"
#include "album/home/AlbumItemPage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// A data source of a given number of items that names each tile after its item and records
// which items it was asked for.
class CountingSource : public QObject, public AlbumItemViewDataSource {
public:
    int items = 0;
    QList<int> asked;

    // Returns the count as currently set, so a test changes it and then reloads to change the
    // pages.
    int numberOfItems() override { return items; }
    void itemAtIndex(AlbumItemButton* tile, int index) override {
        asked.append(index);
        tile->setName(QStringLiteral("Item %1").arg(index));
    }
};

class AlbumItemViewTest : public testsupport::UiTest {
protected:
    // Six tiles a page: the home grid is the framework's one concrete view.
    AlbumHomeGridStyleView* makeView(int items, bool withSource = true) {
        source.items = items;
        auto* itemView = new AlbumHomeGridStyleView(window()->windowView());
        if (withSource) {
            itemView->setDataSource(&source);
        }
        window()->windowView()->addSubview(itemView->view());
        return itemView;
    }

    static AlbumItemButton* tileAt(AlbumItemView* itemView, int page, int position) {
        return itemView->visiableItemPool().at(page)->itemPool().at(position);
    }

    static bool shown(AlbumItemButton* tile) { return !tile->view()->isHidden(); }

    // Counts only the page views among the scroll view's subviews, to show that removed pages are
    // taken out of it.
    static int pageViewsInScrollView(AlbumItemView* itemView) {
        int count = 0;
        for (platform::View* sub : itemView->scrollView()->subviews()) {
            count += qobject_cast<AlbumItemPage*>(sub) ? 1 : 0;
        }
        return count;
    }

    CountingSource source;
};

TEST_F(AlbumItemViewTest, FirstLoadLaysOutPagesAndFillsThoseWithinTwoOfPageOne) {
    AlbumItemView* itemView = makeView(30);

    // 30 items at six a page make 5 pages; each page's tag is its index plus one, and it sits 320
    // points further right.
    ASSERT_EQ(itemView->visiableItemPool().size(), 5);
    EXPECT_EQ(pageViewsInScrollView(itemView), 5);
    EXPECT_EQ(itemView->pageControl()->numberOfPages(), 5);
    EXPECT_EQ(itemView->scrollView()->contentSize(),
              QSizeF(5 * 320, itemView->scrollView()->bounds().height()));
    for (int page = 0; page < 5; ++page) {
        AlbumItemPage* pageView = itemView->visiableItemPool().at(page);
        EXPECT_EQ(pageView->tag(), page + 1);
        EXPECT_EQ(pageView->frame().x(), 320 * page);
    }
    // Pages 1 to 4 hold items 0 to 23; the fifth page waits until it comes near.
    QList<int> expected;
    for (int item = 0; item < 24; ++item) {
        expected.append(item);
    }
    // Requests arrive in item order, which shows the fill runs page by page and position by
    // position.
    EXPECT_EQ(source.asked, expected);
    EXPECT_TRUE(shown(tileAt(itemView, 3, 5)));
    EXPECT_EQ(tileAt(itemView, 3, 5)->itemIndex(), 23);
    EXPECT_FALSE(shown(tileAt(itemView, 4, 0)));
}

TEST_F(AlbumItemViewTest, ScrollingNearAPageFillsItAndMovesThePageControl) {
    AlbumItemView* itemView = makeView(30);
    source.asked.clear();

    // Jumping to page 4 makes it current, fills it with items 24 to 29 and leaves page 0 four
    // pages away.
    itemView->scrollView()->setContentOffset(QPointF(4 * 320, 0));

    EXPECT_EQ(itemView->pageControl()->currentPage(), 4);
    EXPECT_EQ(itemView->lastPage(), 4);
    AlbumItemButton* first = tileAt(itemView, 4, 0);
    EXPECT_TRUE(shown(first));
    EXPECT_EQ(first->itemIndex(), 24);
    EXPECT_EQ(first->name(), QStringLiteral("Item 24"));
    EXPECT_TRUE(source.asked.contains(29));
    // Pages more than two away are hidden and emptied.
    EXPECT_FALSE(shown(tileAt(itemView, 0, 0)));
    EXPECT_TRUE(tileAt(itemView, 0, 0)->name().isEmpty());

    // A scroll within the same page asks nothing again.
    source.asked.clear();
    // An offset of 40 points is still on page 4, so no items are requested again.
    itemView->scrollView()->setContentOffset(QPointF(4 * 320 + 40, 0));
    EXPECT_TRUE(source.asked.isEmpty());
}

TEST_F(AlbumItemViewTest, TilesPastTheItemCountAreHiddenAndEmptiedOnReload) {
    AlbumItemView* itemView = makeView(8);
    // Item 7 is page 1, position 1; reloading with 7 items must hide it and clear its name.
    AlbumItemButton* eighth = tileAt(itemView, 1, 1);
    ASSERT_TRUE(shown(eighth));
    ASSERT_EQ(eighth->name(), QStringLiteral("Item 7"));

    source.items = 7;
    itemView->reloadData();

    EXPECT_FALSE(shown(eighth));
    EXPECT_TRUE(eighth->name().isEmpty());
    EXPECT_TRUE(shown(tileAt(itemView, 1, 0)));
}

TEST_F(AlbumItemViewTest, ReloadAddsAndRemovesPageViewsAsThePageCountChanges) {
    // 13 items need three pages, and 30 need five.
    AlbumItemView* itemView = makeView(13);  // three pages
    ASSERT_EQ(itemView->visiableItemPool().size(), 3);

    source.items = 30;
    itemView->reloadData();
    EXPECT_EQ(itemView->visiableItemPool().size(), 5);
    EXPECT_EQ(pageViewsInScrollView(itemView), 5);
    EXPECT_EQ(itemView->visiableItemPool().at(4)->frame().x(), 4 * 320);

    // Down by two pages: both surplus pages go.
    QPointer<AlbumItemPage> fourth = itemView->visiableItemPool().at(3);
    QPointer<AlbumItemPage> fifth = itemView->visiableItemPool().at(4);
    source.items = 13;
    itemView->reloadData();
    // The settle runs before the QPointers are checked; both must then be null, so the surplus
    // pages are destroyed, not only hidden.
    testsupport::settle();
    EXPECT_EQ(itemView->visiableItemPool().size(), 3);
    EXPECT_EQ(pageViewsInScrollView(itemView), 3);
    EXPECT_TRUE(fourth.isNull());
    EXPECT_TRUE(fifth.isNull());
    EXPECT_EQ(itemView->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(itemView->scrollView()->contentSize().width(), 3 * 320);
}

TEST_F(AlbumItemViewTest, ReloadWhileOnARemovedPageShowsTheLastPageLeft) {
    AlbumItemView* itemView = makeView(30);
    itemView->scrollView()->setContentOffset(QPointF(4 * 320, 0));

    source.items = 13;
    itemView->reloadData();

    // The offset moves from page 4 to page 2, the last of the three pages left, and that page is
    // filled; its first tile is item 12.
    EXPECT_EQ(itemView->scrollView()->contentOffset(), QPointF(2 * 320, 0));
    EXPECT_EQ(itemView->pageControl()->currentPage(), 2);
    AlbumItemButton* last = tileAt(itemView, 2, 0);
    EXPECT_TRUE(shown(last));
    EXPECT_EQ(last->name(), QStringLiteral("Item 12"));
}

TEST_F(AlbumItemViewTest, ReloadNotificationRefillsWithOrWithoutADataSourceAtLoad) {
    AlbumItemView* withSource = makeView(2);
    AlbumItemView* withoutSource = makeView(2, false);
    EXPECT_EQ(withoutSource->visiableItemPool().size(), 0);
    // The source is set late; only the reload notification makes this view build its pages.
    withoutSource->setDataSource(&source);

    source.items = 9;
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("NOTIFICATION_RELOAD_ALBUM"));

    for (AlbumItemView* itemView : {withSource, withoutSource}) {
        ASSERT_EQ(itemView->visiableItemPool().size(), 2);
        // Nine items need two pages; item 8 is page 1, position 2 in both views.
        EXPECT_EQ(tileAt(itemView, 1, 2)->name(), QStringLiteral("Item 8"));
    }
}

TEST_F(AlbumItemViewTest, PageControlScrollsToItsPage) {
    AlbumItemView* itemView = makeView(30);
    itemView->pageControl()->setCurrentPage(2);
    // The page control acts only on a value-changed event, so the test sends one after setting the
    // page.
    itemView->pageControl()->sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
    testsupport::settle();

    EXPECT_EQ(itemView->scrollView()->contentOffset(), QPointF(2 * 320, 0));
    EXPECT_EQ(itemView->lastPage(), 2);
}

}  // namespace
