/*
 * Tests CrossTableView, a table whose rows each hold up to a column count of cells. Owner serves
 * as both data source and delegate: it hands out numbered cells and records which heights and taps
 * the grid reports. Each test sets Owner's fields, calls show() to build and lay out a grid 300 by
 * 400, and checks rows, cell frames, reuse while scrolling, single selection, background colour
 * while selected, and the reuse pool on reload and on memory warnings.
 */
#include "shell/widgets/CrossTableView.h"

#include <QHash>
#include <QPointer>

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "shell/widgets/CrossTableViewRowCell.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;

constexpr quint32 kNone = CrossTableView::kNoSelection;

// An owner of N numbered cells (each cell's tag is its index) that records what the grid asks
// and tells.
class Owner : public CrossTableViewDataSource, public CrossTableViewDelegate {
public:
    // Fields the tests set before show(). answersHeights false means the grid is not to ask for
    // heights, and rows are then 44 high. hearsTaps false hides the delegate's select operation,
    // and reuses false makes every request build a new cell.
    quint32 cells = 0;
    quint32 columns = 3;
    bool answersHeights = false;
    bool hearsTaps = true;
    bool reuses = true;
    QHash<quint32, qreal> heights;  // cells not listed are 10 high
    QHash<quint32, QSizeF> sizes;   // cells made with a size of their own
    QList<quint32> heightsAsked;
    QList<quint32> taps;
    int cellsMade = 0;

    quint32 crossTableViewNumberOfCells(CrossTableView*) override { return cells; }
    quint32 crossTableViewColumnsPerRow(CrossTableView*) override { return columns; }
    // Takes a pooled cell when reuses is set, otherwise builds one. Only built cells count in
    // cellsMade.
    CrossTableViewCell* crossTableViewCellForRowAtIndex(CrossTableView* grid,
                                                        quint32 index) override {
        CrossTableViewCell* cell =
            reuses ? grid->dequeueReusableCrossCellWithIdentifier("Cell") : nullptr;
        if (!cell) {
            // Cells without an entry in sizes get a zero size; the tests expect such cells to fill
            // their whole place in the row.
            const QSizeF size = sizes.value(index, QSizeF(0, 0));
            cell = new CrossTableViewCell(QRectF(QPointF(), size), "Cell");
            ++cellsMade;
        }
        // Set on every call, because a dequeued cell still carries the tag of the index it showed
        // before.
        cell->setTag(int(index));
        return cell;
    }

    bool hasHeightForRowAtIndex() const override { return answersHeights; }
    qreal crossTableViewHeightForRowAtIndex(CrossTableView*, quint32 index) override {
        // Records every index asked about, so a test can check that no place past the last cell
        // was asked.
        heightsAsked << index;
        return heights.value(index, 10);
    }
    bool hasDidSelectRowAtIndex() const override { return hearsTaps; }
    void crossTableViewDidSelectRowAtIndex(CrossTableView*, quint32 index) override {
        taps << index;
    }
};

class CrossTableViewTest : public testsupport::UiTest {
protected:
    // A grid 300 points wide (so three columns are 100 points each) and 400 high.
    void show() {
        // Cell frames are relative to their row, so the y of 40 never shows in them.
        grid = new CrossTableView(QRectF(0, 40, 300, 400));
        grid->setTheDataSource(&owner);
        grid->setTheDelegate(&owner);
        window()->windowView()->addSubview(grid);
        // settle runs pending events after the reload, so layout has finished before a test looks
        // at cells.
        grid->reloadData();
        settle();
    }
    // Indexes of the selected cells among those on screen.
    QList<quint32> selectedOnScreen() {
        QList<quint32> selected;
        for (quint32 i = 0; i < owner.cells; ++i) {
            // cellForRowAtIndex gives null for cells whose row is off screen, so only cells on
            // screen count.
            if (CrossTableViewCell* cell = grid->cellForRowAtIndex(i); cell && cell->isSelected()) {
                selected << i;
            }
        }
        return selected;
    }

    Owner owner;
    CrossTableView* grid = nullptr;
};

