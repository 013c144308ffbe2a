// AlbumViewDelegate: what the photo layouts (AlbumView and its kinds) ask of the photo browser.
// The count and the photos are required; the notices are optional (the defaults do nothing).
#pragma once

#include <memory>

class COImage;

class AlbumViewDelegate {
public:
    virtual ~AlbumViewDelegate() = default;

    virtual int numberOfImages() = 0;
    // The photo at the index with its icon rendition loaded; nullptr outside the list.
    virtual std::shared_ptr<COImage> previewImageAtIndex(int index) = 0;
    // A photo (by its index) was tapped.
    virtual void imageClicked(int index) {}
    // A button of the photo menu row (0 Edit ... 6 Share) was pressed.
    virtual void menuButtonClicked(int index) {}
    // Escape was pressed while the photo menu row is open: it should close.
    virtual void menuCancelled() {}
};
