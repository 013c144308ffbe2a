// TableSectionViews: the header and footer views of a table's sections. The delegate may give a
// view; failing that, a section with a title gets a TableSectionTitleView made (and owned) here.
// It measures their heights when the table reloads and places them along the content on every
// layout pass, a plain table keeping a section's header at the top while the section's rows
// scroll under it.
//
// Owned by its TableView (a value member); the views are the table's subviews. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/TableLayout.h"

namespace platform {

class TableView;
class View;

class TableSectionViews {
public:
    explicit TableSectionViews(TableView* table) : m_table(table) {}

    // Takes every section's views out of the table; the ones made here are deleted.
    void clear();
    // Asks for the views of the next section (numbered `section`), adds them to the table and
    // sets `measured`'s header and footer heights. Sections come in order after clear().
    void addSection(int section, TableLayout::Section& measured);
    // Moves the views to their sections' places in `layout`, for the table's current bounds.
    void place(const TableLayout& layout);

private:
    struct Views {
        QPointer<View> header;
        QPointer<View> footer;
        bool ownsHeader = false;  // made here from a title
        bool ownsFooter = false;
    };

    TableView* m_table;
    QList<Views> m_sections;
};

}  // namespace platform
