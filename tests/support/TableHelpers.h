// Readable failure messages for table index paths in tests.
#pragma once

#include <ostream>

#include "platform/ui/IndexPath.h"

namespace platform {

inline void PrintTo(const IndexPath& path, std::ostream* os) {
    *os << "(" << path.section << ", " << path.row << ")";
}

}  // namespace platform
