// How a PJControlBar places its buttons (the gap above each and its height, in points) and
// whom it tells about a press. Every method is required.
#pragma once

class PJControlBar;

class PJControlBarDelegate {
public:
    virtual ~PJControlBarDelegate() = default;
    virtual float controlBarIntervalForCellAtIndex(PJControlBar* bar, int index) = 0;
    virtual float controlBarHeightForCellAtIndex(PJControlBar* bar, int index) = 0;
    virtual void controlBarDidSelectCellAtIndex(PJControlBar* bar, int index) = 0;
};
