// What a resource grid item view tells its owner: its download button was tapped. Optional.
#pragma once

class DownloadImageViewDelegate {
public:
    virtual ~DownloadImageViewDelegate() = default;
    virtual void didClickDownloadButtonWithRowAtIndex(int row, int index) {}
};
