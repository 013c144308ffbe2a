/*
 * Checks PgvScrollView, a paging view that asks a data source for the page count, a view per page
 * and an optional page size. It tells a delegate about page changes, drags and taps. Pages plays
 * both roles, reuses views through dequeueReusablePage and counts the views it had to create. The
 * fixture sets the centre page, connects Pages, reloads and settles before each check. Only the
 * centre page and its neighbours hold views, and moving in code sends no delegate calls.
 */
#include "platform/ui/PgvScrollView.h"

#include <gtest/gtest.h>

#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::PageScrollView;
using platform::PgvScrollView;
using platform::View;
using testsupport::settle;

// Pages of one size (or none), counting the page views it had to make.
class Pages : public platform::PageScrollViewDataSource, public platform::PageScrollViewDelegate {
public:
    // count is the page total. size is returned for every page, and nullopt means no size is
    // given. made counts the new views. notices logs delegate calls in order.
    int count = 10;
    std::optional<QSizeF> size;
    int made = 0;
    QStringList notices;

    int numberOfPagesInPageScrollView(PageScrollView*) override { return count; }
    View* pageScrollViewViewForPageAtIndex(PageScrollView* pageView, int index) override {
        // Asks for a released view first, so views of pages that left the window are reused. The
        // reuse test puts an upper bound on made.
        View* page = pageView->dequeueReusablePage();
        if (!page) {
            page = new View;
            ++made;
        }
        // The tag is the index, so a reused view can be checked for having been retagged.
        page->setTag(index);
        return page;
    }
    std::optional<QSizeF> pageScrollViewSizeForPageAtIndex(PageScrollView*, int) override {
        return size;
    }
    void pageScrollViewDidChangeToPage(PageScrollView*, int index) override {
        notices << QStringLiteral("page %1").arg(index);
    }
    void pageScrollViewWillBeginDragging(PageScrollView*) override { notices << "drag"; }
    void pageScrollViewTouchEnded(PageScrollView*) override { notices << "tap"; }
};

class PgvScrollViewTest : public testsupport::UiTest {
protected:
    PgvScrollView* show(int center = 0) {
        view = new PgvScrollView(QRectF(0, 0, 320, 480));
        window()->windowView()->addSubview(view);
        view->setCenterPageIndex(center);
        view->setDataSource(&pages);
        view->setDelegate(&pages);
        view->reloadData();
        settle();
        return view;
    }
    // Probes every index below count. pageViewAtIndex is null for pages that hold no view.
    QList<int> heldPages() const {
        QList<int> held;
        for (int i = 0; i < pages.count; ++i) {
            if (view->pageViewAtIndex(i)) {
                held << i;
            }
        }
        return held;
    }
    // view is a QPointer, so it is already null if a test deleted it, and the delete does nothing.
    void TearDown() override {
        delete view;
        UiTest::TearDown();
    }

    Pages pages;
    QPointer<PgvScrollView> view;
};

// A fitted 200×100 page is centred in 320×480: x = (320 − 200) / 2 = 60 and y = (480 − 100) / 2 =
// 190. No size, or a zero side, falls back to the whole page.
TEST_F(PgvScrollViewTest, APageTakesTheSizeItsDataSourceGivesCentredOrTheWholePage) {
    const struct {
        const char* name;
        std::optional<QSizeF> size;
        QRectF frame;
    } cases[] = {
        {"fitted", QSizeF(200, 100), QRectF(60, 190, 200, 100)},
        {"as large as the page", QSizeF(320, 480), QRectF(0, 0, 320, 480)},
        {"no size", std::nullopt, QRectF(0, 0, 320, 480)},
        {"a zero side", QSizeF(0, 100), QRectF(0, 0, 320, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pages.size = c.size;
        show(3);
        ASSERT_NE(view->pageViewAtIndex(3), nullptr);
        EXPECT_EQ(view->pageViewAtIndex(3)->frame(), c.frame);
        // Each page's zoom view sits at index × 320 across the content, so page 3 starts at 960.
        EXPECT_EQ(view->zoomViewAtIndex(3)->frame(), QRectF(3 * 320, 0, 320, 480));
        // Deleted per case, so the next show builds a new view with the next size.
        delete view;
    }
}

TEST_F(PgvScrollViewTest, OnlyTheMiddlePageAndItsNeighboursHoldViewsWhichAreReused) {
    show(0);
    // Page 0 has no page before it, so only 0 and 1 hold views. Likewise page 9, the last, holds 8
    // and 9.
    EXPECT_EQ(heldPages(), (QList<int>{0, 1}));
    view->setCenterPageIndex(5);
    EXPECT_EQ(heldPages(), (QList<int>{4, 5, 6}));
    EXPECT_EQ(view->pageViewAtIndex(5)->tag(), 5);
    view->setCenterPageIndex(9);
    EXPECT_EQ(heldPages(), (QList<int>{8, 9}));
    // 42 is past the ten pages and is clamped to 9.
    view->setCenterPageIndex(42);
    EXPECT_EQ(view->centerPageIndex(), 9) << "kept within the pages";
    // At most three pages hold views at once, so three views are enough when views are reused.
    EXPECT_LE(pages.made, 3) << "page views that left were handed out again";
    EXPECT_TRUE(pages.notices.isEmpty()) << "moving by code tells nothing";
}

TEST_F(PgvScrollViewTest, SwipesTapsAndPinchesReachTheOwner) {
    show(0);
    // A leftward drag of 280 points turns to page 1. The delegate hears the drag start and then
    // the page change.
    testsupport::drag(view, QPointF(300, 240), QPointF(20, 240));
    settle();
    EXPECT_EQ(view->centerPageIndex(), 1);
    EXPECT_EQ(pages.notices, (QStringList{"drag", "page 1"}));

    pages.notices.clear();
    testsupport::tap(view);
    settle();
    EXPECT_EQ(pages.notices, QStringList{"tap"});

    // Pinching page 1's zoom view by 2 scales it above 1.2 and does not move back to page 0.
    testsupport::pinch(view->zoomViewAtIndex(1), 2);
    settle();
    EXPECT_GT(view->zoomViewAtIndex(1)->zoomScale(), 1.2);
    EXPECT_FALSE(pages.notices.contains("page 0"));
}

}  // namespace
