// AlbumItemViewDelegate: told when a tile of a paged tile view was tapped. Optional: the default
// does nothing, as a delegate that does not answer the call.
#pragma once

class AlbumItemViewDelegate {
public:
    virtual ~AlbumItemViewDelegate() = default;

    // The tile showing item `index` was tapped.
    virtual void itemSelected(int index) { (void)index; }
};
