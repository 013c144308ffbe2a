// TableRowUpdate: one batch of row deletions, insertions and reloads of a table. It checks the
// batch against the data source's counts before and after, and carries index paths (of cells,
// of the selection) across it. Deletions and reloads name rows as they were, insertions rows as
// they will be, as on the phone. Pure bookkeeping: it touches no views.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/ui/IndexPath.h"

namespace platform {

class TableRowUpdate {
public:
    TableRowUpdate(QList<IndexPath> deletes, QList<IndexPath> inserts, QList<IndexPath> reloads);

    // What does not add up, given the rows per section before and after; empty when it fits.
    QString problem(const QList<int>& rowsBefore, const QList<int>& rowsAfter) const;
    // Where a row that was at `before` is now; std::nullopt when it was deleted.
    std::optional<IndexPath> map(const IndexPath& before) const;
    bool reloads(const IndexPath& before) const { return m_reloads.contains(before); }

    // Where `path` goes when the row at `from` moves to `to` in the same section.
    static IndexPath afterMove(const IndexPath& path, const IndexPath& from, const IndexPath& to);

private:
    QList<IndexPath> m_deletes;  // sorted, without repeats
    QList<IndexPath> m_inserts;
    QList<IndexPath> m_reloads;
};

}  // namespace platform
