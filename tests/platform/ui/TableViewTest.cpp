/*
 * Checks TableView against Rows, which is both data source and delegate. Rows serves row titles
 * from its sections, records delegate calls as "section.row" strings in events, and records each
 * willDisplay in displayed. The fixture's show() puts the table 40 points down in the window,
 * connects it to rows and settles, so the first layout has placed cells before any check. With no
 * headers, rows are 44 points tall, and the worked offsets below come from that. The tests cover
 * cell reuse, loading on demand, pinned headers, selection, the detail button, deleting by circle
 * or swipe, reordering, batched updates, scrolling to a row and the grouped style.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/TableCellControl.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TableHelpers.h"
#include "support/UiHelpers.h"

namespace {

using platform::IndexPath;
using platform::TableCellControl;
using platform::TableView;
using platform::TableViewCell;
using testsupport::settle;

// For example, {0, 2} gives "0.2", the form used in every event string.
QString name(const IndexPath& path) {
    return QStringLiteral("%1.%2").arg(path.section).arg(path.row);
}

// A list of sections of row titles that records what the table tells it.
class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    QList<QStringList> sections;
    QStringList headers;
    QStringList events;
    // Counts only cells made new, not cells taken from the reuse pool, so tests can tell how well
    // cells were reused.
    int cellsMade = 0;
    // Both flags feed the has... hooks. Tests turn them off to check that the delete and reorder
    // controls are no longer offered.
    bool commits = true;
    bool moves = true;
    std::optional<int> refuseRow;  // willSelect answers "none" for this row
    std::optional<int> detailRow;  // this row gets a detail disclosure button
    QList<IndexPath> displayed;

    int numberOfSectionsInTableView(TableView*) override { return int(sections.size()); }
    int tableViewNumberOfRowsInSection(TableView*, int section) override {
        // value() returns an empty list for a section that does not exist, so such a section
        // reports 0 rows.
        return int(sections.value(section).size());
    }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* table,
                                                  const IndexPath& path) override {
        // A new cell is made only when the pool has none for "Row".
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = new TableViewCell(platform::TableViewCellStyle::Default, "Row");
            ++cellsMade;
        }
        cell->textLabel()->setText(sections[path.section][path.row]);
        // Only the row number is compared, so detailRow applies in every section. An empty
        // detailRow matches no row.
        cell->setAccessoryType(detailRow == path.row
                                   ? platform::TableViewCellAccessoryType::DetailDisclosureButton
                                   : platform::TableViewCellAccessoryType::None);
        return cell;
    }
    QString tableViewTitleForHeaderInSection(TableView*, int section) override {
        return headers.value(section);
    }
    bool hasCommitEditingStyleForRowAtIndexPath() const override { return commits; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView* table,
                                                      platform::TableViewCellEditingStyle,
                                                      const IndexPath& path) override {
        events << "commit " + name(path);
        // The model loses the row before the table is told. The count the table reads back then
        // matches the deletion, while a mismatch would be logged and reloaded.
        sections[path.section].removeAt(path.row);
        table->deleteRowsAtIndexPathsWithRowAnimation({path},
                                                      platform::TableViewRowAnimation::Fade);
    }
    bool hasMoveRowAtIndexPathToIndexPath() const override { return moves; }
    void tableViewMoveRowAtIndexPathToIndexPath(TableView*, const IndexPath& from,
                                                const IndexPath& to) override {
        events << "move " + name(from) + " to " + name(to);
        // QList::move shifts the rows in between the same way as TableRowUpdate::afterMove. Only
        // moves within one section are handled.
        sections[from.section].move(from.row, to.row);
    }

    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*,
                                                               const IndexPath& path) override {
        events << "willSelect " + name(path);
        if (refuseRow == path.row) {
            return std::nullopt;
        }
        return path;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& path) override {
        events << "didSelect " + name(path);
    }
    void tableViewDidDeselectRowAtIndexPath(TableView*, const IndexPath& path) override {
        events << "didDeselect " + name(path);
    }
    void tableViewWillDisplayCellForRowAtIndexPath(TableView*, TableViewCell*,
                                                   const IndexPath& path) override {
        displayed << path;
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView*,
                                                           const IndexPath& path) override {
        events << "accessory " + name(path);
    }
};

// For example, numbered(3) gives "Row 0", "Row 1" and "Row 2".
QStringList numbered(int count, const QString& prefix = "Row ") {
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        rows << prefix + QString::number(i);
    }
    return rows;
}

class TableViewTest : public testsupport::UiTest {
protected:
    // A plain table of 400 points under the status bar, with `rows` as its data.
    void show(TableView* made) {
        table = made;
        window()->windowView()->addSubview(table);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        settle();
    }
    void showPlain() { show(new TableView(QRectF(0, 40, 320, 400))); }

    QStringList shownTexts() {
        QStringList texts;
        for (const IndexPath& path : table->indexPathsForVisibleRows()) {
            texts << table->cellForRowAtIndexPath(path)->textLabel()->text();
        }
        return texts;
    }
    TableCellControl* part(TableViewCell* cell, TableCellControl::Kind kind) {
        for (TableCellControl* control : testsupport::findViewsOfType<TableCellControl>(cell)) {
            // Only a shown control counts, so a hidden control of the same kind inside the cell is
            // skipped.
            if (control->kind() == kind && testsupport::isShown(control)) {
                return control;
            }
        }
        return nullptr;
    }

    Rows rows;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, ScrollingAHundredRowsReusesAFewCells) {
    rows.sections = {numbered(100)};
    showPlain();
    // 100 rows of 44 points gives 4400.
    EXPECT_EQ(table->contentSize(), QSizeF(320, 4400));
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10);  // 400 / 44, rounded up
    // The offset runs from 0 to 3990 in steps of 30. The largest offset possible is 4400 - 400 =
    // 4000.
    for (qreal y = 0; y <= 4000; y += 30) {
        table->setContentOffset(QPointF(0, y));
        // Exactly the rows overlapping the visible area hold cells, each showing its own row.
        const QList<IndexPath> shown = table->indexPathsForVisibleRows();
        ASSERT_FALSE(shown.isEmpty());
        // The first row is floor(y / 44) and the last is floor((y + 399) / 44), capped at 99. For
        // y = 30 that gives rows 0 to 9.
        EXPECT_EQ(shown.first().row, int(y / 44));
        EXPECT_EQ(shown.last().row, std::min(99, int((y + 399) / 44)));
        EXPECT_EQ(table->cellForRowAtIndexPath(shown.first())->textLabel()->text(),
                  QStringLiteral("Row %1").arg(shown.first().row));
    }
    // A 400-point view overlaps at most 11 rows, for example at y = 43 it overlaps rows 0 to 10,
    // so at most 11 cells ever exist.
    EXPECT_LE(rows.cellsMade, 11);
    EXPECT_EQ(shownTexts().last(), "Row 99");
    // Each row was announced once, as it came into sight.
    ASSERT_EQ(rows.displayed.size(), 100);
    for (int row = 0; row < 100; ++row) {
        EXPECT_EQ(rows.displayed[row], (IndexPath{0, row}));
    }

    // Scrolling by finger lays out the same way.
    const int madeBefore = rows.cellsMade;
    testsupport::drag(window()->windowView(), QPointF(160, 100), QPointF(160, 400));
    EXPECT_LT(table->contentOffset().y(), 4000);
    EXPECT_EQ(table->cellForRowAtIndexPath(table->indexPathsForVisibleRows().first())
                  ->textLabel()
                  ->text(),
              QStringLiteral("Row %1").arg(int(table->contentOffset().y() / 44)));
    // The finger scroll is served entirely from the pool, so no new cell is made.
    EXPECT_EQ(rows.cellsMade, madeBefore);
}

TEST_F(TableViewTest, QueriesLoadTheDataWithoutWaitingForALayoutPass) {
    rows.sections = {numbered(3), numbered(2)};
    table = new TableView(QRectF(0, 40, 320, 400));
    window()->windowView()->addSubview(table);
    table->setDataSource(&rows);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    // No settle has run yet. The query itself loads the data and lays out the visible rows.
    ASSERT_NE(table->cellForRowAtIndexPath({1, 1}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1})->textLabel()->text(), "Row 1");
    // All five rows, 220 points in total, fit in the 400-point view, so loading makes one cell per
    // row.
    EXPECT_EQ(rows.cellsMade, 5);
    testsupport::settle();
    EXPECT_EQ(rows.cellsMade, 5) << "the layout pass found the data loaded";
}

TEST_F(TableViewTest, DequeueHandsOutCellsThatLeftTheScreen) {
    rows.sections = {numbered(30)};
    showPlain();
    TableViewCell* first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    // At offset 0 rows 0 to 9 were visible. At 100 rows 2 to 11 are, so rows 0 and 1 left and
    // their cells went to rows 10 and 11.
    table->setContentOffset(QPointF(0, 100));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // The rows that came in took the cells of the rows that left.
    const std::optional<IndexPath> now = table->indexPathForCell(first);
    ASSERT_TRUE(now.has_value());
    EXPECT_GE(now->row, 10);
    EXPECT_EQ(first->textLabel()->text(), QStringLiteral("Row %1").arg(now->row));
    // Both freed cells were taken again, so the pool is empty.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Row"), nullptr) << "none left over";

    // A shorter table shows fewer rows; their cells wait in the pool.
    table->setFrame(QRectF(0, 40, 320, 100));
    EXPECT_EQ(table->visibleCells().size(), 3);
    TableViewCell* pooled = table->dequeueReusableCellWithIdentifier("Row");
    ASSERT_NE(pooled, nullptr);
    EXPECT_FALSE(table->visibleCells().contains(pooled));
    // The pool is kept per identifier, so "Other" gets nothing.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
}

TEST_F(TableViewTest, SectionsHaveTitledHeadersThatStayOnTopWhileTheirRowsScroll) {
    rows.sections = {numbered(2, "Fruit "), numbered(3, "Nut "), numbered(20, "Grain ")};
    rows.headers = {"Fruits", "Nuts", "Grains"};
    showPlain();
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    platform::View* fruits = testsupport::findViewWithText(table, "Fruits");
    platform::View* nuts = testsupport::findViewWithText(table, "Nuts");
    ASSERT_NE(fruits, nullptr);
    ASSERT_NE(nuts, nullptr);
    // Plain headers are 22 points: 0..22 header, two rows, then the next header at 110.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), QRectF(0, 132, 320, 44));

    struct Case {
        qreal y;
        std::optional<IndexPath> row;
    } const cases[] = {{10, std::nullopt},  {30, IndexPath{0, 0}},  {109, IndexPath{0, 1}},
                       {120, std::nullopt}, {140, IndexPath{1, 0}}, {5000, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(100, c.y)), c.row) << "y " << c.y;
    }

    auto headerTop = [this](platform::View* header) {
        // Header frames are in content coordinates, so subtracting the offset gives the header's
        // top within the visible area.
        return header->frame().top() - table->contentOffset().y();
    };
    table->setContentOffset(QPointF(0, 50));
    EXPECT_EQ(headerTop(fruits), 0) << "pinned to the top";
    table->setContentOffset(QPointF(0, 100));
    // At offset 100 the Nuts header, at content y 110, sits 10 points down. Fruits is pushed up so
    // that its 22-point bottom meets it: 10 - 22 = -12.
    EXPECT_EQ(headerTop(fruits), -12) << "pushed up by the next section";
    EXPECT_EQ(headerTop(nuts), 10);
}

TEST_F(TableViewTest, TapsSelectRowsAndTellTheDelegateInOrder) {
    rows.sections = {numbered(6)};
    rows.refuseRow = 5;
    showPlain();
    auto tapRow = [this](int row) { testsupport::tap(table->cellForRowAtIndexPath({0, row})); };

    tapRow(2);
    tapRow(3);
    tapRow(5);  // refused by willSelect: the selection stays
    // Changing the selection asks willSelect for the new row, deselects the old row, and only then
    // reports didSelect. A refused row logs only willSelect.
    EXPECT_EQ(rows.events, (QStringList{"willSelect 0.2", "didSelect 0.2", "willSelect 0.3",
                                        "didDeselect 0.2", "didSelect 0.3", "willSelect 0.5"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    // The highlight ends with the touch, while the selection stays.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isHighlighted());

    rows.events.clear();
    // The drag starts 20 points into the table and scrolls it, and a scroll is not a tap.
    testsupport::drag(window()->windowView(), QPointF(160, 60), QPointF(160, 200));
    EXPECT_TRUE(rows.events.isEmpty()) << "a drag selects nothing";

    table->setAllowsSelection(false);
    // With selection off, a tap does not even reach willSelect.
    tapRow(1);
    EXPECT_TRUE(rows.events.isEmpty());

    table->deselectRowAtIndexPathAnimated({0, 3}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_TRUE(rows.events.isEmpty()) << "programmatic changes are not reported";
}

TEST_F(TableViewTest, TheDetailButtonReportsItsRowWithoutSelectingIt) {
    rows.sections = {numbered(4)};
    rows.detailRow = 1;
    showPlain();
    TableCellControl* button =
        part(table->cellForRowAtIndexPath({0, 1}), TableCellControl::Kind::DetailDisclosureButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(
        part(table->cellForRowAtIndexPath({0, 2}), TableCellControl::Kind::DetailDisclosureButton),
        nullptr);
    // The button is tapped itself, not its cell, so only the accessory call is made and no row is
    // chosen.
    testsupport::tap(button);
    EXPECT_EQ(rows.events, QStringList{"accessory 0.1"});
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, EditingDeletesTheRowWhoseDeleteButtonWasTapped) {
    rows.sections = {{"a", "b", "c", "d"}};
    showPlain();
    // settle lets the edit controls be laid out before the cell is inspected.
    table->setEditing(true);
    settle();
    TableViewCell* b = table->cellForRowAtIndexPath({0, 1});
    TableCellControl* circle = part(b, TableCellControl::Kind::DeleteCircle);
    ASSERT_NE(circle, nullptr);
    EXPECT_GT(b->contentView()->frame().left(), 20) << "content makes room for the circle";
    // No confirmation exists until a circle is tapped.
    EXPECT_EQ(testsupport::findViewWithText(table, "Delete"), nullptr);

    testsupport::tap(circle);
    platform::View* confirm = testsupport::findViewWithText(table, "Delete");
    ASSERT_NE(confirm, nullptr);
    // The confirmation belongs to the row whose circle was tapped.
    EXPECT_TRUE(confirm->isDescendantOfView(b));
    testsupport::tap(confirm);
    EXPECT_EQ(rows.events, QStringList{"commit 0.1"});
    // The commit goes through Rows, which removes b from both the model and the table, leaving a,
    // c and d.
    EXPECT_EQ(shownTexts(), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(testsupport::findViewWithText(table, "Delete"), nullptr);
}

TEST_F(TableViewTest, ASidewaysSwipeOffersDeletionAndTheNextTouchWithdrawsIt) {
    rows.sections = {{"a", "b", "c", "d"}};
    showPlain();
    platform::View* screen = window()->windowView();
    const qreal rowC = 40 + 2 * 44 + 22;  // window y of row 2's middle
    // A 100-point drag to the left across the row, with no vertical movement, counts as a swipe
    // rather than a scroll.
    testsupport::drag(screen, QPointF(250, rowC), QPointF(150, rowC));
    platform::View* confirm = testsupport::findViewWithText(table, "Delete");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->isDescendantOfView(table->cellForRowAtIndexPath({0, 2})));
    EXPECT_TRUE(rows.events.isEmpty()) << "the swipe selects nothing";

    // Any next touch withdraws the offer, and that touch does not select the row it landed on.
    testsupport::tap(table->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(testsupport::findViewWithText(table, "Delete"), nullptr);
    EXPECT_TRUE(rows.events.isEmpty()) << "the dismissing tap selects nothing";

    testsupport::drag(screen, QPointF(250, rowC), QPointF(150, rowC));
    testsupport::tap(testsupport::findViewWithText(table, "Delete"));
    EXPECT_EQ(rows.events, QStringList{"commit 0.2"});
    EXPECT_EQ(shownTexts(), (QStringList{"a", "b", "d"}));

    // Without a commit operation there is nothing to offer.
    rows.commits = false;
    // With hasCommitEditingStyleForRowAtIndexPath false, the same swipe offers nothing.
    testsupport::drag(screen, QPointF(250, rowC), QPointF(150, rowC));
    EXPECT_EQ(testsupport::findViewWithText(table, "Delete"), nullptr);
}

TEST_F(TableViewTest, DraggingAReorderHandleMovesTheRow) {
    rows.sections = {{"a", "b", "c", "d", "e"}};
    showPlain();
    table->setEditing(true);
    settle();
    TableCellControl* handle =
        part(table->cellForRowAtIndexPath({0, 0}), TableCellControl::Kind::ReorderHandle);
    ASSERT_NE(handle, nullptr);
    // In window points: the handle moves along with the finger.
    platform::View* screen = window()->windowView();
    // Converting to a null view gives window points, and that matches the coordinates press and
    // moveTo use on the window view.
    const QPointF start = handle->convertPointToView(handle->bounds().center(), nullptr);
    testsupport::press(screen, start);
    testsupport::moveTo(screen, start + QPointF(0, 40));
    // The handle starts at row 0's middle, y 22 in the table. 100 points down puts it at about
    // 122, inside row 2 (88..132), so the row drops at 2.
    testsupport::moveTo(screen, start + QPointF(0, 100));
    EXPECT_EQ(table->contentOffset(), QPointF(0, 0)) << "the table does not scroll";
    testsupport::release(screen, start + QPointF(0, 100));
    EXPECT_EQ(rows.events, QStringList{"move 0.0 to 0.2"});
    EXPECT_EQ(shownTexts(), (QStringList{"b", "c", "a", "d", "e"}));
    for (const IndexPath& path : table->indexPathsForVisibleRows()) {
        // After the drop every visible cell is back at row * 44, with no cell left where the drag
        // put it.
        EXPECT_EQ(table->cellForRowAtIndexPath(path)->frame().top(), path.row * 44);
    }

    rows.events.clear();
    rows.moves = false;
    // reloadData makes the cells ask the hasMove hook again, so the handles disappear.
    table->reloadData();
    EXPECT_EQ(part(table->cellForRowAtIndexPath({0, 0}), TableCellControl::Kind::ReorderHandle),
              nullptr);
}

TEST_F(TableViewTest, RowUpdatesKeepCellsAndSelectionInStepWithTheData) {
    rows.sections = {{"a", "b", "c"}};
    showPlain();
    table->selectRowAtIndexPathAnimatedScrollPosition({0, 1}, false,
                                                      platform::TableViewScrollPosition::None);
    TableViewCell* cellB = table->cellForRowAtIndexPath({0, 1});

    rows.sections[0].insert(0, "new");
    table->insertRowsAtIndexPathsWithRowAnimation({{0, 0}}, platform::TableViewRowAnimation::Fade);
    EXPECT_EQ(shownTexts(), (QStringList{"new", "a", "b", "c"}));
    // Inserting at row 0 shifts b to row 2. The same cell object follows it, and the selection
    // follows too.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cellB) << "the cell moved with its row";
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    table->beginUpdates();
    rows.sections[0] = QStringList{"a", "b2", "z"};
    table->deleteRowsAtIndexPathsWithRowAnimation({{0, 0}, {0, 3}},
                                                  platform::TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPathsWithRowAnimation({{0, 2}}, platform::TableViewRowAnimation::Fade);
    table->reloadRowsAtIndexPathsWithRowAnimation({{0, 2}}, platform::TableViewRowAnimation::Fade);
    // Before the batch the rows are new, a, b and c. Deleting old rows 0 and 3 leaves a and b, and
    // the insertion adds z at new row 2. Row 2 of the reload is b in the old numbering, and it
    // rereads as b2.
    table->endUpdates();
    EXPECT_EQ(shownTexts(), (QStringList{"a", "b2", "z"}));

    // Counts that do not add up are reported and everything reloads.
    LogCapture log;
    rows.sections[0] << "x"
                     << "y";
    // The model gained two rows but only one insertion is announced: 3 + 1 is not 5. The table
    // logs this and reloads everything.
    table->insertRowsAtIndexPathsWithRowAnimation({{0, 3}}, platform::TableViewRowAnimation::Fade);
    EXPECT_TRUE(log.contains("does not match its data source"))
        << log.lines().join("\n").toStdString();
    EXPECT_EQ(shownTexts(), (QStringList{"a", "b2", "z", "x", "y"}));
}

TEST_F(TableViewTest, ScrollToRowPlacesItWhereAsked) {
    rows.sections = {numbered(50)};
    showPlain();
    struct Case {
        platform::TableViewScrollPosition position;
        int row;
        qreal offset;
    } const cases[] = {
        {platform::TableViewScrollPosition::Top, 20, 880},
        {platform::TableViewScrollPosition::Middle, 20, 880 + 22 - 200},
        {platform::TableViewScrollPosition::Bottom, 20, 880 + 44 - 400},
        {platform::TableViewScrollPosition::Top, 49, 2200 - 400},  // limited by the end
        {platform::TableViewScrollPosition::None, 2, 0},           // already in sight
    };
    for (const Case& c : cases) {
        // Each case starts from the top, so the offset of a case does not depend on the cases
        // before it.
        table->setContentOffset(QPointF(0, 0));
        table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y(), c.offset) << "row " << c.row;
        EXPECT_NE(table->cellForRowAtIndexPath({0, c.row}), nullptr);
    }
}

TEST_F(TableViewTest, GroupedRowsSitInRoundedWhiteGroupsOnStripes) {
    rows.sections = {{"a", "b"}, {"c"}};
    show(new TableView(QRectF(0, 40, 320, 400), platform::TableViewStyle::Grouped));
    // Grouped sections keep 10-point gaps: the first row starts below the first gap.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).top(), 10);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).top(), 10 + 88 + 10 + 10);
    // At scale 1 image pixels equal table points, and y 30 lies inside row a (10..54).
    const QImage image = table->renderImage(1.0);
    const QColor outside = image.pixelColor(4, 30);
    const QColor inside = image.pixelColor(300, 30);
    EXPECT_EQ(inside, QColor(Qt::white));
    EXPECT_NE(outside, QColor(Qt::white)) << "the group is inset from the edges";
    // The stripe colour has slightly more blue than red, by less than 30 steps.
    EXPECT_LT(outside.blue() - outside.red(), 30);
    EXPECT_GT(outside.blue(), outside.red()) << "a bluish grey";
}

}  // namespace
