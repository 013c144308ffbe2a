/*
 * Keeps one Views entry per section, appended in section order by addSection while the table
 * rebuilds, so an entry's index is the section number that place() looks up in the layout.
 * addSection decides which view a section gets (the delegate's, or a title view made here) and
 * writes its header and footer heights into the measured section. place() then sets frames from
 * the finished layout on every pass. clear() must run before a fresh round of addSection calls.
 */
#include "platform/ui/TableSectionViews.h"

#include "platform/ui/TableSectionTitleView.h"
#include "platform/ui/TableView.h"

namespace platform {
namespace {

constexpr qreal kGroupedTitleHeaderHeight = 46;

}  // namespace

void TableSectionViews::clear() {
    // QPointer entries are null for views already destroyed elsewhere and are skipped; only views
    // flagged as made here are deleted, while delegate views are just removed.
    for (const Views& views : std::as_const(m_sections)) {
        for (auto [view, owned] : {std::pair{views.header, views.ownsHeader},
                                   std::pair{views.footer, views.ownsFooter}}) {
            if (!view) {
                continue;
            }
            view->removeFromSuperview();
            if (owned) {
                view->deleteLater();
            }
        }
    }
    m_sections.clear();
}

void TableSectionViews::addSection(int s, TableLayout::Section& measured) {
    using TitleKind = TableSectionTitleView::Kind;
    TableView* table = m_table;
    const bool grouped = table->style() == TableViewStyle::Grouped;
    Views views;
    const QString headerTitle = table->dataSource()->tableViewTitleForHeaderInSection(table, s);
    const QString footerTitle = table->dataSource()->tableViewTitleForFooterInSection(table, s);
    // A delegate's view wins over a title; a title view is made only when the delegate gives none
    // and the title is non-empty.
    if (View* view = table->delegate()
                         ? table->delegate()->tableViewViewForHeaderInSection(table, s)
                         : nullptr) {
        views.header = view;
    } else if (!headerTitle.isEmpty()) {
        // Parented to the table, yet flagged as owned so that clear() deletes it.
        views.header = new TableSectionTitleView(
            grouped ? TitleKind::GroupedHeader : TitleKind::PlainHeader, headerTitle, table);
        views.ownsHeader = true;
    }
    if (View* view = table->delegate()
                         ? table->delegate()->tableViewViewForFooterInSection(table, s)
                         : nullptr) {
        views.footer = view;
    } else if (!footerTitle.isEmpty()) {
        views.footer = new TableSectionTitleView(
            grouped ? TitleKind::GroupedFooter : TitleKind::PlainFooter, footerTitle, table);
        views.ownsFooter = true;
    }
    const auto askedHeader = table->delegate()
                                 ? table->delegate()->tableViewHeightForHeaderInSection(table, s)
                                 : std::nullopt;
    const auto askedFooter = table->delegate()
                                 ? table->delegate()->tableViewHeightForFooterInSection(table, s)
                                 : std::nullopt;
    // A plain table gives a section without header or footer no room for one; a grouped table
    // keeps its gaps between groups.
    qreal headerHeight = views.header || grouped ? table->sectionHeaderHeight() : 0;
    // Example: a grouped table with a title header and the default height of 10 gets max(10, 46) =
    // 46.
    if (grouped && views.ownsHeader) {
        headerHeight = std::max(headerHeight, kGroupedTitleHeaderHeight);
    }
    qreal footerHeight = views.footer || grouped ? table->sectionFooterHeight() : 0;
    if (grouped && views.ownsFooter) {
        footerHeight = std::max(footerHeight, TableSectionTitleView::groupedFooterHeight(
                                                  footerTitle, table->bounds().width()));
    }
    // A height from the delegate overrides everything above, even 0, and even for a section
    // without a view.
    measured.headerHeight = askedHeader.value_or(headerHeight);
    measured.footerHeight = askedFooter.value_or(footerHeight);
    for (View* view : {views.header.data(), views.footer.data()}) {
        if (view) {
            table->addSubview(view);
        }
    }
    m_sections.append(views);
}

void TableSectionViews::place(const TableLayout& layout) {
    const QRectF visible = m_table->bounds();
    const qreal width = visible.width();
    for (int s = 0; s < m_sections.size(); ++s) {
        const Views& views = m_sections[s];
        if (View* header = views.header) {
            const qreal height = layout.headerHeight(s);
            qreal y = layout.sectionTop(s);
            if (m_table->style() == TableViewStyle::Plain) {
                // Plain headers stay at the top while their section scrolls under them.
                const qreal pinned = visible.top() + m_table->contentInset().top();
                // Example: for a section from 100 to 400 with a 22-high header, a pinned line at
                // 250 gives y = 250. With the pinned line at 390, min(390, 378) pushes the header
                // up to 378 as the section's end arrives.
                y = std::max(y, std::min(pinned, layout.sectionBottom(s) - height));
            }
            header->setFrame(QRectF(0, y, width, height));
            header->setHidden(height <= 0);
            // Keeps a pinned header above the cells that scroll beneath it.
            m_table->bringSubviewToFront(header);
        }
        if (View* footer = views.footer) {
            const qreal height = layout.footerHeight(s);
            footer->setFrame(QRectF(0, layout.footerTop(s), width, height));
            footer->setHidden(height <= 0);
        }
    }
}

}  // namespace platform