TEST_F(CrossTableViewTest, CellsFillRowsOfTheColumnCount) {
    struct Case {
        quint32 cells, columns;
        int rows;
    };
    // The rows are the cells divided by the columns, rounded up. For example, 7 cells in rows of 3
    // take 3 rows, and 0 cells take none.
    for (const Case& c : {Case{0, 3, 0}, Case{1, 3, 1}, Case{5, 3, 2}, Case{6, 3, 2}, Case{7, 3, 3},
                          Case{4, 1, 4}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 cells, %2 a row").arg(c.cells).arg(c.columns).toStdString());
        owner.cells = c.cells;
        owner.columns = c.columns;
        show();
        EXPECT_EQ(grid->numberOfRowsInSection(0), c.rows);
        for (quint32 i = 0; i < c.cells; ++i) {
            CrossTableViewCell* cell = grid->cellForRowAtIndex(i);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->tag(), int(i));
            // Each row is 300 wide, split evenly. Cell 4 in rows of 3 sits at x = (4 % 3) * 100 =
            // 100, with y 0 within its row and the default height 44.
            const qreal width = 300.0 / c.columns;
            EXPECT_EQ(cell->frame(), QRectF((i % c.columns) * width, 0, width, 44));
        }
        EXPECT_EQ(grid->cellForRowAtIndex(c.cells), nullptr) << "past the last cell";
        // show() makes a new grid each round, so the old one is deleted here.
        delete grid;
    }
}

TEST_F(CrossTableViewTest, ARowIsAsHighAsItsHighestCellAndSizedCellsAreCentred) {
    owner.cells = 5;
    owner.answersHeights = true;
    // Row 0 holds cells 0 to 2 (30, 60 and 20), so it is 60 high. Row 1 holds cells 3 and 4 (50
    // and 70), so it is 70 high and starts at y 60.
    owner.heights = {{0, 30}, {1, 60}, {2, 20}, {3, 50}, {4, 70}};
    owner.sizes = {{4, QSizeF(40, 20)}};
    show();
    EXPECT_EQ(grid->rectForRowAtIndexPath({0, 0}), QRectF(0, 0, 300, 60));
    EXPECT_EQ(grid->rectForRowAtIndexPath({0, 1}), QRectF(0, 60, 300, 70));
    // The short last row asks only for its own cells.
    EXPECT_TRUE(std::all_of(owner.heightsAsked.cbegin(), owner.heightsAsked.cend(),
                            [](quint32 index) { return index < 5; }));
    EXPECT_EQ(grid->cellForRowAtIndex(3)->frame(), QRectF(0, 0, 100, 70));
    // Cell 4's place spans x 100 to 200, so its 40 by 20 size is centred at x 100 + (100 - 40) / 2
    // = 130 and y (70 - 20) / 2 = 25.
    EXPECT_EQ(grid->cellForRowAtIndex(4)->frame(), QRectF(130, 25, 40, 20))
        << "a cell with a size of its own keeps it, centred in its place";
    // Row 1 holds cells 3 and 4, side by side.
    const QList<platform::View*> row = grid->cellForRowAtIndex(3)->superview()->subviews();
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row[1], grid->cellForRowAtIndex(4));
}

TEST_F(CrossTableViewTest, ScrollingReusesCellsAndKeepsTheSelection) {
    owner.cells = 400;
    owner.columns = 4;
    show();
    // 400 cells in rows of 4 make 100 rows of 44, so the content is 4400 high.
    EXPECT_EQ(grid->numberOfRowsInSection(0), 100);
    testsupport::tap(grid->cellForRowAtIndex(6));
    ASSERT_EQ(grid->selectedIndex(), 6u);
    for (qreal y = 0; y <= 4000; y += 37) {
        grid->setContentOffset(QPointF(0, y));
        // The top row shown is y / 44 rounded down, and its first cell is 4 times that. For
        // example, y 74 gives row 1 and cell 4. Cell 6 is on screen while row 0 or row 1 is at the
        // top.
        const quint32 firstShown = quint32(y / 44) * 4;
        ASSERT_NE(grid->cellForRowAtIndex(firstShown), nullptr);
        EXPECT_EQ(grid->cellForRowAtIndex(firstShown)->tag(), int(firstShown));
        EXPECT_EQ(selectedOnScreen(), firstShown <= 6 ? QList<quint32>{6} : QList<quint32>{})
            << "only the selected index shows selected, however its cell was reused";
    }
    // The loop ends at y 3996, far below row 0.
    EXPECT_EQ(grid->cellForRowAtIndex(0), nullptr) << "its row is off screen";
    // A 400-high view can show parts of at most 11 rows of 44, so no more than 44 cells need to
    // exist.
    EXPECT_LE(owner.cellsMade, 11 * 4) << "only the rows on screen hold cells";
    // Index 7 is in row 1, so scrolling it to the top gives an offset of 44 and brings cell 6 back
    // into view.
    grid->scrollToRowAtIndexAtScrollPositionAnimated(7, platform::TableViewScrollPosition::Top,
                                                     false);
    EXPECT_EQ(grid->contentOffset().y(), 44);
    EXPECT_EQ(selectedOnScreen(), QList<quint32>{6});
}

