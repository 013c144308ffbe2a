// What a PJControlBar shows: how many buttons and each button (a new button per call; the bar
// takes it over). Both methods are required.
#pragma once

class PJControlBar;
namespace platform {
class Button;
}

class PJControlBarDataSource {
public:
    virtual ~PJControlBarDataSource() = default;
    virtual int controlBarNumberOfButtons(PJControlBar* bar) = 0;
    virtual platform::Button* controlBarCellAtIndex(PJControlBar* bar, int index) = 0;
};
