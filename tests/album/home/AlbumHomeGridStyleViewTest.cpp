/*
 * Tests the home screen's album grid view together with its tiles and pages. HomeItems serves as
 * both data source and delegate: it numbers items the way the home screen does, gives each album
 * tile a frame style and picture, and records taps. The fixture builds a view on the window, and
 * helper functions reach a tile either by page and position or by scrolling to an item's page.
 * Tests cover the item and page counts, the count badge, how frame styles cycle, the page layout,
 * the lock picture cut by the mask, and tap reporting.
 */
#include "album/home/AlbumHomeGridStyleView.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "album/home/AlbumHomeGridStyleViewPage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// The "Add Album" tile appears only while there are fewer than this many albums.
constexpr int kAlbumLimit = 24;

// Loads a themed image by name, so expected pictures are compared with what the theme supplies.
QImage art(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Serves n albums the way the home screen numbers them: item 0 promotes, items 1 to n are
// albums, and item n + 1 adds an album while there are fewer than 24. Album k wears the frame
// style of its position; with the lock on, album tiles show the lock picture. Taps are recorded.
class HomeItems : public QObject, public AlbumItemViewDataSource, public AlbumItemViewDelegate {
public:
    int albums = 0;
    bool locked = false;
    QPointer<AlbumHomeGridStyleView> itemView;
    QList<int> selected;

    // For example, 5 albums give 5 + 1 + 1 = 7 items, while 24 albums give 24 + 1 + 0 = 25 items.
    int numberOfItems() override { return albums + 1 + (albums < kAlbumLimit ? 1 : 0); }
    // Configures a tile for an item, making this object the tile's tap delegate; item index minus
    // one is the album number.
    void itemAtIndex(AlbumItemButton* tile, int index) override {
        tile->setDelegate(this);
        auto* homeTile = qobject_cast<AlbumHomeGridStyleButtonItemView*>(tile);
        const int album = index - 1;
        if (index == 0) {
            tile->setName(QString());
        } else if (albums < kAlbumLimit && album == albums) {
            tile->setName(QStringLiteral("Add Album"));
            tile->setAddIcon(true);
        } else {
            tile->setAddIcon(false);
            // Styles cycle through the view's frame styles; with 6 styles, album 6 gets style
            // index 0 again.
            itemView->applyFrameStyle(homeTile, album % AlbumHomeGridStyleView::kFrameStyleCount);
            tile->setName(QStringLiteral("Album %1").arg(album));
            tile->setCount(album);
            tile->setPhotoImage(locked ? art(QStringLiteral("Home/ma_st_bg"))
                                       : art(QStringLiteral("Home/ma_dt_bg")));
        }
    }
    void itemSelected(int index) override { selected.append(index); }
};

class AlbumHomeGridStyleViewTest : public testsupport::UiTest {
protected:
    // Builds a grid view on the window for the given album count; it loads its pages from
    // HomeItems.
    AlbumHomeGridStyleView* makeView(int albums) {
        home.albums = albums;
        auto* itemView = new AlbumHomeGridStyleView(window()->windowView());
        home.itemView = itemView;
        itemView->setDataSource(&home);
        itemView->setDelegate(&home);
        window()->windowView()->addSubview(itemView->view());
        return itemView;
    }

    // Looks in the loaded page pool, so the page must exist; the tile may be hidden.
    static AlbumHomeGridStyleButtonItemView* tileAt(AlbumItemView* itemView, int page,
                                                    int position) {
        return qobject_cast<AlbumHomeGridStyleButtonItemView*>(
            itemView->visiableItemPool().at(page)->itemPool().at(position));
    }

    // The tile showing `item`, found by scrolling its page into view.
    static AlbumHomeGridStyleButtonItemView* showItem(AlbumItemView* itemView, int item) {
        // Pages are 320 points wide and hold kItemsPerPage tiles. With 6 per page, item 24 is on
        // page 4 at position 0.
        const int page = item / AlbumHomeGridStyleView::kItemsPerPage;
        itemView->scrollView()->setContentOffset(QPointF(page * 320, 0));
        return tileAt(itemView, page, item % AlbumHomeGridStyleView::kItemsPerPage);
    }

    HomeItems home;
};

TEST_F(AlbumHomeGridStyleViewTest, ItemsAndPagesFollowTheAlbumCount) {
    struct Case {
        int albums;
        int items;
        int pages;
        int addItem;  // -1: no "Add Album" tile
    };
    // Six tiles a page: 7 items need 2 pages and 25 need 5. With 24 albums, item 24 is album 23,
    // not an add tile.
    const Case cases[] = {{0, 2, 1, 1}, {5, 7, 2, 6}, {23, 25, 5, 24}, {24, 25, 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.albums);
        AlbumHomeGridStyleView* itemView = makeView(c.albums);
        EXPECT_EQ(home.numberOfItems(), c.items);
        EXPECT_EQ(itemView->visiableItemPool().size(), c.pages);
        EXPECT_EQ(itemView->pageControl()->numberOfPages(), c.pages);
        // A single page hides the page control.
        EXPECT_EQ(itemView->pageControl()->isHidden(), c.pages == 1);

        // The last page shows exactly the items left over.
        AlbumHomeGridStyleButtonItemView* last = showItem(itemView, c.items - 1);
        const int lastPage = c.pages - 1;
        // On the last page, tiles at positions past the item count stay hidden; for 7 items, only
        // positions 0 and 1 of page 1 are shown.
        for (int position = 0; position < AlbumHomeGridStyleView::kItemsPerPage; ++position) {
            const int item = lastPage * AlbumHomeGridStyleView::kItemsPerPage + position;
            EXPECT_EQ(testsupport::isShown(tileAt(itemView, lastPage, position)->view()),
                      item < c.items)
                << "item " << item;
        }
        const bool lastIsAdd = last->name() == QStringLiteral("Add Album");
        EXPECT_EQ(lastIsAdd, c.addItem >= 0);
        if (lastIsAdd) {
            EXPECT_EQ(last->itemIndex(), c.addItem);
            // The add tile hides both the count and its badge frame.
            EXPECT_TRUE(last->countLabel()->isHidden());
            EXPECT_TRUE(last->countFrameImageView()->isHidden());
        }
        delete itemView;
    }
}

TEST_F(AlbumHomeGridStyleViewTest, CountShowsNinetyNinePlusAboveNinetyNine) {
    AlbumHomeGridStyleButtonItemView tile;
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
    for (const auto& [count, text] : cases) {
        tile.setCount(count);
        EXPECT_EQ(tile.countLabel()->text(), QString::fromLatin1(text)) << count;
        EXPECT_EQ(tile.count(), 0);
    }
    tile.setAddIcon(true);
    EXPECT_TRUE(tile.countLabel()->isHidden());
    // Turning the add icon off shows the count and its badge frame again.
    tile.setAddIcon(false);
    EXPECT_FALSE(tile.countLabel()->isHidden());
    EXPECT_FALSE(tile.countFrameImageView()->isHidden());
}

TEST_F(AlbumHomeGridStyleViewTest, SeventhAlbumWearsFrameStyleOneAgain) {
    AlbumHomeGridStyleView* itemView = makeView(8);
    // Six styles, each with a frame, a mask and a highlighted frame.
    ASSERT_EQ(itemView->frameImages().size(), 6);
    ASSERT_EQ(itemView->maskImages().size(), 6);
    ASSERT_EQ(itemView->frameHighLightedImages().size(), 6);

    struct Case {
        int album;
        int style;  // as the theme numbers it, 1 to 6
    };
    // The theme numbers styles from 1, so the tile's index is one less; album 6 wraps to style 1
    // and album 7 to style 2.
    for (const Case& c : {Case{0, 1}, Case{5, 6}, Case{6, 1}, Case{7, 2}}) {
        SCOPED_TRACE(c.album);
        // Album k is item k + 1, because item 0 is the promotional tile.
        AlbumHomeGridStyleButtonItemView* tile = showItem(itemView, c.album + 1);
        EXPECT_EQ(tile->frameIndex(), c.style - 1);
        const QImage normal = tile->frameButton()->imageForState(platform::ControlState::Normal);
        ASSERT_FALSE(normal.isNull());
        EXPECT_EQ(normal, art(QStringLiteral("Home/ma_xc%1_btn").arg(c.style)));
        EXPECT_EQ(tile->frameButton()->imageForState(platform::ControlState::Highlighted),
                  art(QStringLiteral("Home/ma_xc%1_btn1").arg(c.style)));
        EXPECT_EQ(tile->mastImage(), art(QStringLiteral("Home/ma_xc%1_bg").arg(c.style)));
    }
}

TEST_F(AlbumHomeGridStyleViewTest, NewPagesGiveEveryTileAStyleAndTheCountBadge) {
    // 30 albums give 31 items over six pages, so every tile on every page is checked, including
    // the empty ones.
    AlbumHomeGridStyleView* itemView = makeView(30);
    for (AlbumItemPage* page : itemView->visiableItemPool()) {
        for (AlbumItemButton* item : page->itemPool()) {
            auto* tile = qobject_cast<AlbumHomeGridStyleButtonItemView*>(item);
            ASSERT_GE(tile->frameIndex(), 0);
            ASSERT_LT(tile->frameIndex(), 6);
            EXPECT_EQ(tile->frameButton()->imageForState(platform::ControlState::Normal),
                      itemView->frameImages().at(tile->frameIndex()));
            EXPECT_FALSE(tile->countFrameImageView()->image().isNull());
        }
    }
}

TEST_F(AlbumHomeGridStyleViewTest, PageHoldsSixHiddenTilesInTwoRowsOfThree) {
    AlbumHomeGridStyleViewPage page(QRectF(0, 0, 320, 284));
    ASSERT_EQ(page.itemPool().size(), 6);
    // Columns start 105 points apart at x 5, and rows start 140 points apart at y 10; every tile
    // is 100 by 130.
    const QPointF corners[] = {{5, 10}, {110, 10}, {215, 10}, {5, 150}, {110, 150}, {215, 150}};
    for (int position = 0; position < 6; ++position) {
        platform::View* tileView = page.itemPool().at(position)->view();
        EXPECT_EQ(tileView->frame().topLeft(), corners[position]);
        EXPECT_EQ(tileView->frame().size(), QSizeF(100, 130));
        EXPECT_TRUE(tileView->isHidden());
        EXPECT_EQ(tileView->superview(), &page);
    }
}

TEST_F(AlbumHomeGridStyleViewTest, LockPictureShowsCutByTheFrameMask) {
    home.locked = true;
    AlbumHomeGridStyleView* itemView = makeView(3);
    const QImage lock = art(QStringLiteral("Home/ma_st_bg"));
    ASSERT_FALSE(lock.isNull());

    AlbumHomeGridStyleButtonItemView* album = tileAt(itemView, 0, 1);
    EXPECT_EQ(album->photoImage(), lock);
    // The picture view shows the lock picture only inside the mask's window.
    const QImage shown = album->photoImageView()->image().convertToFormat(QImage::Format_ARGB32);
    const QImage mask = album->mastImage()
                            .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(200, 200));
    int outside = 0;
    int inside = 0;
    // Samples every 7th pixel. Only fully transparent and fully opaque mask pixels are checked, so
    // soft mask edges are skipped.
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            const int maskAlpha = qAlpha(mask.pixel(x, y));
            const int alpha = qAlpha(shown.pixel(x, y));
            if (maskAlpha == 0) {
                EXPECT_EQ(alpha, 0) << x << "," << y;
                ++outside;
            } else if (maskAlpha == 255) {
                EXPECT_EQ(alpha, 255) << x << "," << y;
                ++inside;
            }
        }
    }
    // Both kinds of pixel must occur, or the comparison would prove nothing.
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);

    // The promotional and "Add Album" tiles keep no lock picture.
    EXPECT_TRUE(tileAt(itemView, 0, 0)->photoImage().isNull());
    // With 3 albums, position 4 of page 0 is item 4, the add tile.
    EXPECT_TRUE(tileAt(itemView, 0, 4)->photoImage().isNull());
}

TEST_F(AlbumHomeGridStyleViewTest, TapReportsTheTileItemToTheDelegate) {
    AlbumHomeGridStyleView* itemView = makeView(23);
    // Item 3 is on page 0, which is already loaded.
    testsupport::tap(tileAt(itemView, 0, 3)->frameButton());
    // 23 albums put the add tile at item 24, which is page 4, position 0; that page is scrolled
    // into view before it is tapped.
    AlbumHomeGridStyleButtonItemView* add = showItem(itemView, 24);
    testsupport::settle();
    testsupport::tap(add->frameButton());
    EXPECT_EQ(home.selected, (QList<int>{3, 24}));

    // Without a delegate a tap does nothing.
    add->setDelegate(nullptr);
    testsupport::tap(add->frameButton());
    EXPECT_EQ(home.selected.size(), 2);
}

}  // namespace
