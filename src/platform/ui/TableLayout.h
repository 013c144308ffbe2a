// TableLayout: where a table's header, sections, rows and footer lie along its content, measured
// once per reload from the data source's counts and the delegate's heights. Pure geometry: it
// makes no views. Rows are found by binary search, so long tables stay cheap to scroll.
#pragma once

#include <QList>
#include <optional>

#include "platform/ui/IndexPath.h"

namespace platform {

class TableLayout {
public:
    struct Section {
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        QList<qreal> rowHeights;
    };

    // Lays out the table header, the sections in order, then the table footer.
    void build(qreal tableHeaderHeight, QList<Section> sections, qreal tableFooterHeight);

    int sectionCount() const { return int(m_sections.size()); }
    int rowCount(int section) const;
    bool contains(const IndexPath& path) const;

    qreal contentHeight() const { return m_contentHeight; }
    qreal tableHeaderHeight() const { return m_tableHeaderHeight; }
    qreal tableFooterTop() const { return m_contentHeight - m_tableFooterHeight; }
    qreal sectionTop(int section) const;
    qreal sectionBottom(int section) const;
    qreal headerHeight(int section) const;
    qreal footerHeight(int section) const;
    qreal footerTop(int section) const { return sectionBottom(section) - footerHeight(section); }
    qreal rowTop(const IndexPath& path) const;
    qreal rowHeight(const IndexPath& path) const;

    // The row whose span holds y, if any (headers, footers and gaps hold none).
    std::optional<IndexPath> rowAt(qreal y) const;
    // Every row that overlaps [top, bottom), in order.
    QList<IndexPath> rowsBetween(qreal top, qreal bottom) const;

private:
    struct Placed {
        Section section;
        qreal top = 0;
        QList<qreal> rowTops;
        qreal bottom = 0;
    };
    int sectionAt(qreal y) const;

    QList<Placed> m_sections;
    qreal m_tableHeaderHeight = 0;
    qreal m_tableFooterHeight = 0;
    qreal m_contentHeight = 0;
};

}  // namespace platform
