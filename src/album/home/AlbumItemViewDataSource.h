// AlbumItemViewDataSource: what a paged tile view asks its owner. Both operations are required:
// the number of items, and filling one tile with an item.
#pragma once

class AlbumItemButton;

class AlbumItemViewDataSource {
public:
    virtual ~AlbumItemViewDataSource() = default;

    virtual int numberOfItems() = 0;
    // Fills `tile` for item `index`; the tile's itemIndex is already `index`.
    virtual void itemAtIndex(AlbumItemButton* tile, int index) = 0;
};