TEST_F(CrossTableViewTest, TapsSelectTheTappedCellButNotTheEmptyEndOfAShortRow) {
    owner.cells = 5;
    show();
    testsupport::tap(grid->cellForRowAtIndex(4));
    testsupport::tap(grid->cellForRowAtIndex(1));
    EXPECT_EQ(owner.taps, (QList<quint32>{4, 1}));
    // Only the last tapped cell stays selected.
    EXPECT_EQ(selectedOnScreen(), QList<quint32>{1});

    testsupport::tap(grid->cellForRowAtIndex(1));
    EXPECT_EQ(owner.taps, (QList<quint32>{4, 1, 1})) << "the selected cell tells again";
    EXPECT_EQ(selectedOnScreen(), QList<quint32>{1});

    // Row 1 holds cells 3 and 4; its third place is empty.
    testsupport::tapAt(grid, QPointF(250, 44 + 22));
    EXPECT_EQ(owner.taps.size(), 3);
    EXPECT_EQ(grid->selectedIndex(), 1u);
    EXPECT_EQ(selectedOnScreen(), QList<quint32>{1});

    // Without the delegate's operation taps change nothing.
    owner.hearsTaps = false;
    testsupport::tap(grid->cellForRowAtIndex(3));
    EXPECT_EQ(grid->selectedIndex(), 1u);
    EXPECT_EQ(selectedOnScreen(), QList<quint32>{1});
}

TEST_F(CrossTableViewTest, AColourGivenWhileSelectedShowsOnceUnselected) {
    owner.cells = 3;
    show();
    CrossTableViewCell* cell = grid->cellForRowAtIndex(2);
    cell->setBackgroundColor(Qt::red);
    testsupport::tap(cell);
    // Calls the base View's backgroundColor, the colour actually on screen. The cell's own
    // backgroundColor returns the colour the owner last set.
    const auto shown = [cell] { return static_cast<platform::View*>(cell)->backgroundColor(); };
    EXPECT_EQ(shown(), QColor(0, 0, 255));
    cell->setBackgroundColor(Qt::green);
    EXPECT_EQ(shown(), QColor(0, 0, 255)) << "the owner's colour waits";
    EXPECT_EQ(cell->backgroundColor(), QColor(Qt::green));

    // Deselecting an index that is not selected leaves the selection as it is.
    grid->deselectCellAtIndex(1);
    EXPECT_EQ(grid->selectedIndex(), 2u) << "not the selected index: nothing happens";
    grid->deselectCellAtIndex(2);
    EXPECT_EQ(grid->selectedIndex(), kNone);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(shown(), QColor(Qt::green));
}

TEST_F(CrossTableViewTest, ReloadAndMemoryWarningsEmptyThePool) {
    owner.cells = 9;
    show();
    testsupport::tap(grid->cellForRowAtIndex(5));
    const int made = owner.cellsMade;
    // A reload clears the selection and puts the cells in the pool. The rows built again take them
    // back, so the pool ends empty.
    grid->reloadData();
    EXPECT_EQ(grid->selectedIndex(), kNone);
    EXPECT_TRUE(selectedOnScreen().isEmpty());
    EXPECT_EQ(owner.cellsMade, made) << "the rebuilt rows took their old cells from the pool";
    EXPECT_EQ(grid->dequeueReusableCrossCellWithIdentifier("Cell"), nullptr);
    EXPECT_EQ(grid->dequeueReusableCrossCellWithIdentifier(QString()), nullptr);

    // An owner that makes new cells every time leaves the old ones pooled.
    owner.reuses = false;
    // QPointer turns null once the cell it tracks is deleted, so the test can see when the old
    // cell is let go.
    QPointer<CrossTableViewCell> old = grid->cellForRowAtIndex(0);
    grid->reloadData();
    ASSERT_EQ(grid->queuePool().value("Cell").size(), 9);
    EXPECT_FALSE(old->isSelected());
    platform::NotificationCenter::defaultCenter().postNotificationName(
        CrossTableView::kMemoryWarningNotification);
    EXPECT_TRUE(grid->queuePool().isEmpty());
    // The pooled cells are gone only after settle runs the event loop, so their deletion is
    // deferred.
    settle();
    EXPECT_TRUE(old.isNull()) << "pooled cells the grid owned are let go";
    EXPECT_EQ(grid->cellForRowAtIndex(0)->tag(), 0);
}

}  // namespace
