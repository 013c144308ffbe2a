/*
 * Tests the horizontal cell strip. A fixture source hands out 88 x 72 cells for a 320-point strip
 * and records which indices the strip asks for and selects. Scrolling is driven one point at a
 * time, and a release is fed to the strip's scroll delegate. Together they check how many cells
 * exist, when cells are recycled, how a reload resets the strip and where the strip snaps.
 */
#include "factory/overlay/TrkScrollView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <memory>

#include "factory/overlay/TrkScrollViewCell.h"

namespace {

// Hands out TrkScrollViewCells, refilling the strip's dequeued cell whenever there is one (also
// while the strip reloads), and records every request.
struct Source : TrkScrollViewDataSource, TrkScrollViewDelegate {
    // Reuses the strip's dequeued cell when there is one and builds a new cell only otherwise, so
    // made counts every cell ever built.
    explicit Source(int count) : count(count) {}
    int numberOfscrollView(TrkScrollView*) override { return count; }
    platform::View* viewForSrollViewAtIndex(TrkScrollView* strip, int index) override {
        asked.append(index);
        if (platform::View* reused = strip->dequeReuseCell()) {
            return reused;
        }
        ++made;
        return new TrkScrollViewCell(QRectF(0, 0, 88, 72));
    }
    QSizeF sizeForCellOfScrollView(TrkScrollView*) override { return {88, 72}; }
    void scrollViewDidSelectCellAtIndex(TrkScrollView*, int index) override {
        selected.append(index);
    }
    int count;
    int made = 0;
    QList<int> asked;
    QList<int> selected;
};

struct Strip {
    explicit Strip(int count) : source(count) {
        strip = std::make_unique<TrkScrollView>(QRectF(0, 0, 320, 72));
        strip->setDataSource(&source);
        strip->setDelegate(&source);
        strip->reloadData();
        // Cleared after the first load, so tests see only the requests caused by what they do
        // next.
        source.asked.clear();
    }
    // Scrolls a point at a time, as a finger does.
    void scrollTo(qreal x) {
        // Steps by at most one point, so 0 to 2.5 goes 1, 2, 2.5, letting the strip see each
        // crossing as a drag would. The last step lands exactly on x, so the loop ends.
        qreal at = strip->contentOffset().x();
        while (at != x) {
            at += x > at ? std::min<qreal>(1, x - at) : std::max<qreal>(-1, x - at);
            strip->setContentOffset(QPointF(at, 0));
        }
    }
    void release() {
        // Calls the delegate installed on the strip's ScrollView base, as a finger lifting without
        // momentum would; the tests then expect a selection once the snap ends.
        strip->platform::ScrollView::delegate()->scrollViewDidEndDraggingWillDecelerate(strip.get(),
                                                                                        false);
    }
    Source source;
    std::unique_ptr<TrkScrollView> strip;
};

bool waitFor(const std::function<bool()>& done) {
    // Pumps events for up to 10 seconds so an animated snap can finish, then reports whether the
    // condition holds.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

TEST(TrkScrollViewTest, KeepsTheVisibleCellsAndTwoSpares) {
    Strip ten(10);
    // Ten rows get six cells, the visible ones plus two spares. The content is one cell wider than
    // the rows, 11 x 88 = 968 and 3 x 88 = 264, and with two rows scrolling needs no new cell.
    EXPECT_EQ(ten.source.made, 6);
    EXPECT_EQ(ten.strip->cellsArray().size(), 6);
    EXPECT_EQ(ten.strip->contentSize().width(), 968);

    Strip two(2);
    EXPECT_EQ(two.source.made, 2);
    EXPECT_EQ(two.strip->contentSize().width(), 264);
    two.scrollTo(100);
    EXPECT_TRUE(two.source.asked.isEmpty());
}

TEST(TrkScrollViewTest, AsksOnlyWhenACellCrossesAnEnd) {
    Strip strip(10);
    // Cell 0 spans 0..88 and leaves only once the offset passes 88, so at 89 it is reused for
    // index 6. At 648 the window ends at 968, the content's end, after also asking for 7 to 9.
    // Going back to 0 asks for indices 3 down to 0 without building a cell.
    strip.scrollTo(88);
    EXPECT_TRUE(strip.source.asked.isEmpty());
    strip.scrollTo(89);
    EXPECT_EQ(strip.source.asked, QList<int>({6}));
    strip.scrollTo(120);
    EXPECT_EQ(strip.source.asked, QList<int>({6}));
    strip.scrollTo(648);
    EXPECT_EQ(strip.source.asked, QList<int>({6, 7, 8, 9}));
    EXPECT_NE(strip.strip->viewForRowAtIndex(9), nullptr);
    EXPECT_EQ(strip.strip->viewForRowAtIndex(9)->frame().x(), 9 * 88);
    strip.source.asked.clear();
    strip.scrollTo(0);
    EXPECT_EQ(strip.source.asked, QList<int>({3, 2, 1, 0}));
    EXPECT_EQ(strip.source.made, 6);
    EXPECT_EQ(strip.strip->viewForRowAtIndex(0)->frame().x(), 0);
}

TEST(TrkScrollViewTest, ReloadWhileScrolledRecyclesNothing) {
    Strip strip(10);
    strip.scrollTo(300);
    strip.source.asked.clear();
    // Reloading returns to offset 0 and asks for rows 0 to 5 afresh, each laid out at its index
    // times 88.
    strip.strip->reloadData();
    EXPECT_EQ(strip.strip->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(strip.source.asked, QList<int>({0, 1, 2, 3, 4, 5}));
    for (int index = 0; index < 6; ++index) {
        ASSERT_NE(strip.strip->viewForRowAtIndex(index), nullptr) << index;
        EXPECT_EQ(strip.strip->viewForRowAtIndex(index)->frame().x(), index * 88);
    }
}

TEST(TrkScrollViewTest, NoCellsIgnoresScrolling) {
    // With zero rows, scrolling neither asks for nor keeps any cell.
    Strip strip(0);
    strip.scrollTo(40);
    EXPECT_TRUE(strip.strip->cellsArray().isEmpty());
    EXPECT_TRUE(strip.source.asked.isEmpty());
}

struct SnapCase {
    const char* name;
    qreal releasedAt;
    qreal settlesAt;
    int index;
};

class TrkScrollViewSnapTest : public testing::TestWithParam<SnapCase> {};

// The source's selection callback marks the end of the snap. The settled offset is a whole
// multiple of 88, and the reported index matches it.
TEST_P(TrkScrollViewSnapTest, SnapsToWholeCells) {
    Strip strip(10);
    strip.scrollTo(GetParam().releasedAt);
    strip.release();
    ASSERT_TRUE(waitFor([&] { return !strip.source.selected.isEmpty(); }));
    EXPECT_EQ(strip.source.selected, QList<int>({GetParam().index}));
    EXPECT_EQ(strip.strip->contentOffset().x(), GetParam().settlesAt);
}

// Half a cell is 44 points. 130 is 42 past 88 and goes back, while 133 is 45 past and goes on to
// 176. Exactly 44 stays at 0, and a release on a boundary stays there.
INSTANTIATE_TEST_SUITE_P(
    Releases, TrkScrollViewSnapTest,
    testing::Values(SnapCase{"BackToOne", 130, 88, 1}, SnapCase{"OnToTwo", 133, 176, 2},
                    SnapCase{"ExactHalfStays", 44, 0, 0}, SnapCase{"OnACell", 176, 176, 2}),
    [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

}  // namespace
