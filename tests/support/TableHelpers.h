// Readable failure messages for table index paths in tests, and reaching a row's own controls
// (delete circle, reorder handle, Delete button) as a user would.
#pragma once

#include <ostream>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableCellControl.h"

namespace platform {

inline void PrintTo(const IndexPath& path, std::ostream* os) {
    *os << "(" << path.section << ", " << path.row << ")";
}

class TableView;
class TableViewCell;

}  // namespace platform

namespace testsupport {

// The shown control of that kind in the cell, or nullptr.
platform::TableCellControl* cellControl(platform::TableViewCell* cell,
                                        platform::TableCellControl::Kind kind);
// Drags the reorder handle of row `from` (section 0) until the row lies at `to`, and lets go.
// False (and a test failure) when the row or its handle is not shown.
bool dragRow(platform::TableView* table, int from, int to);
// Taps the row's delete circle, then the Delete button it shows.
bool tapDelete(platform::TableView* table, int row);

}  // namespace testsupport
