// AlbumFolderSortDelegate: where the album list editor finds the list it edits. The editor
// reorders, removes and appends the list's elements in place, so the opener's screen follows
// without a database read.
#pragma once

#include <memory>

#include "album/store/AlbumDBService.h"

class AlbumFolderSortDelegate {
public:
    virtual ~AlbumFolderSortDelegate() = default;

    // The albums in display order; asked anew at every use (an opener that re-reads its albums
    // hands out its new list).
    virtual std::shared_ptr<AlbumDBService::AlbumList> albumFolders() const = 0;
};
