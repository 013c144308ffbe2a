// CrossTableViewRowCell: one table row of a CrossTableView, holding that row's grid cells side by
// side in its content view. It remembers which of them the last touch ended on, so the grid can
// turn the table's row selection into a cell index.
#pragma once

#include <QtGlobal>

#include "platform/ui/TableViewCell.h"

class CrossTableViewRowCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr quint32 kNoCell = 0xFFFFFFFF;

    explicit CrossTableViewRowCell(const QString& reuseIdentifier, QObject* parent = nullptr);

    // The place within the row of the cell the last touch ended on; kNoCell when the touch ended
    // elsewhere (the empty end of a short row) or none has yet.
    quint32 selectedIndex() const { return m_selectedIdx; }
    void setSelectedIndex(quint32 index) { m_selectedIdx = index; }

    void touchesEnded(const platform::TouchList& touches) override;

private:
    quint32 m_selectedIdx = kNoCell;
};
