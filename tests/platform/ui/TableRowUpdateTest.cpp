/*
 * Checks TableRowUpdate, which maps index paths from before a batch of row changes to after it,
 * reports when row counts disagree with the batch, and moves rows within a section. Its
 * constructor takes deletions, which are numbered in the old rows, insertions, which are numbered
 * in the new rows, and a third list that is checked against the old rows.
 */
#include "platform/ui/TableRowUpdate.h"

#include <gtest/gtest.h>

#include "support/TableHelpers.h"

namespace {

using platform::IndexPath;
using platform::TableRowUpdate;

TEST(TableRowUpdateTest, RowsMoveAcrossDeletionsAndInsertions) {
    // Before: section 0 has rows a b c d e. Delete b and d, insert two rows at new 0 and 2:
    // after: X a Y c e.
    const TableRowUpdate update({{0, 1}, {0, 3}}, {{0, 0}, {0, 2}}, {});
    struct Case {
        IndexPath before;
        std::optional<IndexPath> after;
    } const cases[] = {
        {{0, 0}, IndexPath{0, 1}},  // a
        {{0, 1}, std::nullopt},     // b, deleted
        {{0, 2}, IndexPath{0, 3}},  // c
        {{0, 3}, std::nullopt},     // d, deleted
        {{0, 4}, IndexPath{0, 4}},  // e
        {{1, 0}, IndexPath{1, 0}},  // another section is untouched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(update.map(c.before), c.after) << c.before.row;
    }
    // The counts are lists of rows per section. Section 0 has 5 - 2 + 2 = 5 rows, and section 1
    // has no changes and keeps 3.
    EXPECT_TRUE(update.problem({5, 3}, {5, 3}).isEmpty());
}

TEST(TableRowUpdateTest, CountsThatDoNotAddUpAreNamed) {
    struct Case {
        TableRowUpdate update;
        QList<int> before;
        QList<int> after;
        const char* mentions;
    } const cases[] = {
        {TableRowUpdate({}, {{0, 1}}, {}),
         {3},
         {3},
         "section 0 has 3 rows where the update leaves 4"},
        {TableRowUpdate({{0, 5}}, {}, {}), {3}, {2}, "no section 0 row 5"},
        {TableRowUpdate({}, {{0, 9}}, {}), {3}, {4}, "inserted at section 0 row 9"},
        {TableRowUpdate({}, {}, {{1, 0}}), {3}, {3}, "no section 1 row 0"},
        {TableRowUpdate({}, {}, {}), {3}, {3, 1}, "2 sections instead of 1"},
        {TableRowUpdate({{0, 1}, {0, 1}}, {}, {}), {3}, {2}, ""},  // a repeat counts once
    };
    for (const Case& c : cases) {
        const QString problem = c.update.problem(c.before, c.after);
        // An empty mention marks a case that must report no problem at all.
        if (QString(c.mentions).isEmpty()) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(c.mentions)) << problem.toStdString();
        }
    }
}

TEST(TableRowUpdateTest, AMovedRowTakesItsNeighboursAlong) {
    struct Case {
        IndexPath from;
        IndexPath to;
        QList<int> rowsAfter;  // where rows 0..4 of section 0 end up
    } const cases[] = {
        {{0, 0}, {0, 2}, {2, 0, 1, 3, 4}},
        {{0, 3}, {0, 1}, {0, 2, 3, 1, 4}},
        {{0, 2}, {0, 2}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(TableRowUpdate::afterMove({0, row}, c.from, c.to),
                      (IndexPath{0, c.rowsAfter[row]}))
                << "row " << row << " moving " << c.from.row << " to " << c.to.row;
        }
        // Rows of another section are never shifted by a move within section 0.
        EXPECT_EQ(TableRowUpdate::afterMove({1, 0}, c.from, c.to), (IndexPath{1, 0}));
    }
}

}  // namespace
