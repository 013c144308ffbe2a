// CrossTableViewDataSource: what a CrossTableView asks its owner, in cell indexes. The grid asks
// again at every use, so the answers must stay the same between reloads.
#pragma once

#include <QtGlobal>

class CrossTableView;
class CrossTableViewCell;

class CrossTableViewDataSource {
public:
    virtual ~CrossTableViewDataSource() = default;

    virtual quint32 crossTableViewNumberOfCells(CrossTableView* grid) = 0;
    // At least 1.
    virtual quint32 crossTableViewColumnsPerRow(CrossTableView* grid) = 0;
    // A cell from dequeueReusableCrossCellWithIdentifier when the pool has one, else a new one.
    virtual CrossTableViewCell* crossTableViewCellForRowAtIndex(CrossTableView* grid,
                                                                quint32 index) = 0;
};
