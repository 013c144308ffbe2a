// IndexPath: a row's place in a table (section, row), standing in for the phone framework's index
// paths as tables use them. Ordered by section, then row.
//
// Not reproduced: index paths of other lengths than two.
#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <compare>

namespace platform {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRowInSection(int row, int section) { return {section, row}; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.row);
}

inline QDebug operator<<(QDebug debug, const IndexPath& path) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << path.section << ", " << path.row << ")";
    return debug;
}

}  // namespace platform
