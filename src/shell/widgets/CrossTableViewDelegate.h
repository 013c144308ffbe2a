// CrossTableViewDelegate: what a CrossTableView tells and asks its owner, in cell indexes. Both
// operations are optional; the grid asks the matching has… query before calling one.
#pragma once

#include <QtGlobal>

class CrossTableView;

class CrossTableViewDelegate {
public:
    virtual ~CrossTableViewDelegate() = default;

    // Without it every row is 44 points high; with it a row is as high as its highest cell.
    virtual bool hasHeightForRowAtIndex() const { return false; }
    virtual qreal crossTableViewHeightForRowAtIndex(CrossTableView* grid, quint32 index) {
        return 0;
    }

    // Without it taps change nothing.
    virtual bool hasDidSelectRowAtIndex() const { return false; }
    virtual void crossTableViewDidSelectRowAtIndex(CrossTableView* grid, quint32 index) {}
};
