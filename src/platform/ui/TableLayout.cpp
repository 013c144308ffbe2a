/*
 * Places a table's parts along one vertical axis in a single pass of build, keeping each section's
 * top, bottom and row tops. Heights below zero count as zero, so all stored tops only grow from
 * one entry to the next, which the binary searches in sectionAt, rowAt and rowsBetween depend on.
 * Queries for a section or row that does not exist return 0, an empty result or no row.
 */
#include "platform/ui/TableLayout.h"

#include <algorithm>

namespace platform {

void TableLayout::build(qreal tableHeaderHeight, QList<Section> sections, qreal tableFooterHeight) {
    m_sections.clear();
    m_sections.reserve(sections.size());
    // Clamping to zero keeps y from ever moving back, so the section and row tops stay sorted.
    m_tableHeaderHeight = std::max<qreal>(0, tableHeaderHeight);
    m_tableFooterHeight = std::max<qreal>(0, tableFooterHeight);
    qreal y = m_tableHeaderHeight;
    for (Section& section : sections) {
        Placed placed;
        placed.top = y;
        y += std::max<qreal>(0, section.headerHeight);
        placed.rowTops.reserve(section.rowHeights.size());
        for (qreal& height : section.rowHeights) {
            // The heights are clamped in place so the heights kept with the section agree with the
            // tops placed from them.
            height = std::max<qreal>(0, height);
            placed.rowTops.append(y);
            y += height;
        }
        y += std::max<qreal>(0, section.footerHeight);
        placed.bottom = y;
        placed.section = std::move(section);
        m_sections.append(std::move(placed));
    }
    // For example, a 10 table header, one section with a 20 header and rows of 44 and 44, no
    // footer and a 5 table footer give section top 10, row tops 30 and 74, section bottom 118 and
    // content height 123.
    m_contentHeight = y + m_tableFooterHeight;
}

int TableLayout::rowCount(int section) const {
    return section >= 0 && section < sectionCount() ? int(m_sections[section].rowTops.size()) : 0;
}

bool TableLayout::contains(const IndexPath& path) const {
    return path.row >= 0 && path.row < rowCount(path.section);
}

qreal TableLayout::sectionTop(int section) const {
    return section >= 0 && section < sectionCount() ? m_sections[section].top : 0;
}

qreal TableLayout::sectionBottom(int section) const {
    return section >= 0 && section < sectionCount() ? m_sections[section].bottom : 0;
}

qreal TableLayout::headerHeight(int section) const {
    return section >= 0 && section < sectionCount() ? m_sections[section].section.headerHeight : 0;
}

qreal TableLayout::footerHeight(int section) const {
    return section >= 0 && section < sectionCount() ? m_sections[section].section.footerHeight : 0;
}

qreal TableLayout::rowTop(const IndexPath& path) const {
    return contains(path) ? m_sections[path.section].rowTops[path.row] : 0;
}

qreal TableLayout::rowHeight(const IndexPath& path) const {
    return contains(path) ? m_sections[path.section].section.rowHeights[path.row] : 0;
}

int TableLayout::sectionAt(qreal y) const {
    // The last section that starts at or above y.
    auto it =
        std::upper_bound(m_sections.begin(), m_sections.end(), y,
                         [](qreal value, const Placed& placed) { return value < placed.top; });
    // The result is -1 when y lies above the first section's top, that is in the table header, or
    // when there are no sections; among sections with the same top the last one is taken.
    return int(it - m_sections.begin()) - 1;
}

std::optional<IndexPath> TableLayout::rowAt(qreal y) const {
    const int section = sectionAt(y);
    // A y at or below the section's bottom lies in the table footer.
    if (section < 0 || y >= m_sections[section].bottom) {
        return std::nullopt;
    }
    const Placed& placed = m_sections[section];
    auto it = std::upper_bound(placed.rowTops.begin(), placed.rowTops.end(), y);
    const int row = int(it - placed.rowTops.begin()) - 1;
    // No row when y lies in the section header (row -1) or in the section footer below the last
    // row's end.
    if (row < 0 || y >= placed.rowTops[row] + placed.section.rowHeights[row]) {
        return std::nullopt;
    }
    return IndexPath{section, row};
}

QList<IndexPath> TableLayout::rowsBetween(qreal top, qreal bottom) const {
    QList<IndexPath> rows;
    // Starts at the section holding top, or at the first section when top lies above them all.
    for (int section = std::max(0, sectionAt(top)); section < sectionCount(); ++section) {
        const Placed& placed = m_sections[section];
        if (placed.top >= bottom) {
            break;
        }
        auto first = std::upper_bound(placed.rowTops.begin(), placed.rowTops.end(), top);
        // The row starting at or before top may still reach into the range, so the scan starts
        // there rather than at the first row starting below top.
        int row = std::max(0, int(first - placed.rowTops.begin()) - 1);
        for (; row < placed.rowTops.size() && placed.rowTops[row] < bottom; ++row) {
            const qreal height = placed.section.rowHeights[row];
            // Rows that end at or above top, and rows of zero height, are left out: with top 50, a
            // row at 30 that is 44 high ends at 74 and is kept.
            if (placed.rowTops[row] + height > top && height > 0) {
                rows.append(IndexPath{section, row});
            }
        }
    }
    return rows;
}

}  // namespace platform
