// AlbumImageBrowserDelegate: what the photo browser asks the screen that opened it. The browser
// keeps no album of its own: it asks again at every use, so it always works on the opener's
// current album object. Optional: without an answer (nullptr) the browser shows an empty album.
#pragma once

#include <memory>

class AlbumFolderDO;

class AlbumImageBrowserDelegate {
public:
    virtual ~AlbumImageBrowserDelegate() = default;

    virtual std::shared_ptr<AlbumFolderDO> albumForBrowse() const { return nullptr; }
};
