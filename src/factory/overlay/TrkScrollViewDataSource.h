// What a horizontal recycling strip asks of its owner: the cell count, each cell view, the cell
// size, and where the strip settled.
#pragma once

#include <QSizeF>

namespace platform {
class View;
}
class TrkScrollView;

class TrkScrollViewDataSource {
public:
    virtual ~TrkScrollViewDataSource() = default;
    virtual int numberOfscrollView(TrkScrollView* strip) = 0;
    // Expected to refill strip->dequeReuseCell() when it returns a cell, and to make a cell only
    // when it returns nothing.
    virtual platform::View* viewForSrollViewAtIndex(TrkScrollView* strip, int index) = 0;

protected:
    TrkScrollViewDataSource() = default;
    TrkScrollViewDataSource(const TrkScrollViewDataSource&) = default;
    TrkScrollViewDataSource& operator=(const TrkScrollViewDataSource&) = default;
};

class TrkScrollViewDelegate {
public:
    virtual ~TrkScrollViewDelegate() = default;
    virtual QSizeF sizeForCellOfScrollView(TrkScrollView* strip) = 0;
    // The index of the cell at the left edge once a scroll has settled.
    virtual void scrollViewDidSelectCellAtIndex(TrkScrollView* strip, int index) = 0;

protected:
    TrkScrollViewDelegate() = default;
    TrkScrollViewDelegate(const TrkScrollViewDelegate&) = default;
    TrkScrollViewDelegate& operator=(const TrkScrollViewDelegate&) = default;
};
