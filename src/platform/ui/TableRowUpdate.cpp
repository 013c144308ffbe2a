/*
 * Describes one batch of row changes to a table: deleted and reloaded rows in the old numbering,
 * inserted rows in the new. Each list is sorted and stripped of duplicates on construction.
 * problem checks the batch against the section row counts before and after and returns an empty
 * string when they agree, otherwise a sentence naming the first mismatch; map turns an old row's
 * path into its new one, and afterMove does the same for a single row move.
 */
#include "platform/ui/TableRowUpdate.h"

#include <algorithm>

namespace platform {
namespace {

// Sorting is needed by the binary search in map and by the ascending insert loop there; dropping
// duplicates keeps a row from being counted twice.
QList<IndexPath> sortedUnique(QList<IndexPath> paths) {
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

QString describe(const IndexPath& path) {
    return QStringLiteral("section %1 row %2").arg(path.section).arg(path.row);
}

}  // namespace

TableRowUpdate::TableRowUpdate(QList<IndexPath> deletes, QList<IndexPath> inserts,
                               QList<IndexPath> reloads)
    : m_deletes(sortedUnique(std::move(deletes))),
      m_inserts(sortedUnique(std::move(inserts))),
      m_reloads(sortedUnique(std::move(reloads))) {}

QString TableRowUpdate::problem(const QList<int>& rowsBefore, const QList<int>& rowsAfter) const {
    if (rowsBefore.size() != rowsAfter.size()) {
        return QStringLiteral("it has %1 sections instead of %2")
            .arg(rowsAfter.size())
            .arg(rowsBefore.size());
    }
    // Deleted and reloaded rows must exist before the update, inserted rows after it.
    for (const IndexPath& path : m_deletes + m_reloads) {
        if (path.section < 0 || path.section >= rowsBefore.size() || path.row < 0 ||
            path.row >= rowsBefore[path.section]) {
            return QStringLiteral("it had no %1 to delete or reload").arg(describe(path));
        }
    }
    for (const IndexPath& path : m_inserts) {
        if (path.section < 0 || path.section >= rowsAfter.size() || path.row < 0 ||
            path.row >= rowsAfter[path.section]) {
            return QStringLiteral("it cannot have a row inserted at %1").arg(describe(path));
        }
    }
    for (int section = 0; section < rowsBefore.size(); ++section) {
        auto inSection = [section](const IndexPath& p) { return p.section == section; };
        // For example, 5 rows with 2 deleted and 1 inserted must leave 4.
        const int expected = rowsBefore[section] -
                             int(std::count_if(m_deletes.cbegin(), m_deletes.cend(), inSection)) +
                             int(std::count_if(m_inserts.cbegin(), m_inserts.cend(), inSection));
        if (expected != rowsAfter[section]) {
            return QStringLiteral("section %1 has %2 rows where the update leaves %3")
                .arg(section)
                .arg(rowsAfter[section])
                .arg(expected);
        }
    }
    return {};
}

std::optional<IndexPath> TableRowUpdate::map(const IndexPath& before) const {
    if (std::binary_search(m_deletes.cbegin(), m_deletes.cend(), before)) {
        return std::nullopt;
    }
    int row = before.row;
    // Each deleted row above it in its section moves it up by one.
    for (const IndexPath& deleted : m_deletes) {
        row -= deleted.section == before.section && deleted.row < before.row ? 1 : 0;
    }
    // Ascending, so each insertion at or above the row pushes it down by one.
    for (const IndexPath& inserted : m_inserts) {
        // For example, old row 3 with row 1 deleted becomes 2; inserts at rows 0 and 2 then take
        // it to 3 and then 4.
        row += inserted.section == before.section && inserted.row <= row ? 1 : 0;
    }
    return IndexPath{before.section, row};
}

IndexPath TableRowUpdate::afterMove(const IndexPath& path, const IndexPath& from,
                                    const IndexPath& to) {
    // Only rows in the moved row's section can shift.
    if (path.section != from.section) {
        return path;
    }
    if (path == from) {
        return to;
    }
    IndexPath result = path;
    // Rows between the two places close the gap or make room: moving row 1 to 3 turns rows 2 and 3
    // into 1 and 2, and moving row 3 to 1 turns rows 1 and 2 into 2 and 3.
    if (from.row < to.row && path.row > from.row && path.row <= to.row) {
        --result.row;
    } else if (to.row < from.row && path.row >= to.row && path.row < from.row) {
        ++result.row;
    }
    return result;
}

}  // namespace platform
